#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <thread>
#include <vector>

#include "qxbase/Error.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Types.hpp"

using base::Lazy;

namespace {

std::uint64_t mixWords(std::uint64_t s, std::initializer_list<std::uint64_t> ws) {
  for (auto w : ws) s = static_cast<std::uint64_t>(base::mixWord(static_cast<std::int64_t>(s), w));
  return s;
}

TEST(Hash, WordMixReproducesKnownPatterns) {
  // Four 32-bit words mixed in order, the way a 128-bit identifier hashes itself.
  EXPECT_EQ(mixWords(0xcbf29ce484222325ULL, {0, 0, 0, 0}), 0x1b8a1af84af50e8aULL);
  EXPECT_EQ(mixWords(0, {1, 2, 3, 4}), 0xab173755f24e5251ULL);
  EXPECT_EQ(mixWords(1, {2, 3, 4}), 0x8ca72163f4c7fc17ULL);
  EXPECT_EQ(mixWords(0, {0, 0, 0}), 0u);
}

TEST(Hash, InstancesAreStableAndDistinguish) {
  EXPECT_EQ(base::hash(std::int64_t{5}), base::hashWithSalt(base::defaultSalt, std::int64_t{5}));
  EXPECT_EQ(base::hash(std::int32_t{-1}), base::hash(std::int64_t{-1}));
  EXPECT_EQ(base::hash(0.0), base::hash(-0.0));
  EXPECT_NE(base::hash(std::string("ab")), base::hash(std::string("ba")));
  EXPECT_EQ(base::hash(std::string("ab")), base::hash(std::string_view("ab")));
  EXPECT_NE(base::hash(std::vector<int>{1, 2}), base::hash(std::vector<int>{2, 1}));
  EXPECT_NE(base::hash(std::optional<int>{}), base::hash(std::optional<int>{0}));
  EXPECT_NE(base::hash(std::pair{1, 2}), base::hash(std::pair{2, 1}));
  EXPECT_EQ(base::hash(std::tuple{1, 2}), base::hash(std::pair{1, 2}));
}

TEST(Lazy, InlineAndDeferred) {
  Lazy<int> a = 3;
  EXPECT_FALSE(a.isDeferred());
  EXPECT_EQ(a.force(), 3);
  int runs = 0;
  auto b = Lazy<int>::defer([&] { return ++runs * 10; });
  EXPECT_FALSE(b.isEvaluated());
  EXPECT_EQ(b.force(), 10);
  EXPECT_EQ(b.force(), 10);
  auto c = b;  // copies share the cell
  EXPECT_EQ(c.force(), 10);
  EXPECT_EQ(runs, 1);
}

TEST(Lazy, RunsOnceUnderRacingThreads) {
  std::atomic<int> runs{0};
  for (int round = 0; round < 50; ++round) {
    runs = 0;
    auto v = Lazy<int>::defer([&] {
      ++runs;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      return 42;
    });
    std::atomic<bool> go{false};
    std::vector<std::thread> ts;
    std::atomic<int> sum{0};
    for (int i = 0; i < 8; ++i)
      ts.emplace_back([&] {
        while (!go) {
        }
        sum += v.force();
      });
    go = true;
    for (auto& t : ts) t.join();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sum, 8 * 42);
  }
}

// Racing threads each hold their own copy of a cell whose computation captured a value that
// reads the cell when it is destroyed. The computation is dropped after the cell is settled,
// on the thread that ran it: the capture finds the value (not a value forced inside its own
// computation), while the threads that waited may already have let go of their copies; the
// running thread's own copy keeps the cell alive until the computation is gone.
TEST(Lazy, ACaptureReadsItsOwnCellWhileWaitersLetGo) {
  for (int round = 0; round < 50; ++round) {
    std::string found;
    Lazy<long>::Cell* cell = nullptr;
    // Captured by the computation: forces the cell when the last copy goes (with the
    // computation), and keeps what it found.
    std::shared_ptr<void> readsCell(nullptr, [&cell, &found](void*) {
      try {
        cell->force();
        found = std::to_string(cell->value());
      } catch (const std::exception& e) {
        found = e.what();
      }
    });
    auto v = Lazy<long>::defer([g = std::move(readsCell)] {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      return 42L;
    });
    cell = v.cell();
    std::atomic<bool> go{false};
    std::atomic<long> sum{0};
    std::vector<std::thread> ts;
    for (int i = 0; i < 8; ++i)
      ts.emplace_back([&go, &sum, mine = v]() mutable {
        while (!go) {
        }
        sum += mine.force();
        mine = Lazy<long>(0L);
      });
    v = Lazy<long>(0L);  // only the threads hold the cell now
    go = true;
    for (auto& t : ts) t.join();
    ASSERT_EQ(sum, 8 * 42);
    ASSERT_EQ(found, "42");
  }
}

