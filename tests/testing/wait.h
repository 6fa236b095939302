#ifndef MV_TESTS_TESTING_WAIT_H_
#define MV_TESTS_TESTING_WAIT_H_

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace mv {

// Waits until `done` holds or `deadline` has passed; returns whether it
// held. For states that the code under test announces to no condition
// variable (a socket's kernel buffers, a server thread's bookkeeping): the
// condition is checked again after a rest that grows from 0.1 ms to 5 ms, so
// the wait neither spins a core of a shared machine nor lasts a fixed time.
// `step`, when given, runs before every check (for example one pump of
// non-blocking sockets). Prefer a condition variable wherever one exists.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline,
                      const std::function<void()>& step = {}) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  std::chrono::microseconds rest(100);
  for (;;) {
    if (step) step();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(rest);
    rest = std::min<std::chrono::microseconds>(rest * 2, std::chrono::milliseconds(5));
  }
}

}  // namespace mv

#endif  // MV_TESTS_TESTING_WAIT_H_
