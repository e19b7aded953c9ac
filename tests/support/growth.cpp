#include "support/growth.h"

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <limits>

namespace talvorine::testing {
namespace {

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double shortest_run(const std::function<void()>& work, double best) {
  const double start = thread_cpu_seconds();
  work();
  return std::min(best, thread_cpu_seconds() - start);
}

}  // namespace

double cost_ratio(const std::function<void()>& small, const std::function<void()>& large, int repetitions) {
  // By default glibc hands a large block back to the system when it is freed
  // and keeps a small one: the large input's work then pays a page fault for
  // every fresh page and the small one's does not, which alone can make four
  // times the input cost fifteen times as much. Keeping freed memory (up to
  // 32 MiB a block) lets the repeated runs of both reuse warm pages.
  // Sanitizer allocators ignore this.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  double best_small = std::numeric_limits<double>::infinity();
  double best_large = best_small;
  for (int i = 0; i < repetitions; ++i) {
    best_small = shortest_run(small, best_small);
    best_large = shortest_run(large, best_large);
  }
  return best_large / std::max(best_small, 1e-9);
}

}  // namespace talvorine::testing
