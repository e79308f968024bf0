// base's own vocabulary: a deferred value (Lazy), the lazy list (List), actions (IO), a
// reference cell (IORef) and transactional variables (TVar) changed together by atomically.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "qxbase/IO.hpp"
#include "qxbase/IORef.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/STM.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/ShowReadList.hpp"

namespace {

// The natural numbers from n on: each rest is made when it is first read, so the list is
// endless and costs only what is read.
base::List<long> from(long n) {
  return base::List<long>::cons(n, [n] { return from(n + 1); });
}

}  // namespace

int main() {
  // Lazy: the computation runs once, on first use, and its result is shared by every copy.
  int runs = 0;
  const base::Lazy<std::string> greeting = base::defer([&runs] {
    ++runs;
    return std::string("hello");
  });
  const base::Lazy<std::string> copy = greeting;
  std::printf("Lazy:   evaluated before use: %s\n", greeting.isEvaluated() ? "yes" : "no");
  const std::string both = greeting.force() + " " + copy.force();
  std::printf("Lazy:   %s, computed %d time(s)\n", both.c_str(), runs);

  // A failed computation keeps its exception and throws it again on every use.
  const base::Lazy<int> broken = base::defer([]() -> int { throw std::runtime_error("no value"); });
  for (int i = 0; i < 2; ++i) {
    try {
      broken.force();
    } catch (const std::runtime_error& e) {
      std::printf("Lazy:   use %d failed: %s\n", i + 1, e.what());
    }
  }

  // List: an endless list, mapped and filtered lazily: only the squares that the filter reads
  // to find five odd ones are ever computed.
  int squared = 0;
  const base::List<long> squares = from(1).map([&squared](long x) {
    ++squared;
    return x * x;
  });
  const base::List<long> odd = squares.filter([](long x) { return x % 2 == 1; }).take(5);
  std::printf("List:   %d squares computed before reading\n", squared);
  const std::string shown = base::show(odd);
  std::printf("List:   %s (%d squares computed)\n", shown.c_str(), squared);
  long sum = 0;
  for (long x : odd) sum += x;
  std::printf("List:   sum %ld\n", sum);

  // IO: building an action performs nothing; run() performs it, once per call.
  base::IORef<int> counter(0);
  const base::IO<int> tick([counter] {
    counter.modifyLazy([](const int& x) { return x + 1; });  // installs x + 1, deferred
    return counter.read().force();
  });
  std::printf("IO:     counter before any run: %d\n", counter.read().force());
  tick.run();
  std::printf("IO:     after two runs: %d\n", tick.run());

  // TVar and atomically: both balances change together or not at all.
  const base::TVar<long> checking(100L);
  const base::TVar<long> savings(0L);
  const auto transfer = [&](long amount) {
    return base::atomically(base::STM<bool>([&checking, &savings, amount] {
      const long from = checking.read().force();
      if (from < amount) return false;  // nothing written: the transaction changes nothing
      checking.write(from - amount);
      savings.write(savings.read().force() + amount);
      return true;
    }));
  };
  const bool first = transfer(70).run();
  const bool second = transfer(70).run();
  std::printf("TVar:   transfers %s, %s; checking %ld, savings %ld\n", first ? "done" : "refused",
              second ? "done" : "refused", checking.readIO().force(), savings.readIO().force());
}
