// Running a piece of code that might sleep for ever, with a second thread that ends the
// program with a message when it has not returned in time: a hang fails the test run, with a
// name, instead of stopping it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

// Runs f while a watchdog thread is alive: it ends the program when f has not returned
// within `seconds`, saying what f is taken to be asleep on.
inline void withWatchdog(const std::string& what, const std::function<void()>& f,
                         const char* asleepOn = "what it holds itself", int seconds = 20) {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread dog([&] {
    std::unique_lock<std::mutex> l(m);
    if (!cv.wait_for(l, std::chrono::seconds(seconds), [&] { return done; })) {
      std::fprintf(stderr, "%s: still waiting after %d s, asleep on %s\n", what.c_str(), seconds,
                   asleepOn);
      std::_Exit(1);
    }
  });
  struct Stop {
    std::mutex& m;
    std::condition_variable& cv;
    bool& done;
    std::thread& dog;
    ~Stop() {
      {
        std::lock_guard<std::mutex> l(m);
        done = true;
      }
      cv.notify_all();
      dog.join();
    }
  } stop{m, cv, done, dog};
  f();
}

}  // namespace testsupport
