#include "support/growth.h"

#include <algorithm>
#include <limits>

#include "support/test_system.h"

namespace talvorine::testing {
namespace {

// The processor time of one run of `work`, or less when that is shorter
// than `best`. Where the clock is coarse, `work` runs again and again until
// the stretch lasts 10 of its ticks, and the time is the stretch's share
// per run; where it is fine, a run is timed on its own.
double shortest_run(const std::function<void()>& work, double best) {
  const double least = 10 * thread_cpu_tick_seconds();
  const double start = thread_cpu_seconds();
  double elapsed = 0;
  int runs = 0;
  do {
    work();
    ++runs;
    elapsed = thread_cpu_seconds() - start;
  } while (elapsed < least);
  return std::min(best, elapsed / runs);
}

}  // namespace

double cost_ratio(const std::function<void()>& small, const std::function<void()>& large, int repetitions) {
  // Were a large block handed back to the system when it is freed and a small
  // one kept, the large input's work would pay a page fault for every fresh
  // page and the small one's would not, which alone can make four times the
  // input cost fifteen times as much. Keeping freed memory lets the repeated
  // runs of both reuse warm pages.
  keep_freed_memory();
  double best_small = std::numeric_limits<double>::infinity();
  double best_large = best_small;
  for (int i = 0; i < repetitions; ++i) {
    best_small = shortest_run(small, best_small);
    best_large = shortest_run(large, best_large);
  }
  return best_large / std::max(best_small, 1e-9);
}

}  // namespace talvorine::testing
