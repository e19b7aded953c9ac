// The kind of figure a management promise or a contract fact is about.
#pragma once

#include <cstdint>
#include <string_view>

namespace talvorine {

enum class FactKind : std::uint8_t {
  RevenueGrowth = 0,
  OperatingMargin = 1,
  CapexCommissioning = 2,
  DebtReduction = 3,
  NewProductLaunch = 4,
};

constexpr std::string_view variant_name(FactKind kind) {
  switch (kind) {
    case FactKind::RevenueGrowth:
      return "RevenueGrowth";
    case FactKind::OperatingMargin:
      return "OperatingMargin";
    case FactKind::CapexCommissioning:
      return "CapexCommissioning";
    case FactKind::DebtReduction:
      return "DebtReduction";
    case FactKind::NewProductLaunch:
      return "NewProductLaunch";
  }
  return "Unknown";
}

}  // namespace talvorine
