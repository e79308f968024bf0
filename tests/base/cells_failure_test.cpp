// Reference cells, transactional variables and transactions when a copy or move of the
// element, a caller's function or an allocation fails, at each point in turn: the failure
// reaches the caller, every variable keeps its old value (or, when the operation returned,
// holds the new one), no lock is left held (the next read, write and transaction return),
// and no element is left behind or lost.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/IORef.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/STM.hpp"
#include "support/Faults.hpp"

namespace {

using base::IORef;
using base::Lazy;
using base::TVar;
using faults::Point;
using faults::Val;

// An element whose move cannot throw but whose copy is a Copy point: cells and variables hold
// it inline (Val, whose move may throw, they hold in a cell of its own).
class CellsInlineVal {
 public:
  CellsInlineVal(std::int64_t v) noexcept : v_(v) {}  // NOLINT: written as its number
  CellsInlineVal(const CellsInlineVal& o) : v_(o.v_) { faults::tick(Point::Copy); }
  CellsInlineVal(CellsInlineVal&&) noexcept = default;
  CellsInlineVal& operator=(const CellsInlineVal& o) {
    faults::tick(Point::Copy);
    v_ = o.v_;
    return *this;
  }
  CellsInlineVal& operator=(CellsInlineVal&&) noexcept = default;
  std::int64_t value() const noexcept { return v_; }

