// base::Seq when a copy or move of an element throws, an allocation fails or a caller's
// function throws, at every such point in turn (the driver of tests/support/Faults.hpp):
// - in-place cons and snoc on sequences of 0 to 40 elements of several shapes, some sharing
//   their levels with another value: the value holds all it held, sound, and the other value
//   is unchanged;
// - the builders (fromRange, fromList, replicate) pass the failure on and leave nothing behind;
// - persistent operations leave their inputs equal to their models;
// - folds and traversals that run a caller's function at once, and elements whose deferred
//   function throws when they are read.
// Element types: int (allocations only), faults::Val (every copy and move may throw) and a
// boxed Val whose copy may throw and whose move cannot, so that both ways a digit's items are
// handled are met. Besides the driver's count of live Vals, every run checks that the bytes
// allocated on the thread are back where they were (a leaked node of ints shows there).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Foldable.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Seq.hpp"
#include "qxbase/Traversable.hpp"
#include "qxbase/WithIndex.hpp"
#include "support/Faults.hpp"

namespace {
namespace seqfail {

using base::Lazy;
using base::Seq;
using faults::Point;
using faults::Val;
using Model = std::vector<std::int64_t>;

// A Val behind a pointer: a copy allocates and copies the Val (a Copy point), a move passes
// the pointer and cannot throw.
class BoxedVal {
 public:
  explicit BoxedVal(std::int64_t v) : p_(std::make_unique<Val>(v)) {}
  BoxedVal(const BoxedVal& o) : p_(std::make_unique<Val>(*o.p_)) {}
  BoxedVal(BoxedVal&&) noexcept = default;
  BoxedVal& operator=(const BoxedVal& o) {
    p_ = std::make_unique<Val>(*o.p_);
    return *this;
  }
  BoxedVal& operator=(BoxedVal&&) noexcept = default;
  ~BoxedVal() = default;
  // -1 for a moved-from box, which no sequence should ever show.
  std::int64_t value() const noexcept { return p_ ? p_->value() : -1; }

