/*
 * Runs the outlier scan as a spawned task. start sets the shared running flag and passes copies of
 * the flag, database handle, sender and log to run_outlier_scan_loop. Each cycle, that loop checks
 * every symbol's cached signal and broadcasts a BollingerSqueezeBreakout alert with its price.
 * Clearing the flag ends the loop after the current sleep; a stop request ends it during the
 * sleep. debug_form renders an alert kind as text.
 */
#include "engine/stream/scanner.h"

#include "platform/format.h"
#include "platform/runtime.h"

namespace talvorine {
namespace {

// One overload per AlertKind alternative; std::visit will not compile if an alternative is added
// without one.
struct DebugForm {
  std::string operator()(const VolumeSurgeOutlier& k) const {
    return "VolumeSurgeOutlier { volume_multiple: " + debug_float(k.volume_multiple) + " }";
  }
  std::string operator()(const BollingerSqueezeBreakout& k) const {
    return "BollingerSqueezeBreakout { price: " + debug_float(k.price) + " }";
  }
  std::string operator()(const GoldenCrossTriggered&) const { return "GoldenCrossTriggered"; }
  std::string operator()(const NewCapexFilingDetected& k) const {
    return "NewCapexFilingDetected { detail: " + quoted(k.detail) + " }";
  }
  std::string operator()(const HighRiskPledgingAlert& k) const {
    return "HighRiskPledgingAlert { detail: " + quoted(k.detail) + " }";
  }
};

std::int64_t unix_seconds_now() {
  return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string debug_form(const AlertKind& kind) { return std::visit(DebugForm{}, kind); }

bool qualifies_for_alert(const StockRecord& record) {
  // A record without a cached signal never qualifies, and any nonzero gate value, however small,
  // blocks the alert.
  return record.cached_signal && record.cached_signal->signal_score >= 8.5F && record.cached_signal->gate_value == 0.0;
}

void run_outlier_scan_loop(std::stop_token st, std::chrono::nanoseconds interval,
                           std::shared_ptr<std::atomic<bool>> running, std::shared_ptr<StockDatabase> stocks,
                           BroadcastSender<ScannerAlert> alerts, const LogSink& log) {
  log.info("24x7 Autonomous Financial Scanner Worker launched across 5000+ stock space.");
  while (running->load()) {
    for (const std::string& symbol : stocks->symbols()) {
      const std::optional<StockRecord> record = stocks->get(symbol);
      if (!record || !qualifies_for_alert(*record)) continue;
      // Without a subscriber the alert is dropped; that is not an error.
      alerts.send(ScannerAlert{BollingerSqueezeBreakout{record->price}, symbol, unix_seconds_now()});
    }
    // Shutdown wakes the sleep; the task then ends without another line.
    if (!sleep_for(st, interval)) return;
  }
  log.info("Financial Scanner Worker safely shut down.");
}

void OutlierScanner::start(std::chrono::nanoseconds interval) {
  running_->store(true);
  // The task holds its own shared pointers to the flag and database, so it keeps them alive
  // independently of this scanner.
  spawn([interval, running = running_, stocks = stocks_, alerts = alerts_, log = log_](std::stop_token st) mutable {
    run_outlier_scan_loop(st, interval, std::move(running), std::move(stocks), std::move(alerts), log);
  });
}

}  // namespace talvorine