 private:
  std::int64_t v_;
};
static_assert(base::detail::contentMovesFreely<CellsInlineVal>);
static_assert(base::detail::contentMovesFreely<int>);
static_assert(!base::detail::contentMovesFreely<Val>);

constexpr Point cellsPoints[] = {Point::Copy, Point::Call, Point::Allocation};

// The variables every case starts from (r = 1, a = 1, b = 2) and the values it writes.
template <class E>
struct CellsState {
  IORef<E> r{E(1)};
  TVar<E> a{E(1)};
  TVar<E> b{E(2)};
  Lazy<E> five{E(5)};
  Lazy<E> six{E(6)};
  Lazy<E> seven{E(7)};
  // The cell's content before the operation, shared where the operation may drop it (a failed
  // evaluation that stays installed drops the value it was applied to).
  std::optional<Lazy<E>> rBefore;
};
constexpr std::array<std::int64_t, 3> cellsBefore = {1, 1, 2};

const auto cellsAddTen = faults::failing([](const auto& x) {
  using E = std::decay_t<decltype(x)>;
  return E(x.value() + 10);
});
const auto cellsStepAddTen = faults::failing([](const auto& x) {
  using E = std::decay_t<decltype(x)>;
  return std::pair<E, E>(E(x.value() + 10), E(x.value()));
});
const auto cellsStep = faults::failing([] {});

template <class F>
void cellsTransaction(F body) {
  base::atomically(base::STM<base::Unit>([&body] {
    body();
    return base::unit;
  })).run();
}

// What the next read of a variable finds, read on a thread of its own (so that a lock left
// held ends the test instead of hanging it): the number, or nothing when the content is a
// value whose evaluation failed with an injected failure.
template <class Read>
std::optional<std::int64_t> cellsSeen(const std::string& what, Read read) {
  std::optional<std::int64_t> out;
  faults::completes(what, [&] {
    auto x = read();
    try {
      out = x.force().value();
    } catch (const faults::Injected&) {
    }
  });
  return out;
}

template <class E>
std::array<std::optional<std::int64_t>, 3> cellsContents(const CellsState<E>& st) {
  return {cellsSeen("IORef::read", [&] { return st.r.read(); }),
          cellsSeen("TVar::readIO", [&] { return st.a.readIO(); }),
          cellsSeen("a transaction reading", [&] {
            std::optional<Lazy<E>> x;
            cellsTransaction([&] { x.emplace(st.b.read()); });
            return *x;
          })};
}

// Every variable takes new values afterwards: nothing is left locked.
template <class E>
void expectCellsWritable(CellsState<E>& st) {
  faults::completes("writing every variable", [&] {
    st.r.write(E(40));
    st.a.writeIO(E(41));
    cellsTransaction([&] {
      st.a.write(E(st.a.read().force().value() + 1));
      st.b.write(E(43));
    });
  });
  const auto seen = cellsContents(st);
  EXPECT_EQ(seen[0], 40);
  EXPECT_EQ(seen[1], 42);
  EXPECT_EQ(seen[2], 43);
}

template <class E>
struct CellsCase {
  const char* name;
  std::function<void(CellsState<E>&)> act;
  std::array<std::int64_t, 3> after;  // r, a, b once the operation returned
  // The operation evaluates the value it installed, and a failure of that evaluation stays
  // installed (IORef::modifyForced, as documented): the cell may hold the failed value
  // instead of the old one, which it then drops.
  bool failedValueMayStay = false;
};

template <class E>
const std::vector<CellsCase<E>>& cellsCases() {
  using S = CellsState<E>;
  static const std::vector<CellsCase<E>> cases = {
      {"IORef::read", [](S& st) { st.r.read(); }, {1, 1, 2}},
      {"IORef::write", [](S& st) { st.r.write(st.five); }, {5, 1, 2}},
      {"IORef::modifyLazy", [](S& st) { st.r.modifyLazy(cellsAddTen); }, {11, 1, 2}},
      {"IORef::atomicModify", [](S& st) { st.r.atomicModify(cellsStepAddTen); }, {11, 1, 2}},
      {"IORef::modifyForced", [](S& st) { st.r.modifyForced(cellsAddTen); }, {11, 1, 2}, true},
      {"TVar::readIO", [](S& st) { st.a.readIO(); }, {1, 1, 2}},
      {"TVar::writeIO", [](S& st) { st.a.writeIO(st.five); }, {1, 5, 2}},
      {"TVar::modifyIO", [](S& st) { st.a.modifyIO(cellsAddTen); }, {1, 11, 2}},
      {"TVar::modifyStrictIO", [](S& st) { st.a.modifyStrictIO(cellsAddTen); }, {1, 11, 2}},
      {"a transaction writing one variable",
       [](S& st) { cellsTransaction([&] { st.a.write(st.five); }); },
       {1, 5, 2}},
      {"the steps writeTVar and atomically",
       [](S& st) { base::atomically(base::writeTVar(st.a, st.five)).run(); },
       {1, 5, 2}},
      {"a transaction writing two variables",
       [](S& st) {
         cellsTransaction([&] {
           st.a.write(st.five);
           st.b.write(st.six);
         });
       },
       {1, 5, 6}},
      {"a transaction writing one variable twice",
       [](S& st) {
         cellsTransaction([&] {
           st.a.write(st.five);
           st.b.write(st.six);
           st.a.write(st.seven);
         });
       },
       {1, 7, 6}},
      {"a transaction reading, then writing",
       [](S& st) {
         cellsTransaction([&] {
           st.a.write(E(st.a.read().force().value() + st.b.read().force().value()));
           st.b.write(E(st.a.read().force().value() * 10));
         });
       },
       {1, 3, 30}},
      {"a transaction whose body fails after its writes",
       [](S& st) {
         cellsTransaction([&] {
           st.a.write(st.five);
           cellsStep();
           st.b.write(st.six);
           cellsStep();
         });
       },
       {1, 5, 6}},
  };
  return cases;
}

template <class E>
void runCellsCase(const CellsCase<E>& c, Point p) {
  SCOPED_TRACE(c.name);
  faults::forEachFailure(
      p,
      [&] {
        auto st = std::make_unique<CellsState<E>>();
        if (c.failedValueMayStay) {
          // The content in an evaluated cell of its own, which the state shares.
          Lazy<E> one = Lazy<E>::defer([] { return E(1); });
          one.force();
          st->r.write(one);
          st->rBefore.emplace(st->r.read());
        }
        return st;
      },
      [&](auto& st) { c.act(*st); },
      [&](auto& st) {
        const auto seen = cellsContents(*st);
        for (std::size_t i = 0; i < 3; ++i) {
          SCOPED_TRACE("variable " + std::to_string(i));
          if (c.failedValueMayStay && i == 0 && !seen[i]) {
            // The failure, installed: the value it replaced is whole.
            EXPECT_EQ(st->rBefore->force().value(), cellsBefore[0]);
            continue;
          }
          EXPECT_EQ(seen[i], cellsBefore[i]) << "a failed operation changed or lost the value";
        }
        expectCellsWritable(*st);
      },
      [&](auto& st) {
        const auto seen = cellsContents(*st);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(seen[i], c.after[i]) << "variable " << i;
        expectCellsWritable(*st);
      });
}

// Transactions run first on this thread, so that the buffers a thread keeps for its
// transactions are grown already and every later point fails in turn.
void warmCellsTransactions() {
  TVar<int> x(0), y(0), z(0);
  cellsTransaction([&] {
    for (int i = 0; i < 8; ++i) {
      x.write(x.read().force() + y.read().force());
      y.write(z.read().force());
      z.write(i);
    }
  });
}

using CellsParam = std::tuple<std::size_t, Point>;

// One case of the table, failing at every point of one kind: with Val, held in cells of their
// own, and with CellsInlineVal, held inline.
class CellsFailure : public ::testing::TestWithParam<CellsParam> {
 protected:
  template <class E>
  void run() const {
    runCellsCase(cellsCases<E>()[std::get<0>(GetParam())], std::get<1>(GetParam()));
  }
};

TEST_P(CellsFailure, KeepsEveryVariableWhole) {
  warmCellsTransactions();
  run<Val>();
}

TEST_P(CellsFailure, KeepsEveryVariableWholeWhenHeldInline) {
  warmCellsTransactions();
  run<CellsInlineVal>();
}

// The same on a fresh thread, whose transaction buffers are still to be grown: a failure to
// grow them comes before any variable is locked.
TEST_P(CellsFailure, KeepsEveryVariableWholeOnAFreshThread) {
  std::thread t([&] {
    run<Val>();
    run<CellsInlineVal>();
  });
  t.join();
}

std::string cellsTestName(const ::testing::TestParamInfo<CellsParam>& info) {
  std::string out;
  for (char ch : std::string(cellsCases<Val>()[std::get<0>(info.param)].name) + " " +
                     faults::name(std::get<1>(info.param)))
    out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return out;
}

INSTANTIATE_TEST_SUITE_P(Cells, CellsFailure,
                         ::testing::Combine(::testing::Range<std::size_t>(0,
                                                                          cellsCases<Val>().size()),
                                            ::testing::ValuesIn(cellsPoints)),
                         cellsTestName);

// Values whose move may throw, updated from several threads at once (no failure armed): no
// update is lost, every plain write and read returns, and every Val is released at the end.
TEST(CellsThreads, ContentWhoseMoveMayThrowIsSharedBetweenThreads) {
  const std::int64_t liveAtStart = Val::live();
  {
    IORef<Val> r(Val(0)), rw(Val(0));
    TVar<Val> v(Val(0)), vw(Val(0));
    constexpr int perThread = 2000;
    std::vector<std::thread> ts;
    for (int i = 0; i < 4; ++i)
      ts.emplace_back([&, i] {
        for (int k = 0; k < perThread; ++k) {
          r.modifyForced([](const Val& x) { return Val(x.value() + 1); });
          v.modifyStrictIO([](const Val& x) { return Val(x.value() + 1); });
          cellsTransaction([&] { v.write(Val(v.read().force().value() + 1)); });
          rw.write(Val(i));
          vw.writeIO(rw.read());
          cellsTransaction(
              [&] { vw.write(Val(vw.read().force().value() + r.read().force().value())); });
        }
      });
    for (auto& t : ts) t.join();
    EXPECT_EQ(r.read().force().value(), 4 * perThread);
    EXPECT_EQ(v.readIO().force().value(), 4 * 2 * perThread);
  }
  EXPECT_EQ(Val::live(), liveAtStart);
}

}  // namespace