 private:
  std::unique_ptr<Val> p_;
};

// The two ways of handling a digit's items are both met.
static_assert(!std::is_nothrow_move_constructible_v<Lazy<Val>>);
static_assert(std::is_nothrow_move_constructible_v<Lazy<BoxedVal>> &&
              std::is_nothrow_move_assignable_v<Lazy<BoxedVal>>);

std::int64_t number(int x) { return x; }
std::int64_t number(const Val& x) { return x.value(); }
std::int64_t number(const BoxedVal& x) { return x.value(); }

template <class E>
E element(std::int64_t v) {
  return E(static_cast<int>(v));
}

template <class E>
Model contents(const Seq<E>& s) {
  Model out;
  for (const E& x : s) out.push_back(seqfail::number(x));
  return out;
}

std::string text(const Model& m) {
  std::string out = "[";
  for (std::size_t i = 0; i < m.size(); ++i) out += (i ? "," : "") + std::to_string(m[i]);
  return out + "]";
}

// Sound, and the model's elements in order.
template <class E>
::testing::AssertionResult holds(const Seq<E>& s, const Model& m) {
  if (auto broken = base::brokenInvariant(s))
    return ::testing::AssertionFailure() << "broken invariant: " << *broken;
  if (s.length() != static_cast<std::int64_t>(m.size()))
    return ::testing::AssertionFailure() << "length " << s.length() << " for " << text(m);
  const Model c = seqfail::contents(s);
  if (c != m) return ::testing::AssertionFailure() << text(c) << " instead of " << text(m);
  return ::testing::AssertionSuccess();
}

Model iota(std::int64_t from, std::int64_t n) {
  Model m;
  for (std::int64_t k = 0; k < n; ++k) m.push_back(from + k);
  return m;
}

// The shapes a sequence is built in: by snoc, by cons, by appending pieces of up to three, by
// snoc and sharing its root with another value, by snoc and sharing all but its root (the
// value grew by one in place after the other took a copy).
enum class Shape { Snocs, Conses, Pieces, SharedRoot, SharedBelow };
constexpr Shape allShapes[] = {Shape::Snocs, Shape::Conses, Shape::Pieces, Shape::SharedRoot,
                               Shape::SharedBelow};
std::string name(Shape s) {
  switch (s) {
    case Shape::Snocs:
      return "built by snoc";
    case Shape::Conses:
      return "built by cons";
    case Shape::Pieces:
      return "appended from pieces";
    case Shape::SharedRoot:
      return "sharing its root";
    case Shape::SharedBelow:
      return "sharing its lower levels";
  }
  return "?";
}

template <class E>
Seq<E> bySnoc(std::int64_t from, std::int64_t n) {
  Seq<E> s;
  for (std::int64_t k = 0; k < n; ++k) s = std::move(s).snoc(seqfail::element<E>(from + k));
  return s;
}

// A sequence of from .. from + n - 1 in the given shape, and the value it shares levels with
// (empty unless the shape shares).
template <class E>
struct Built {
  Seq<E> s;
  Seq<E> other;
  Model otherModel;
};
template <class E>
Built<E> build(Shape shape, std::int64_t from, std::int64_t n) {
  Built<E> b;
  switch (shape) {
    case Shape::Snocs:
      b.s = seqfail::bySnoc<E>(from, n);
      break;
    case Shape::Conses:
      for (std::int64_t k = n; k-- > 0;) b.s = std::move(b.s).cons(seqfail::element<E>(from + k));
      break;
    case Shape::Pieces:
      for (std::int64_t k = 0; k < n; k += 3)
        b.s = b.s.append(seqfail::bySnoc<E>(from + k, std::min<std::int64_t>(3, n - k)));
      break;
    case Shape::SharedRoot:
      b.s = seqfail::bySnoc<E>(from, n);
      b.other = b.s;
      b.otherModel = seqfail::iota(from, n);
      break;
    case Shape::SharedBelow:
      if (n == 0) break;
      b.s = seqfail::bySnoc<E>(from, n - 1);
      b.other = b.s;
      b.otherModel = seqfail::iota(from, n - 1);
      b.s = std::move(b.s).snoc(seqfail::element<E>(from + n - 1));
      break;
  }
  return b;
}

// Nested traces up to depth n, so that gtest's stack of traces has its room before bytes are
// counted.
void warmTraces(int n) {
  SCOPED_TRACE("warming up");
  if (n > 1) seqfail::warmTraces(n - 1);
}

// faults::forEachFailure, and then the bytes allocated on this thread are where they were:
// every failed and every finished run freed what it made.
template <class Prepare, class Act, class Failed, class Done>
void everyPoint(Point p, Prepare prepare, Act act, Failed failed, Done done) {
  {
    // What keeps memory once used (gtest's stack of traces, the buffers of a thread) is made
    // before the bytes are counted.
    auto state = prepare();
    (void)act(state);
  }
  const std::int64_t bytes = faults::allocationCounts().liveBytes;
  faults::forEachFailure(p, prepare, act, failed, done);
  // (A failure already reported keeps its message, so the count only speaks without one.)
  if (!::testing::Test::HasFailure()) {
    EXPECT_EQ(faults::allocationCounts().liveBytes, bytes) << "memory leaked";
  }
}

// ---- In place --------------------------------------------------------------------------------

template <class E>
struct InPlace {
  Built<E> b;
  Model m;
  Lazy<E> x;
};

// The sizes of the in-place tests: every size up to 40, where digits of every count and a
// step that reaches the third level are met, and the first sizes built by snoc (or by cons)
// whose next step reaches the fourth and the fifth level, 65 and 200.
std::vector<std::int64_t> inPlaceSizes() {
  std::vector<std::int64_t> ns = seqfail::iota(0, 41);
  ns.insert(ns.end(), {65, 200});
  return ns;
}

// std::move(s).cons(x) (front) or std::move(s).snoc(x) assigned back to s, on every size and
// shape: failed, s holds what it held; done, it holds x as well; the value it shares levels
// with never changes.
template <class E>
void inPlaceStep(Point p, bool front) {
  seqfail::warmTraces(8);
  for (std::int64_t n : seqfail::inPlaceSizes()) {
    for (Shape shape : allShapes) {
      SCOPED_TRACE(std::string(front ? "cons" : "snoc") + " onto " + std::to_string(n) +
                   " elements " + seqfail::name(shape));
      seqfail::everyPoint(
          p,
          [&] {
            return InPlace<E>{seqfail::build<E>(shape, 0, n), seqfail::iota(0, n),
                              Lazy<E>(seqfail::element<E>(1000))};
          },
          [front](InPlace<E>& st) {
            st.b.s = front ? std::move(st.b.s).cons(st.x) : std::move(st.b.s).snoc(st.x);
          },
          [](InPlace<E>& st) {
            EXPECT_TRUE(seqfail::holds(st.b.s, st.m)) << "the value lost what it held";
            EXPECT_TRUE(seqfail::holds(st.b.other, st.b.otherModel)) << "a shared value changed";
          },
          [front](InPlace<E>& st) {
            Model m = st.m;
            if (front)
              m.insert(m.begin(), 1000);
            else
              m.push_back(1000);
            EXPECT_TRUE(seqfail::holds(st.b.s, m));
            EXPECT_TRUE(seqfail::holds(st.b.other, st.b.otherModel)) << "a shared value changed";
          });
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(SeqFailureInPlace, SnocOfVals) {
  seqfail::inPlaceStep<Val>(Point::Copy, false);
  seqfail::inPlaceStep<Val>(Point::Allocation, false);
}
TEST(SeqFailureInPlace, ConsOfVals) {
  seqfail::inPlaceStep<Val>(Point::Copy, true);
  seqfail::inPlaceStep<Val>(Point::Allocation, true);
}
TEST(SeqFailureInPlace, SnocAndConsOfBoxedVals) {
  for (bool front : {false, true}) {
    seqfail::inPlaceStep<BoxedVal>(Point::Copy, front);
    seqfail::inPlaceStep<BoxedVal>(Point::Allocation, front);
  }
}
TEST(SeqFailureInPlace, SnocAndConsOfInts) {
  seqfail::inPlaceStep<int>(Point::Allocation, false);
  seqfail::inPlaceStep<int>(Point::Allocation, true);
}

// The cases first seen. In place, on a one-element sequence of Vals whose first or second
// copy or move throws, and on five ints whose snoc's first allocation fails, the value was left
// empty: either the snoc throws and the value is as it was, or it runs through. A persistent
// snoc on five Vals whose sixth copy throws left one copied Val alive.
TEST(SeqFailureInPlace, FirstSeenCases) {
  for (int n : {0, 1}) {
    Seq<Val> s = seqfail::bySnoc<Val>(0, 1);
    const Lazy<Val> x(Val(7));
    faults::arm(Point::Copy, n);
    try {
      s = std::move(s).snoc(x);
      EXPECT_TRUE(seqfail::holds(s, {0, 7})) << n;
    } catch (const faults::Injected&) {
      EXPECT_TRUE(seqfail::holds(s, {0})) << n;
    }
    faults::disarm(Point::Copy);
  }
  {
    Seq<int> s = seqfail::bySnoc<int>(0, 5);
    faults::arm(Point::Allocation, 0);
    EXPECT_THROW(s = std::move(s).snoc(5), std::bad_alloc);
    faults::disarm(Point::Allocation);
    EXPECT_TRUE(seqfail::holds(s, {0, 1, 2, 3, 4}));
  }
  {
    const Seq<Val> s = seqfail::bySnoc<Val>(0, 5);
    const Lazy<Val> x(Val(7));
    const std::int64_t live = Val::live();
    faults::arm(Point::Copy, 5);
    EXPECT_THROW((void)s.snoc(x), faults::Injected);
    faults::disarm(Point::Copy);
    EXPECT_EQ(Val::live(), live);
    EXPECT_TRUE(seqfail::holds(s, {0, 1, 2, 3, 4}));
  }
}

// ---- Builders --------------------------------------------------------------------------------

template <class E>
struct Inputs {
  std::vector<E> xs;
  base::List<E> list;
};

template <class E>
void buildersAtEveryPoint(Point p) {
  seqfail::warmTraces(8);
  for (std::int64_t n : {0, 1, 2, 3, 4, 5, 8, 9, 13, 21, 22, 40}) {
    SCOPED_TRACE(std::to_string(n) + " elements");
    const Model m = seqfail::iota(0, n);
    auto prepare = [n] {
      Inputs<E> in;
      for (std::int64_t k = 0; k < n; ++k) in.xs.push_back(seqfail::element<E>(k));
      in.list = base::List<E>::fromVector(in.xs);
      return in;
    };
    auto unchanged = [&m](Inputs<E>& in) {
      Model c;
      for (const E& x : in.xs) c.push_back(seqfail::number(x));
      EXPECT_EQ(c, m);
    };
    auto gives = [](const Model& want) {
      return [want](Inputs<E>&, const Seq<E>& r) { EXPECT_TRUE(seqfail::holds(r, want)); };
    };
    {
      SCOPED_TRACE("fromRange");
      seqfail::everyPoint(
          p, prepare, [](Inputs<E>& in) { return Seq<E>::fromRange(in.xs); }, unchanged, gives(m));
    }
    {
      SCOPED_TRACE("fromList");
      seqfail::everyPoint(
          p, prepare, [](Inputs<E>& in) { return Seq<E>::fromList(in.list); }, unchanged, gives(m));
    }
    {
      SCOPED_TRACE("replicate");
      seqfail::everyPoint(
          p, prepare, [n](Inputs<E>&) { return Seq<E>::replicate(n, seqfail::element<E>(6)); },
          unchanged, gives(Model(static_cast<std::size_t>(n), 6)));
    }
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(SeqFailureBuilders, Vals) {
  seqfail::buildersAtEveryPoint<Val>(Point::Copy);
  seqfail::buildersAtEveryPoint<Val>(Point::Allocation);
}
TEST(SeqFailureBuilders, BoxedVals) {
  seqfail::buildersAtEveryPoint<BoxedVal>(Point::Copy);
  seqfail::buildersAtEveryPoint<BoxedVal>(Point::Allocation);
}
TEST(SeqFailureBuilders, Ints) { seqfail::buildersAtEveryPoint<int>(Point::Allocation); }

// ---- Persistent operations -------------------------------------------------------------------

// The inputs of a persistent operation: s (0 to 40 elements), t (a second sequence of
// 1000 .. 1000 + tn - 1) and x (2000), with their models.
template <class E>
struct Persistent {
  Seq<E> s;
  Model m;
  Seq<E> t;
  Model tm;
  Lazy<E> x;
};

// run(s, t, x, i) for every size of s (built by snoc for even sizes, from pieces for odd ones)
// and a position i in it: failed, both inputs equal their models; done, check(result, m, tm, i) and
// the inputs are unchanged as well.
template <class E, class Run, class Check>
void persistentOp(Point p, const std::string& what, Run run, Check check) {
  seqfail::warmTraces(8);
  for (std::int64_t n = 0; n <= 40; ++n) {
    const Shape shape = n % 2 == 0 ? Shape::Snocs : Shape::Pieces;
    const std::int64_t i = n == 0 ? 0 : n % 3 == 0 ? n - 1 : n % 3 == 1 ? n / 2 : 0;
    const std::int64_t tn = (n * 7) % 12;
    SCOPED_TRACE(what + " on " + std::to_string(n) + " elements " + seqfail::name(shape) + " at " +
                 std::to_string(i) + ", the other of " + std::to_string(tn));
    const Model m = seqfail::iota(0, n);
    const Model tm = seqfail::iota(1000, tn);
    auto inputsHold = [](Persistent<E>& st) {
      EXPECT_TRUE(seqfail::holds(st.s, st.m)) << "an input changed";
      EXPECT_TRUE(seqfail::holds(st.t, st.tm)) << "an input changed";
    };
    seqfail::everyPoint(
        p,
        [&] {
          return Persistent<E>{seqfail::build<E>(shape, 0, n).s, m, seqfail::bySnoc<E>(1000, tn),
                               tm, Lazy<E>(seqfail::element<E>(2000))};
        },
        [&run, i](Persistent<E>& st) { return run(st.s, st.t, st.x, i); }, inputsHold,
        [&](Persistent<E>& st, const auto& r) {
          check(r, m, tm, i);
          inputsHold(st);
        });
    if (::testing::Test::HasFailure()) return;
  }
}

Model cat(Model a, const Model& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Model slice(const Model& m, std::int64_t from, std::int64_t to) {
  return Model(m.begin() + from, m.begin() + to);
}

// Each persistent operation of Seq at every point of kind p.
template <class E>
void persistentOps(Point p) {
  using S = Seq<E>;
  using L = Lazy<E>;
  persistentOp<E>(
      p, "cons", [](const S& s, const S&, const L& x, std::int64_t) { return s.cons(x); },
      [](const S& r, const Model& m, const Model&, std::int64_t) {
        EXPECT_TRUE(seqfail::holds(r, seqfail::cat({2000}, m)));
      });
  persistentOp<E>(
      p, "snoc", [](const S& s, const S&, const L& x, std::int64_t) { return s.snoc(x); },
      [](const S& r, const Model& m, const Model&, std::int64_t) {
        EXPECT_TRUE(seqfail::holds(r, seqfail::cat(m, {2000})));
      });
  persistentOp<E>(
      p, "append", [](const S& s, const S& t, const L&, std::int64_t) { return s.append(t); },
      [](const S& r, const Model& m, const Model& tm, std::int64_t) {
        EXPECT_TRUE(seqfail::holds(r, seqfail::cat(m, tm)));
      });
  persistentOp<E>(
      p, "append to the other",
      [](const S& s, const S& t, const L&, std::int64_t) { return t.append(s); },
      [](const S& r, const Model& m, const Model& tm, std::int64_t) {
        EXPECT_TRUE(seqfail::holds(r, seqfail::cat(tm, m)));
      });
  persistentOp<E>(
      p, "update",
      [](const S& s, const S&, const L&, std::int64_t i) {
        return s.update(i, seqfail::element<E>(2000));
      },
      [](const S& r, const Model& m, const Model&, std::int64_t i) {
        Model want = m;
        if (!want.empty()) want[static_cast<std::size_t>(i)] = 2000;
        EXPECT_TRUE(seqfail::holds(r, want));
      });
  persistentOp<E>(
      p, "adjust, then read",
      [](const S& s, const S&, const L&, std::int64_t i) {
        S r = s.adjust([](const E& e) { return seqfail::element<E>(seqfail::number(e) + 1); }, i);
        for (const E& e : r) (void)e;
        return r;
      },
      [](const S& r, const Model& m, const Model&, std::int64_t i) {
        Model want = m;
        if (!want.empty()) ++want[static_cast<std::size_t>(i)];
        EXPECT_TRUE(seqfail::holds(r, want));
      });
  persistentOp<E>(
      p, "splitAt", [](const S& s, const S&, const L&, std::int64_t i) { return s.splitAt(i); },
      [](const std::pair<S, S>& r, const Model& m, const Model&, std::int64_t i) {
        EXPECT_TRUE(seqfail::holds(r.first, seqfail::slice(m, 0, i)));
        EXPECT_TRUE(seqfail::holds(r.second, seqfail::slice(m, i, std::ssize(m))));
      });
  persistentOp<E>(
      p, "take and drop",
      [](const S& s, const S&, const L&, std::int64_t i) {
        return std::pair<S, S>(s.take(i + 1), s.drop(i + 1));
      },
      [](const std::pair<S, S>& r, const Model& m, const Model&, std::int64_t i) {
        const std::int64_t k = std::min<std::int64_t>(i + 1, std::ssize(m));
        EXPECT_TRUE(seqfail::holds(r.first, seqfail::slice(m, 0, k)));
        EXPECT_TRUE(seqfail::holds(r.second, seqfail::slice(m, k, std::ssize(m))));
      });
  persistentOp<E>(
      p, "uncons and unsnoc",
      [](const S& s, const S&, const L&, std::int64_t) {
        auto f = s.uncons();
        auto b = s.unsnoc();
        return std::pair<S, S>(f ? f->second : S(), b ? b->first : S());
      },
      [](const std::pair<S, S>& r, const Model& m, const Model&, std::int64_t) {
        const std::int64_t n = std::ssize(m);
        EXPECT_TRUE(seqfail::holds(r.first, seqfail::slice(m, n ? 1 : 0, n)));
        EXPECT_TRUE(seqfail::holds(r.second, seqfail::slice(m, 0, n ? n - 1 : 0)));
      });
  persistentOp<E>(
      p, "reverse", [](const S& s, const S&, const L&, std::int64_t) { return s.reverse(); },
      [](const S& r, const Model& m, const Model&, std::int64_t) {
        EXPECT_TRUE(seqfail::holds(r, Model(m.rbegin(), m.rend())));
      });
  persistentOp<E>(
      p, "lookup, toVector and toList",
      [](const S& s, const S&, const L&, std::int64_t i) {
        std::optional<E> at = s.lookup(i);
        std::vector<E> v = s.toVector();
        base::List<E> l = s.toList();
        Model out{at ? seqfail::number(*at) : -1};
        for (const E& e : v) out.push_back(seqfail::number(e));
        for (const E& e : l) out.push_back(seqfail::number(e));
        return out;
      },
      [](const Model& r, const Model& m, const Model&, std::int64_t i) {
        const Model at{m.empty() ? -1 : m[static_cast<std::size_t>(i)]};
        EXPECT_EQ(r, seqfail::cat(seqfail::cat(at, m), m));
      });
  persistentOp<E>(
      p, "zip, then read",
      [](const S& s, const S& t, const L&, std::int64_t) {
        Model out;
        for (const auto& [a, b] : s.zip(t)) {
          out.push_back(seqfail::number(a));
          out.push_back(seqfail::number(b));
        }
        return out;
      },
      [](const Model& r, const Model& m, const Model& tm, std::int64_t) {
        Model want;
        for (std::size_t k = 0; k < std::min(m.size(), tm.size()); ++k) {
          want.push_back(m[k]);
          want.push_back(tm[k]);
        }
        EXPECT_EQ(r, want);
      });
  persistentOp<E>(
      p, "map, then read",
      [](const S& s, const S&, const L&, std::int64_t) {
        S r = s.map([](const E& e) { return seqfail::element<E>(seqfail::number(e) * 2); });
        for (const E& e : r) (void)e;
        return r;
      },
      [](const S& r, const Model& m, const Model&, std::int64_t) {
        Model want;
        for (std::int64_t v : m) want.push_back(v * 2);
        EXPECT_TRUE(seqfail::holds(r, want));
      });
}

TEST(SeqFailurePersistent, ValsCopied) { seqfail::persistentOps<Val>(Point::Copy); }
TEST(SeqFailurePersistent, ValsAllocated) { seqfail::persistentOps<Val>(Point::Allocation); }
TEST(SeqFailurePersistent, BoxedVals) { seqfail::persistentOps<BoxedVal>(Point::Copy); }
TEST(SeqFailurePersistent, Ints) { seqfail::persistentOps<int>(Point::Allocation); }

// ---- A caller's function ---------------------------------------------------------------------

// The caller's function throws at each of its calls in turn: where it runs at once (the
// builder over a mapped range, folds, traversals) and where it runs when an element is read
// (map, mapWithIndex, zipWith, adjust): the input is unchanged; a failed element stays
// failed and the sequence holding it stays sound.
template <class E>
void callerFunctions() {
  using S = Seq<E>;
  using L = Lazy<E>;
  const auto plus1 = [](const E& e) { return seqfail::element<E>(seqfail::number(e) + 1); };
  persistentOp<E>(
      Point::Call, "fromRange over a mapped range",
      [plus1](const S& s, const S&, const L&, std::int64_t) {
        std::vector<E> v = s.toVector();
        return S::fromRange(v | std::views::transform(faults::failing(plus1)));
      },
      [](const S& r, const Model& m, const Model&, std::int64_t) {
        Model want;
        for (std::int64_t v : m) want.push_back(v + 1);
        EXPECT_TRUE(seqfail::holds(r, want));
      });
  persistentOp<E>(
      Point::Call, "foldl_ and foldr_",
      [](const S& s, const S&, const L&, std::int64_t) {
        const auto f = faults::failing([](Model acc, const E& e) {
          acc.push_back(seqfail::number(e));
          return acc;
        });
        const auto g = faults::failing([](const E& e, Model acc) {
          acc.push_back(seqfail::number(e));
          return acc;
        });
        return seqfail::cat(s.foldl_(f, Model()), s.foldr_(g, Model()));
      },
      [](const Model& r, const Model& m, const Model&, std::int64_t) {
        EXPECT_EQ(r, seqfail::cat(m, Model(m.rbegin(), m.rend())));
      });
  persistentOp<E>(
      Point::Call, "ifoldl_, traverse and itraverse",
      [plus1](const S& s, const S&, const L&, std::int64_t) {
        const auto f = faults::failing([](std::int64_t i, std::int64_t acc, const E& e) {
          return acc + i * seqfail::number(e);
        });
        const std::int64_t sum = base::ifoldl_(f, std::int64_t{0}, s);
        const auto some =
            faults::failing([plus1](const E& e) { return std::optional<E>(plus1(e)); });
        const auto isome = faults::failing([](std::int64_t i, const E& e) {
          return std::optional<E>(seqfail::element<E>(seqfail::number(e) + i));
        });
        std::optional<S> a = base::traverse(some, s);
        std::optional<S> b = base::itraverse(isome, s);
        Model out{sum};
        for (const E& e : *a) out.push_back(seqfail::number(e));
        for (const E& e : *b) out.push_back(seqfail::number(e));
        return out;
      },
      [](const Model& r, const Model& m, const Model&, std::int64_t) {
        Model want{0};
        for (std::size_t k = 0; k < m.size(); ++k) want[0] += static_cast<std::int64_t>(k) * m[k];
        for (std::int64_t v : m) want.push_back(v + 1);
        for (std::size_t k = 0; k < m.size(); ++k)
          want.push_back(m[k] + static_cast<std::int64_t>(k));
        EXPECT_EQ(r, want);
      });
  // Mapped sequences read twice: the element whose function failed throws again, the others
  // read as computed.
  persistentOp<E>(
      Point::Call, "map, mapWithIndex, zipWith and adjust, read",
      [plus1](const S& s, const S& t, const L&, std::int64_t i) {
        const S mapped = s.map(faults::failing(plus1));
        const S indexed = s.mapWithIndex(faults::failing([](std::int64_t k, const E& e) {
          return seqfail::element<E>(seqfail::number(e) + k);
        }));
        const S zipped =
            s.zipWith(faults::failing([](const E& a, const E& b) {
                        return seqfail::element<E>(seqfail::number(a) + seqfail::number(b));
                      }),
                      t);
        const S adjusted = s.adjust(faults::failing(plus1), i);
        Model out;
        for (const S* r : {&mapped, &indexed, &zipped, &adjusted}) {
          for (std::int64_t k = 0; k < r->length(); ++k) {
            try {
              out.push_back(seqfail::number(r->index(k)));
            } catch (const faults::Injected&) {
              EXPECT_THROW((void)r->index(k), faults::Injected) << "a failed element read again";
              EXPECT_FALSE(base::brokenInvariant(*r));
              throw;
            }
          }
        }
        return out;
      },
      [](const Model& r, const Model& m, const Model& tm, std::int64_t i) {
        Model want;
        for (std::int64_t v : m) want.push_back(v + 1);
        for (std::size_t k = 0; k < m.size(); ++k)
          want.push_back(m[k] + static_cast<std::int64_t>(k));
        for (std::size_t k = 0; k < std::min(m.size(), tm.size()); ++k)
          want.push_back(m[k] + tm[k]);
        for (std::size_t k = 0; k < m.size(); ++k)
          want.push_back(m[k] + (static_cast<std::int64_t>(k) == i ? 1 : 0));
        EXPECT_EQ(r, want);
      });
}

TEST(SeqFailureCallerFunction, Vals) { seqfail::callerFunctions<Val>(); }
TEST(SeqFailureCallerFunction, Ints) { seqfail::callerFunctions<int>(); }

}  // namespace seqfail
}  // namespace
