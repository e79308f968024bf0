// Where the destructors of released values run. Dropping a wide node (a cell holding a vector
// of deferred values, in a list cell) queues its elements; an element's destructor that starts
// a computation of its own (a transaction, a forced deferred value, a copy under a variable's
// lock, a vector place's computation) which drops many cells in turn must not make the queue
// free the other queued elements inside that computation: each of them would start the same
// computation again from inside it, which is a broken contract (a nested transaction, a value
// forced from inside its own computation, a variable used inside a copy of its own content, a
// place that depends on itself), and, in a destructor, the end of the program.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/IORef.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/STM.hpp"
#include "qxbase/Vector.hpp"

namespace {

using base::Lazy;

// What the live element's destructor does, set by each case.
std::function<void()> onRelease;
long released = 0;

// An element whose live value (not moved from) runs onRelease when it is destroyed. The
// cases make no copies: each counts exactly the elements it made.
struct Q {
  Q() = default;
  Q(const Q&) = default;
  Q(Q&& o) noexcept : live(std::exchange(o.live, false)) {}
  Q& operator=(const Q&) = delete;
  Q& operator=(Q&&) = delete;
  ~Q() {
    if (!live) return;
    ++released;
    if (onRelease) onRelease();
  }
  bool live = true;
};

// `n` evaluated cells, made and dropped one by one.
void makeAndDropCells(int n) {
  std::vector<Lazy<long>> cells;
  for (int i = 0; i < n; ++i) {
    cells.push_back(Lazy<long>::defer([i] { return long{i}; }));
    cells.back().force();
  }
}

// A list cell holding an evaluated cell that holds `width` evaluated cells of live elements.
base::List<std::vector<Lazy<Q>>> wideNode(int width) {
  std::vector<Lazy<Q>> qs;
  for (int i = 0; i < width; ++i) {
    qs.push_back(Lazy<Q>::defer([] { return Q(); }));
    qs.back().force();
  }
  auto cell =
      Lazy<std::vector<Lazy<Q>>>::defer([qs = std::move(qs)]() mutable { return std::move(qs); });
  cell.force();
  return base::List<std::vector<Lazy<Q>>>::cons(cell, base::List<std::vector<Lazy<Q>>>());
}

// Drops a wide node outside any computation, with `action` as each element's last act.
void dropWideNode(int width, std::function<void()> action) {
  released = 0;
  auto node = wideNode(width);
  onRelease = std::move(action);
  node = base::List<std::vector<Lazy<Q>>>();
  onRelease = nullptr;
  EXPECT_EQ(released, width);
}

// A value whose copy makes and drops cells of its own: a variable copies it under its lock.
struct Heavy {
  explicit Heavy(long v) : n(v) {}
  Heavy(const Heavy& o) : n(o.n) { makeAndDropCells(100); }
  Heavy(Heavy&&) noexcept = default;
  Heavy& operator=(const Heavy&) = default;
  Heavy& operator=(Heavy&&) noexcept = default;
  long n;
};

const int widths[] = {200, 1'000};

}  // namespace

TEST(ReleaseLevels, ATransactionRunByAReleasedElementFreesNoneOfItsNeighbours) {
  for (int width : widths) {
    SCOPED_TRACE(width);
    base::TVar<long> counter(0L);
    dropWideNode(width, [&] {
      base::atomically(base::STM<base::Unit>([&] {
        makeAndDropCells(100);
        counter.write(counter.read().force() + 1);
        return base::unit;
      })).run();
    });
    EXPECT_EQ(counter.readIO().force(), width);
  }
}

TEST(ReleaseLevels, AValueForcedByAReleasedElementIsNotForcedAgainFromInsideItsComputation) {
  for (int width : widths) {
    SCOPED_TRACE(width);
    long runs = 0;
    const Lazy<long> shared = Lazy<long>::defer([&runs] {
      ++runs;
      makeAndDropCells(100);
      return 7L;
    });
    long seen = 0;
    dropWideNode(width, [&] { seen += shared.force(); });
    EXPECT_EQ(seen, 7L * width);
    EXPECT_EQ(runs, 1);
  }
}

TEST(ReleaseLevels, AVariableReadByAReleasedElementIsNotUsedFromInsideTheCopyOfItsContent) {
  for (int width : widths) {
    SCOPED_TRACE(width);
    const base::IORef<Heavy> ref{Lazy<Heavy>(Heavy(3))};
    long seen = 0;
    dropWideNode(width, [&] { seen += ref.read().force().n; });
    EXPECT_EQ(seen, 3L * width);
    // A transactional variable copies its content under its lock the same way.
    const base::TVar<Heavy> tv{Lazy<Heavy>(Heavy(4))};
    seen = 0;
    dropWideNode(width, [&] { seen += tv.readIO().force().n; });
    EXPECT_EQ(seen, 4L * width);
  }
}

TEST(ReleaseLevels, AVectorPlaceReadByAReleasedElementDoesNotDependOnItself) {
  for (int width : widths) {
    SCOPED_TRACE(width);
    const auto v = base::Vector<long>::generate(3, [](std::size_t i) {
      makeAndDropCells(100);
      return static_cast<long>(i) + 5;
    });
    long seen = 0;
    dropWideNode(width, [&] { seen += v[1]; });
    EXPECT_EQ(seen, 6L * width);
  }
}

namespace {
long countedDrops = 0;
struct Counted {
  Counted() = default;
  Counted(const Counted&) = default;
  Counted(Counted&& o) noexcept : live(std::exchange(o.live, false)) {}
  ~Counted() { countedDrops += live; }
  bool live = true;
};
// An evaluated cell holding `width` evaluated cells of counted values.
Lazy<std::vector<Lazy<Counted>>> countedNode(int width) {
  std::vector<Lazy<Counted>> cs;
  for (int i = 0; i < width; ++i) {
    cs.push_back(Lazy<Counted>::defer([] { return Counted(); }));
    cs.back().force();
  }
  auto cell = Lazy<std::vector<Lazy<Counted>>>::defer(
      [cs = std::move(cs)]() mutable { return std::move(cs); });
  cell.force();
  return cell;
}
}  // namespace

// A computation may drop more than the whole reserve by itself, and a long chain, both where
// nothing else is being released and inside a destructor run while the queue is nearly full:
// everything it drops is freed, and a chain of a million cells needs no deeper stack.
TEST(ReleaseLevels, AComputationDropsMoreThanTheReserveAndALongChain) {
  const auto dropInTransaction = [] {
    base::atomically(base::STM<base::Unit>([] {
      countedNode(5'000);
      auto chain = base::List<int>::fromVector(std::vector<int>(1'000'000, 1));
      EXPECT_EQ(chain.length(), 1'000'000u);
      return base::unit;
    })).run();
  };
  countedDrops = 0;
  dropInTransaction();
  EXPECT_EQ(countedDrops, 5'000);
  for (int width : widths) {
    SCOPED_TRACE(width);
    countedDrops = 0;
    bool first = true;
    dropWideNode(width, [&] {
      if (std::exchange(first, false)) dropInTransaction();
    });
    EXPECT_EQ(countedDrops, 5'000);
  }
}

// Values dropped inside a computation are freed inside it, where it drops them.
TEST(ReleaseLevels, WhatAComputationDropsIsFreedInsideIt) {
  long inside = -1;
  countedDrops = 0;
  dropWideNode(300, [&] {
    if (inside >= 0) return;
    base::atomically(base::STM<base::Unit>([&] {
      const long before = countedDrops;
      countedNode(1'000);
      inside = countedDrops - before;
      return base::unit;
    })).run();
  });
  EXPECT_EQ(inside, 1'000);
}
