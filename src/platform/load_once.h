// The outcome of a one-time load (a library, its function table), kept for
// the life of the process: a failure is thrown to each caller, never out of
// the one-time initialisation itself (std::call_once cannot pass an exception
// on with the static libgcc: the process aborts).
#pragma once

#include <variant>

namespace talvorine {

template <class T, class E>
class LoadOnce {
 public:
  // Runs `load` (which returns a T or throws an E) and keeps what came of it.
  template <class F>
  explicit LoadOnce(F load) : outcome_(run(load)) {}

  // The loaded value, or the failure thrown again.
  const T& get() const {
    if (const E* e = std::get_if<E>(&outcome_)) throw *e;
    return std::get<T>(outcome_);
  }

 private:
  template <class F>
  static std::variant<T, E> run(F& load) {
    try {
      return load();
    } catch (const E& e) {
      return e;
    }
  }
  std::variant<T, E> outcome_;
};

}  // namespace talvorine
