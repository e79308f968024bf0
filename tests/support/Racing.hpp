// Threads that read every position of one shared value at the same time.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace testsupport {

// Runs `threads` threads that each call check(i) for every i below n, the even-numbered ones
// from 0 up and the odd-numbered ones from n - 1 down; true when every call returned true.
template <class Check>
bool everyThreadReadsAll(int threads, std::size_t n, const Check& check) {
  std::atomic<bool> wrong{false};
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t)
    running.emplace_back([&wrong, &check, n, t] {
      for (std::size_t k = 0; k < n; ++k)
        if (!check(t % 2 ? n - 1 - k : k)) wrong = true;
    });
  for (std::thread& th : running) th.join();
  return !wrong;
}

}  // namespace testsupport
