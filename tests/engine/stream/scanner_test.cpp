// The outlier scanner: which records alert, the alert's debug form, and the
// task's lines and lifecycle on a real runtime.
#include "engine/stream/scanner.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/seeded.h"
#include "platform/runtime.h"
#include "support/recorded_log.h"

namespace talvorine {
namespace {

using namespace std::chrono_literals;
using testing::RecordedLog;

// These are the exact lines the loop logs at launch and on an orderly stop. The tests compare the
// whole captured info log against them.
constexpr const char* kLaunchLine = "24x7 Autonomous Financial Scanner Worker launched across 5000+ stock space.\n";
constexpr const char* kShutDownLine = "Financial Scanner Worker safely shut down.\n";

// Copies a seeded record and gives it a cached signal with the given score and gate, which are the
// only inputs the qualification tests vary.
StockRecord with_signal(std::string_view symbol, float score, double gate) {
  StockRecord r = seeded_record(symbol);
  r.cached_signal = CachedSignal{score, gate};
  return r;
}

// Floats print with at least one decimal (14850.0 rather than 14850). Variants without fields
// print their name alone. String details are quoted, with inner quotes escaped by a backslash.
TEST(AlertKind, DebugForm) {
  EXPECT_EQ(debug_form(BollingerSqueezeBreakout{14850.0}), "BollingerSqueezeBreakout { price: 14850.0 }");
  EXPECT_EQ(debug_form(BollingerSqueezeBreakout{297.5}), "BollingerSqueezeBreakout { price: 297.5 }");
  EXPECT_EQ(debug_form(VolumeSurgeOutlier{3.25}), "VolumeSurgeOutlier { volume_multiple: 3.25 }");
  EXPECT_EQ(debug_form(GoldenCrossTriggered{}), "GoldenCrossTriggered");
  EXPECT_EQ(debug_form(NewCapexFilingDetected{"Rs \"400\" cr"}),
            R"(NewCapexFilingDetected { detail: "Rs \"400\" cr" })");
  EXPECT_EQ(debug_form(HighRiskPledgingAlert{"62%"}), R"(HighRiskPledgingAlert { detail: "62%" })");
}

// A record alerts only when a cached signal exists, its score is at least 8.5 and its gate equals
// 0.0. -0.0 compares equal to 0.0. A NaN in either field fails the comparison, so it never alerts.
TEST(OutlierScanner, WhichCachedSignalsQualify) {
  struct Case {
    const char* name;
    std::optional<CachedSignal> signal;
    bool alerts;
  } cases[] = {
      {"no signal (every record the system makes)", std::nullopt, false},
      {"score exactly 8.5, gate 0.0", CachedSignal{8.5F, 0.0}, true},
      {"gate -0.0 equals 0.0", CachedSignal{9.0F, -0.0}, true},
      {"gate 0.1", CachedSignal{9.0F, 0.1}, false},
      {"score 8.49", CachedSignal{8.49F, 0.0}, false},
      {"gate NaN", CachedSignal{9.0F, std::nan("")}, false},
      {"score NaN", CachedSignal{std::nanf(""), 0.0}, false},
  };
  for (const Case& c : cases) {
    StockRecord r = seeded_record("DIXON");
    r.cached_signal = c.signal;
    EXPECT_EQ(qualifies_for_alert(r), c.alerts) << c.name;
  }
}

// Because the running flag starts false, the loop logs both lines and sends nothing, even though
// DIXON would qualify.
TEST(OutlierScanner, FlagAlreadyFalsePrintsBothLinesAndScansNothing) {
  auto stocks = std::make_shared<StockDatabase>();
  stocks->insert(with_signal("DIXON", 9.0F, 0.0));
  auto [alerts, receiver] = broadcast_channel<ScannerAlert>(16);
  RecordedLog log;
  run_outlier_scan_loop({}, 10ms, std::make_shared<std::atomic<bool>>(false), stocks, alerts, log.sink());
  EXPECT_EQ(log.info(), std::string(kLaunchLine) + kShutDownLine);
  // The test still holds the sender, so Empty rather than Closed means no alert was sent.
  EXPECT_EQ(receiver.try_recv().status, RecvStatus::Empty);
}

// Only DIXON qualifies: TCS has no signal, and BEL's 8.4 is below 8.5. So each of three cycles in
// a row must deliver exactly a DIXON alert.
TEST(OutlierScanner, QualifyingRecordAlertsEveryCycleUntilStopped) {
  Runtime runtime(2);
  auto stocks = std::make_shared<StockDatabase>();
  stocks->insert(seeded_record("TCS"));
  stocks->insert(with_signal("DIXON", 8.5F, 0.0));
  stocks->insert(with_signal("BEL", 8.4F, 0.0));
  auto [alerts, unused] = broadcast_channel<ScannerAlert>(1024);
  auto receiver = alerts.subscribe();
  RecordedLog log;
  {
    OutlierScanner scanner(stocks, std::move(alerts), log.sink());
    // Whole seconds since the epoch, rounded down. An alert stamped within the same second still
    // compares greater than or equal.
    const std::int64_t before =
        std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    scanner.start(5ms);
    for (int cycle = 0; cycle < 3; ++cycle) {
      auto r = receiver.recv_for(5s);
      ASSERT_EQ(r.status, RecvStatus::Value) << "cycle " << cycle;
      EXPECT_EQ(r.value->symbol, "DIXON");
      EXPECT_EQ(debug_form(r.value->kind), "BollingerSqueezeBreakout { price: 14850.0 }");
      EXPECT_GE(r.value->timestamp, before);
    }
    scanner.stop();
  }
  // Dropping the handle leaves the task's own sender: the channel closes only
  // when the task has seen the cleared flag and finished.
  auto r = receiver.recv_for(5s);
  while (r.status == RecvStatus::Value) r = receiver.recv_for(5s);
  EXPECT_EQ(r.status, RecvStatus::Closed);
  // The runtime is shut down before the log is read, so the task's last line has been written.
  runtime.shutdown();
  EXPECT_EQ(log.info(), std::string(kLaunchLine) + kShutDownLine);
}

// With an hour between cycles, the task sleeps after its first scan. Runtime shutdown must wake
// and end it in under ten seconds. Since the task is cut off mid-sleep, the log holds only the
// launch line.
TEST(OutlierScanner, ShutdownWakesASleepingTaskWithoutTheShutDownLine) {
  auto runtime = std::make_unique<Runtime>(1);
  auto stocks = std::make_shared<StockDatabase>();
  stocks->insert(with_signal("HAL", 10.0F, 0.0));
  auto [alerts, unused] = broadcast_channel<ScannerAlert>(8);
  auto receiver = alerts.subscribe();
  RecordedLog log;
  OutlierScanner scanner(stocks, alerts, log.sink());
  scanner.start(std::chrono::hours(1));
  // Waiting for the first alert makes sure one scan has finished and the task is asleep before
  // stop is called.
  ASSERT_EQ(receiver.recv_for(5s).status, RecvStatus::Value);  // first cycle done, now asleep
  scanner.stop();
  const auto started = std::chrono::steady_clock::now();
  runtime->shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_EQ(log.info(), kLaunchLine);
}

}  // namespace
}  // namespace talvorine