TEST(Lazy, FailureIsKeptAndRethrown) {
  int runs = 0;
  auto v = Lazy<int>::defer([&]() -> int {
    ++runs;
    throw std::runtime_error("boom");
  });
  for (int i = 0; i < 3; ++i) EXPECT_THROW(v.force(), std::runtime_error);
  EXPECT_EQ(runs, 1);
}

TEST(Lazy, ReentrantForcingIsABrokenContract) {
  auto holder = std::make_shared<Lazy<int>>(0);
  *holder = Lazy<int>::defer([holder] { return holder->force() + 1; });
  EXPECT_THROW(holder->force(), base::ContractError);
  *holder = Lazy<int>(0);  // break the cycle
}

TEST(Lazy, ForcingAMovedFromDeferredValueIsABrokenContract) {
  auto v = Lazy<int>::defer([] { return 1; });
  Lazy<int> taken = std::move(v);
  EXPECT_THROW(v.force(), base::ContractError);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(taken.force(), 1);
}

// Copying and moving between the two forms (a value held inline, a shared cell), both ways:
// values arrive whole, cells are shared or handed over, and the form replaced is destroyed
// (the cell's computation and what it captured are released with its last holder).
TEST(Lazy, AssignmentBetweenFormsKeepsValuesAndCells) {
  static_assert(sizeof(Lazy<std::int64_t>) == 16);
  static_assert(std::is_nothrow_move_constructible_v<Lazy<std::string>>);
  static_assert(std::is_nothrow_move_assignable_v<Lazy<std::string>>);
  static_assert(!std::is_copy_constructible_v<Lazy<std::unique_ptr<int>>>);
  static_assert(std::is_move_constructible_v<Lazy<std::unique_ptr<int>>>);
  const std::string text(40, 'x');  // longer than the string's inline buffer
  for (const bool copy : {true, false}) {
    for (const bool fromCell : {true, false}) {
      for (const bool toCell : {true, false}) {
        SCOPED_TRACE(testing::Message()
                     << "copy " << copy << " from cell " << fromCell << " to cell " << toCell);
        auto capturedOld = std::make_shared<int>(0);
        auto capturedNew = std::make_shared<int>(0);
        Lazy<std::string> target =
            toCell ? Lazy<std::string>::defer([capturedOld] { return std::string("old"); })
                   : Lazy<std::string>(std::string(30, 'o'));
        Lazy<std::string> source =
            fromCell ? Lazy<std::string>::defer([capturedNew, text] { return text; })
                     : Lazy<std::string>(text);
        if (copy) {
          target = source;
          EXPECT_EQ(source.force(), text);
          EXPECT_EQ(base::identical(target, source), fromCell);
        } else {
          target = std::move(source);
        }
        EXPECT_EQ(target.isDeferred(), fromCell);
        EXPECT_EQ(target.force(), text);
        EXPECT_EQ(capturedOld.use_count(), 1);  // the replaced cell is gone
        const Lazy<std::string>& same = target;
        target = same;  // self-assignment keeps the value
        EXPECT_EQ(target.force(), text);
      }
    }
  }
}

// A value whose move throws, moved into a Lazy that held a cell: the assignment throws and
// changes nothing (the target keeps its cell, the source its value); a copy lands.
TEST(Lazy, AFailedAssignmentOfAValueKeepsTheCell) {
  struct Fragile {
    int v = 0;
    explicit Fragile(int x) : v(x) {}
    Fragile(const Fragile&) = default;
    Fragile(Fragile&&) { throw std::runtime_error("move"); }  // NOLINT
    Fragile& operator=(const Fragile&) = default;
    Fragile& operator=(Fragile&&) = default;
  };
  auto captured = std::make_shared<int>(0);
  Lazy<Fragile> target = Lazy<Fragile>::defer([captured] { return Fragile(1); });
  const Lazy<Fragile> before = target;
  const Fragile two(2);
  Lazy<Fragile> source(two);
  EXPECT_THROW(target = std::move(source), std::runtime_error);
  EXPECT_TRUE(base::identical(target, before));
  EXPECT_EQ(source.force().v, 2);  // NOLINT(bugprone-use-after-move)
  target = source;
  EXPECT_FALSE(target.isDeferred());
  EXPECT_EQ(target.force().v, 2);
  EXPECT_EQ(captured.use_count(), 2);  // `before` still holds the cell
}

