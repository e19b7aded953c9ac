// How the cost of some work grows with its input, for tests that check a
// scan stays linear without asserting how fast this machine is.
#pragma once

#include <cstddef>
#include <functional>

namespace talvorine::testing {

// Runs `small` and `large` alternately, `repetitions` times each, and returns
// the shortest CPU time this thread spent in `large` over the shortest in
// `small`. Time spent waiting for a core on a busy machine does not count.
double cost_ratio(const std::function<void()>& small, const std::function<void()>& large, int repetitions);

// The cost of `work(make_input(4 * n))` over that of `work(make_input(n))`
// (inputs are made outside the timing): about 4 for linear work, about 16
// for quadratic work.
template <class Make, class Work>
double growth_ratio(Make make_input, Work work, std::size_t n, int repetitions = 5) {
  const auto small = make_input(n);
  const auto large = make_input(4 * n);
  return cost_ratio([&] { work(small); }, [&] { work(large); }, repetitions);
}

}  // namespace talvorine::testing
