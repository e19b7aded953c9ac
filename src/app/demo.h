// The scripted demonstration run: one analysis state driven through the
// stock database, the filing stream, the bhavcopy ingest, the master report,
// every report printer and the outlier scanner, between two banners.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

#include "engine/stream/filing_stream.h"

namespace talvorine {

inline constexpr std::string_view kDemoSymbol = "DIXON";
inline constexpr std::string_view kDemoSmeCompany = "Shady Agro Foods SME Ltd";
inline constexpr std::size_t kScannerAlertCapacity = 1024;
inline constexpr std::chrono::milliseconds kScanInterval{500};
inline constexpr std::chrono::milliseconds kScannerWait{600};

// The management commentary handed to the master report (never printed).
extern const std::string_view kSampleManagementCommentary;

// The sample filing of step [2], stamped with the current time.
ExchangeFiling sample_exchange_filing();

// Runs the six steps on the current runtime. Throws talvorine::Error when the
// master report fails; everything printed before stays printed.
void run_demo();

}  // namespace talvorine
