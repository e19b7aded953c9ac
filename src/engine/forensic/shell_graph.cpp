/*
 * Holds entities keyed by id and outgoing fund flows keyed by payer. analyze starts a depth-first
 * loop search from every entity, sums every edge as exposure, and flags hollow or shell-kind
 * entities other than the listed symbol. It then folds the three counts into a capped score. A
 * loop through k entities is recorded k times, once from each member as start, which raises the
 * loop count fed to the score.
 */
#include "engine/forensic/shell_graph.h"

#include <algorithm>

#include "platform/format.h"

namespace talvorine {

std::string_view variant_name(EntityKind kind) {
  switch (kind) {
    case EntityKind::ListedCompany:
      return "ListedCompany";
    case EntityKind::LimitedLiabilityPartnership:
      return "LimitedLiabilityPartnership";
    case EntityKind::ShellCompany:
      return "ShellCompany";
    case EntityKind::PrivateLimitedCompany:
      return "PrivateLimitedCompany";
    case EntityKind::OffshoreVehicle:
      return "OffshoreVehicle";
  }
  return "Unknown";
}

void ShellGraph::insert_entity(ShellEntity entity) {
  // The key is copied before the entity is moved, so it is never read from a moved-from entity.
  std::string key = entity.entity_id;
  nodes.insert_or_assign(std::move(key), std::move(entity));
}

void ShellGraph::add_edge(FundFlowEdge edge) {
  // The payer id is copied for the same reason before the edge is moved into its list.
  std::string key = edge.from_id;
  edges[std::move(key)].push_back(std::move(edge));
}

void find_cycles(const ShellGraph& graph, const std::string& start, const std::string& current,
                 std::unordered_set<std::string>& visited, std::vector<std::string>& path,
                 std::vector<ShellCycle>& cycles, double running_amount) {
  path.push_back(current);
  visited.insert(current);
  if (auto it = graph.edges.find(current); it != graph.edges.end()) {
    for (const FundFlowEdge& edge : it->second) {
      const double amount = running_amount + edge.amount_cr;
      // An edge back to the start after only one or two entities (a self-transfer or a
      // back-and-forth) is neither recorded nor followed, since the start is already visited.
      if (edge.to_id == start && path.size() >= 3) {
        cycles.push_back(ShellCycle{path, amount});
      } else if (!visited.contains(edge.to_id) && path.size() <= 5) {
        find_cycles(graph, start, edge.to_id, visited, path, cycles, amount);
      }
    }
  }
  // Undoing both lets sibling branches and later starts reuse the same path and visited set, so an
  // entity can appear in other loops.
  path.pop_back();
  visited.erase(current);
}

std::uint32_t shell_risk_score(std::uint64_t cycles, std::uint64_t red_flags, double exposure_cr) {
  // The "+ 10" binds inside the else branch, so the loop part is 10 for no loops, 45 for one, and
  // 60 for two or more. The maximum sum is 60 + 30 + 15 = 105, capped at 100.
  const std::uint32_t loop_part = cycles == 0 ? 10 : (cycles == 1 ? 35 : 50) + 10;
  const std::uint32_t flag_part = red_flags == 0 ? 0 : (red_flags == 1 ? 15 : 30);
  const std::uint32_t exposure_part = exposure_cr > 200.0 ? 15 : 0;
  return std::min<std::uint32_t>(loop_part + flag_part + exposure_part, 100);
}

ShellGraphReport ShellGraph::analyze(std::string_view symbol) const {
  ShellGraphReport report;
  report.symbol = std::string(symbol);
  std::unordered_set<std::string> visited;
  std::vector<std::string> path;
  for (const auto& [key, entity] : nodes) {
    // Map iteration order is unspecified, so the order of the cycles is too.
    find_cycles(*this, key, key, visited, path, report.cycles, 0.0);
  }
  // Every edge counts toward exposure, including edges not touching the symbol and edges to ids
  // with no node.
  for (const auto& [from, list] : edges) {
    for (const FundFlowEdge& edge : list) report.total_related_party_exposure_cr += edge.amount_cr;
  }
  for (const auto& [key, entity] : nodes) {
    if (key == symbol) continue;
    const bool hollow = entity.employee_count == 0 && entity.paid_up_capital_cr < 1.0;
    const bool flagged_kind = entity.kind == EntityKind::ShellCompany || entity.kind == EntityKind::OffshoreVehicle;
    if (hollow || flagged_kind) {
      report.red_flag_entities.push_back(fmt("{}: {} (Employees: {}, Capital: ₹{:.2} Cr)", entity.entity_id,
                                             entity.name, entity.employee_count, entity.paid_up_capital_cr));
    }
  }
  // This count includes the listed company itself, although it is never flagged.
  report.entities_analyzed = nodes.size();
  report.shell_risk_score =
      shell_risk_score(report.cycles.size(), report.red_flag_entities.size(), report.total_related_party_exposure_cr);
  return report;
}

// Analysing this graph gives no loops (10), CONDUIT_LLP flagged as hollow (0 employees, 0.1 Cr
// capital: 15), and 85 Cr exposure, which is under 200 (0), so the score is 25.
ShellGraph shell_sample_graph(std::string_view symbol) {
  ShellGraph graph;
  graph.insert_entity(ShellEntity{std::string(symbol), fmt("{} Listed Core Corp", symbol), "L12345MH2000PLC111111",
                                  "Bandra Kurla Complex, Mumbai", 120.0, 4500, EntityKind::ListedCompany});
  graph.insert_entity(ShellEntity{"CONDUIT_LLP", "Zenith Allied Commercial LLP", "AAA-8821",
                                  "Single Room Shop, Chembur", 0.1, 0, EntityKind::LimitedLiabilityPartnership});
  graph.add_edge(FundFlowEdge{std::string(symbol), "CONDUIT_LLP", "Unsecured Material Advance", 85.0});
  return graph;
}

}  // namespace talvorine