TEST(Lazy, MillionLongDeferredChainForcesAndDestroys) {
  Lazy<std::int64_t> acc = 0;
  for (int i = 0; i < 1'000'000; ++i)
    acc = Lazy<std::int64_t>::deferAfter(acc, [prev = acc, i] { return prev.force() + i; });
  EXPECT_EQ(acc.force(), 499999500000LL);
  Lazy<std::int64_t> unforced = 0;
  for (int i = 0; i < 1'000'000; ++i)
    unforced =
        Lazy<std::int64_t>::deferAfter(unforced, [prev = unforced] { return prev.force() + 1; });
  unforced = Lazy<std::int64_t>(0);  // dropping the unforced chain does not recurse
}

// A value computed after two others forces the first, then the second, both in the forcing
// loop: a chain through either operand, by turns, is forced without recursion, and a failure
// of either is kept.
TEST(Lazy, DeferredAfterTwoForcesBothInTheLoop) {
  std::vector<int> order;
  auto a = Lazy<int>::defer([&order] {
    order.push_back(1);
    return 1;
  });
  auto b = Lazy<int>::defer([&order] {
    order.push_back(2);
    return 2;
  });
  auto c = Lazy<int>::deferAfter(a, b, [a, b, &order] {
    order.push_back(3);
    return a.force() + b.force();
  });
  EXPECT_EQ(order, std::vector<int>{});
  EXPECT_EQ(c.force(), 3);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

  using I = std::int64_t;
  Lazy<I> acc = 0;
  for (int i = 0; i < 1'000'000; ++i) {
    auto fresh = Lazy<I>::defer([i] { return I{i}; });
    auto sum = [x = acc, y = fresh] { return x.force() + y.force(); };
    acc = i % 2 ? Lazy<I>::deferAfter(acc, fresh, sum) : Lazy<I>::deferAfter(fresh, acc, sum);
  }
  EXPECT_EQ(acc.force(), 499999500000LL);

  int runs = 0;
  auto pending = Lazy<int>::defer([] { return 1; });
  auto bad = Lazy<int>::defer([]() -> int { throw std::runtime_error("second"); });
  auto d = Lazy<int>::deferAfter(pending, bad, [pending, bad, &runs] {
    ++runs;
    return pending.force() + bad.force();
  });
  EXPECT_THROW(d.force(), std::runtime_error);
  EXPECT_THROW(d.force(), std::runtime_error);
  EXPECT_TRUE(pending.isEvaluated());
  EXPECT_EQ(runs, 1);
}

// A value read from two deferred operands fails with the first one's error when the first
// fails, and never computes the second: whether the first failed before, fails in the forcing
// loop, or fails on another thread that was running it when the value was forced.
TEST(Lazy, AFailedFirstOperandLeavesTheSecondUncomputed) {
  enum class First { FailedBefore, FailsInTheLoop, FailsOnAnotherThread };
  for (First when : {First::FailedBefore, First::FailsInTheLoop, First::FailsOnAnotherThread}) {
    SCOPED_TRACE(static_cast<int>(when));
    std::atomic<bool> started{false}, release{false};
    std::atomic<int> secondRuns{0};
    auto first = Lazy<int>::defer([&]() -> int {
      started = true;
      while (!release) std::this_thread::yield();
      throw std::runtime_error("first");
    });
    // Computing the second lets the first go on, so a second computed too early shows.
    auto second = Lazy<int>::defer([&] {
      release = true;
      return ++secondRuns;
    });
    std::thread running, releaser;
    if (when == First::FailedBefore) {
      release = true;
      EXPECT_THROW(first.force(), std::runtime_error);
    } else if (when == First::FailsOnAnotherThread) {
      running = std::thread([first] { EXPECT_THROW(first.force(), std::runtime_error); });
      while (!started) std::this_thread::yield();
      releaser = std::thread([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
      });
    } else {
      release = true;
    }
    auto both = Lazy<int>::deferAfter(first, second, [first, second] {
      const int& x = first.force();
      return x + second.force();
    });
    try {
      (void)both.force();
      ADD_FAILURE() << "the value did not fail";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "first");
    }
    if (running.joinable()) running.join();
    if (releaser.joinable()) releaser.join();
    EXPECT_EQ(secondRuns, 0);
    EXPECT_FALSE(second.isEvaluated());
  }
}

