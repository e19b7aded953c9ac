// The outlier scanner: a runtime task that walks the stock database over and
// over and broadcasts an alert for every record whose cached signal
// qualifies, until its running flag is cleared.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <variant>

#include "engine/analysis/stock_database.h"
#include "platform/broadcast.h"
#include "platform/log_sink.h"

namespace talvorine {

struct VolumeSurgeOutlier {
  double volume_multiple = 0.0;
};
struct BollingerSqueezeBreakout {
  double price = 0.0;
};
struct GoldenCrossTriggered {};
struct NewCapexFilingDetected {
  std::string detail;
};
struct HighRiskPledgingAlert {
  std::string detail;
};

// The kind of an outlier alert; only BollingerSqueezeBreakout is ever raised.
using AlertKind = std::variant<VolumeSurgeOutlier, BollingerSqueezeBreakout, GoldenCrossTriggered,
                               NewCapexFilingDetected, HighRiskPledgingAlert>;

// "BollingerSqueezeBreakout { price: 14850.0 }", "GoldenCrossTriggered".
std::string debug_form(const AlertKind& kind);

struct ScannerAlert {
  AlertKind kind;
  std::string symbol;
  std::int64_t timestamp = 0;  // Unix seconds when the alert was raised
};

// True when the record's cached signal has a score of at least 8.5 and a gate
// value of exactly 0.0.
bool qualifies_for_alert(const StockRecord& record);

// The task body: logs the launch line, then every `interval` scans the
// database while `running` holds, sending one alert per qualifying record.
// Logs the shut-down line and returns once it finds `running` false. When
// the runtime stops the task (`st`) it returns at once, logging nothing more.
void run_outlier_scan_loop(std::stop_token st, std::chrono::nanoseconds interval,
                           std::shared_ptr<std::atomic<bool>> running, std::shared_ptr<StockDatabase> stocks,
                           BroadcastSender<ScannerAlert> alerts, const LogSink& log);

class OutlierScanner {
 public:
  // The task's launch and shut-down lines go to `log`.
  OutlierScanner(std::shared_ptr<StockDatabase> stocks, BroadcastSender<ScannerAlert> alerts, LogSink log)
      : stocks_(std::move(stocks)),
        running_(std::make_shared<std::atomic<bool>>(false)),
        alerts_(std::move(alerts)),
        log_(std::move(log)) {}

  // Sets the flag and spawns the scan loop on the current runtime; returns at once.
  void start(std::chrono::nanoseconds interval);
  // Clears the flag; the task notices at the top of its next cycle.
  void stop() { running_->store(false); }

 private:
  std::shared_ptr<StockDatabase> stocks_;
  std::shared_ptr<std::atomic<bool>> running_;
  BroadcastSender<ScannerAlert> alerts_;
  LogSink log_;
};

}  // namespace talvorine