// A lazy value of an empty type stores only its cell pointer; evaluated ones are all the
// one shared object, deferred ones keep their own computation and failure.
TEST(Lazy, EmptyTypeHoldsOnlyTheCell) {
  static_assert(sizeof(Lazy<base::Unit>) == sizeof(void*));
  const Lazy<base::Unit> a, b = base::unit;
  EXPECT_FALSE(a.isDeferred());
  EXPECT_TRUE(a.isEvaluated());
  EXPECT_EQ(&a.force(), &b.force());
  EXPECT_TRUE(base::identical(a, b));

  int runs = 0;
  auto d = Lazy<base::Unit>::defer([&] {
    ++runs;
    return base::unit;
  });
  EXPECT_TRUE(d.isDeferred());
  EXPECT_FALSE(d.isEvaluated());
  EXPECT_FALSE(base::identical(a, d));
  EXPECT_TRUE(base::identical(d, Lazy<base::Unit>(d)));
  d.force();
  d.force();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(d.isEvaluated());
  EXPECT_FALSE(base::identical(a, d));  // still its own cell

  auto bad = Lazy<base::Unit>::defer([]() -> base::Unit { throw std::runtime_error("boom"); });
  EXPECT_THROW(bad.force(), std::runtime_error);
  EXPECT_THROW(bad.force(), std::runtime_error);
}

TEST(Identical, Rules) {
  Lazy<int> a = 1, b = 1;
  EXPECT_TRUE(base::identical(a, b));  // unique representation: byte equality
  auto d = Lazy<int>::defer([] { return 1; });
  auto e = d;
  EXPECT_TRUE(base::identical(d, e));
  EXPECT_FALSE(base::identical(d, Lazy<int>::defer([] { return 1; })));
  EXPECT_FALSE(base::identical(a, d));
  EXPECT_TRUE(base::identical(base::unit, base::unit));
  EXPECT_FALSE(base::identical(std::string("x"), std::string("x")));
}

TEST(NFData, ForcesNestedLazies) {
  int runs = 0;
  std::vector<Lazy<int>> xs{Lazy<int>::defer([&] { return ++runs; }),
                            Lazy<int>::defer([&] { return ++runs; })};
  base::rnf(xs);
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(xs[0].isEvaluated());
}

// A value with a deferred part and no deep-evaluation table: rnf must not quietly do
// nothing for it.
struct HoldsLazy {
  Lazy<int> part;
};
// A plain record, trivially copyable: nothing to force.
struct Plain {
  int a;
  double b;
};

static_assert(!base::NFDataType<HoldsLazy>);
static_assert(!base::NFDataType<std::vector<HoldsLazy>>);
static_assert(!base::NFDataType<std::optional<HoldsLazy>>);
static_assert(!base::NFDataType<std::pair<int, HoldsLazy>>);
static_assert(!base::NFDataType<Lazy<HoldsLazy>>);
static_assert(base::NFDataType<Plain>);
static_assert(base::NFDataType<int>);
static_assert(base::NFDataType<std::string>);
static_assert(base::NFDataType<std::vector<std::pair<std::string, Lazy<int>>>>);

TEST(NFData, ForcesLazyPartsInsideStandardContainers) {
  int runs = 0;
  auto cell = [&] { return Lazy<int>::defer([&] { return ++runs; }); };
  std::tuple<std::optional<Lazy<int>>, std::pair<Plain, Lazy<int>>, std::string> x{
      cell(), {Plain{1, 2.0}, cell()}, "text"};
  base::rnf(x);
  EXPECT_EQ(runs, 2);
  base::rnf(x);  // already evaluated: nothing runs again
  EXPECT_EQ(runs, 2);
}

TEST(Errors, ContractErrorCarriesSites) {
  base::CallSite site{"lookup", "tessaly", "Data.HashMap.Internal", "Data/HashMap/Internal", 1, 2,
                      3,        4};
  try {
    base::raise("Data.HashMap.Internal.(!): key not found", site);
    FAIL();
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "Data.HashMap.Internal.(!): key not found");
    ASSERT_EQ(e.sites().size(), 1u);
    EXPECT_EQ(e.sites()[0], site);
    EXPECT_NE(std::string(e.what()).find("\n  lookup"), std::string::npos);
  }
  EXPECT_THROW(base::divideByZero(), base::ArithmeticError);
  try {
    base::overflowError();
  } catch (const base::ArithmeticError& e) {
    EXPECT_STREQ(e.what(), "arithmetic overflow");
  }
}

}  // namespace
