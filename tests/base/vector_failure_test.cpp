// base::Vector when an element's copy or move throws, a caller's function throws or an
// allocation fails, at every point in turn (the shared fixture of tests/support/Faults.hpp):
// a builder keeps every element it held and stays usable (a failed push counts no place; for
// an element type that can only be moved, a failed move back cuts it before that element), a
// persistent operation leaves its input as it was, a failed read leaves each place computed,
// pending or holding its kept failure, and no element is left alive or lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <ranges>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Error.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Traversable.hpp"
#include "qxbase/Vector.hpp"
#include "support/Failures.hpp"
#include "support/Faults.hpp"

namespace {

using base::Lazy;
using base::List;
using base::Vector;
using faults::Point;
using faults::Val;
using VfNums = std::vector<std::int64_t>;

// An element that can only be moved, whose move may throw and empties its source, as the
// move of an owned resource does: an element emptied by a move and then read gives -1. It
// holds a Val, so each move is a Copy point of the fixture and the fixture counts the
// elements alive. A second failure within one operation (a move that throws after an earlier
// one did), which the fixture's one armed failure cannot give, comes from its own schedule:
// the moves numbered in `failingMoves` throw a VfMoveFailure, numbered from where `moves` was
// set to 0.
struct VfMoveFailure {
  std::int64_t move;
};
class VfMoveOnly {
 public:
  explicit VfMoveOnly(std::int64_t n) noexcept : v_(n) {}
  VfMoveOnly(VfMoveOnly&& o) : v_(taken(o)), emptied_(std::exchange(o.emptied_, true)) {}
  VfMoveOnly(const VfMoveOnly&) = delete;
  VfMoveOnly& operator=(const VfMoveOnly&) = delete;
  ~VfMoveOnly() = default;

  std::int64_t value() const noexcept { return emptied_ ? -1 : v_.value(); }

  static inline std::int64_t moves = 0;
  static inline std::vector<std::int64_t> failingMoves;

 private:
  static Val&& taken(VfMoveOnly& o) {
    const std::int64_t n = moves++;
    if (std::find(failingMoves.begin(), failingMoves.end(), n) != failingMoves.end())
      throw VfMoveFailure{n};
    return std::move(o.v_);
  }
  Val v_;
  bool emptied_ = false;
};
static_assert(!std::is_copy_constructible_v<VfMoveOnly> &&
              !std::is_nothrow_move_constructible_v<VfMoveOnly>);

std::int64_t vfNumber(const Val& x) { return x.value(); }
std::int64_t vfNumber(int x) { return x; }
std::int64_t vfNumber(const VfMoveOnly& x) { return x.value(); }

// The numbers of a vector's elements, each read where it is held.
template <class E>
VfNums vfNumbers(const Vector<E>& v) {
  VfNums out;
  for (std::size_t i = 0; i < v.length(); ++i) out.push_back(vfNumber(v[i]));
  return out;
}
VfNums vfCounting(std::int64_t from, std::size_t n) {
  VfNums out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(from + static_cast<std::int64_t>(i));
  return out;
}

// ---- Builders ------------------------------------------------------------------------------

// A builder with the numbers 1..held pushed (every third one deferred, when the element type
// can be copied: a Lazy is pushed by copy), its model, and elements to write: a plain one, an
// evaluated Lazy and a deferred Lazy.
template <class E>
struct VfBuilt {
  typename Vector<E>::Builder b;
  VfNums model;
  E x{100};
  Lazy<E> evaluated{E(101)};
  Lazy<E> deferred = Lazy<E>::defer([] { return E(102); });
  Vector<E> frozen;
};
template <class E>
VfBuilt<E> vfBuilder(std::size_t held) {
  VfBuilt<E> s;
  for (std::size_t i = 0; i < held; ++i) {
    const auto n = static_cast<std::int64_t>(i + 1);
    s.model.push_back(n);
    if constexpr (std::is_copy_constructible_v<E>) {
      if (i % 3 == 2) {
        s.b.push(Lazy<E>::defer([n] { return E(n); }));
        continue;
      }
    }
    s.b.push(E(n));
  }
  return s;
}

// The builder is still usable: one more push, then freeze gives the model and that element.
template <class E>
void vfExpectUsable(VfBuilt<E>& s) {
  s.b.push(E(99));
  s.model.push_back(99);
  Vector<E> v;
  try {
    v = std::move(s.b).freeze();
  } catch (const base::ContractError& e) {
    ADD_FAILURE() << "the builder is left with a place it counts but never wrote: " << e.text();
    return;
  }
  EXPECT_EQ(base::brokenInvariant(v), std::nullopt);
  EXPECT_EQ(vfNumbers(v), s.model);
  EXPECT_EQ(s.b.size(), 0u);
}

template <class E>
struct VfBuilderCase {
  std::string name;
  std::size_t held;
  std::function<void(VfBuilt<E>&)> act;
  std::function<void(VfBuilt<E>&)> after;  // what the step does to the model, when it succeeds
};

template <class E>
std::vector<VfBuilderCase<E>> vfBuilderCases() {
  using S = VfBuilt<E>;
  const auto appended = [](std::int64_t n) { return [n](S& s) { s.model.push_back(n); }; };
  const auto replaced = [](std::size_t i, std::int64_t n) {
    return [i, n](S& s) { s.model[i] = n; };
  };
  std::vector<VfBuilderCase<E>> cases;
  // Pushing onto 0 elements allocates the first array; onto 8 it moves to a larger one.
  for (std::size_t held : {0, 3, 8, 16})
    cases.push_back({"push of a temporary onto " + std::to_string(held), held,
                     [](S& s) { s.b.push(E(100)); }, appended(100)});
  cases.push_back({"write of a temporary over an element", 3, [](S& s) { s.b.write(1, E(100)); },
                   replaced(1, 100)});
  // Pushing or writing a held element or a Lazy copies it.
  if constexpr (std::is_copy_constructible_v<E>) {
    cases.push_back({"push of a held element", 8, [](S& s) { s.b.push(s.x); }, appended(100)});
    cases.push_back(
        {"push of an evaluated Lazy", 8, [](S& s) { s.b.push(s.evaluated); }, appended(101)});
    cases.push_back(
        {"push of a deferred Lazy", 8, [](S& s) { s.b.push(s.deferred); }, appended(102)});
    cases.push_back({"write of a held element over an element", 3, [](S& s) { s.b.write(0, s.x); },
                     replaced(0, 100)});
    cases.push_back({"write of an evaluated Lazy over an element", 3,
                     [](S& s) { s.b.write(1, s.evaluated); }, replaced(1, 101)});
    cases.push_back({"write of an evaluated Lazy over a deferred element", 3,
                     [](S& s) { s.b.write(2, s.evaluated); }, replaced(2, 101)});
    cases.push_back({"write of a deferred Lazy over an element", 3,
                     [](S& s) { s.b.write(1, s.deferred); }, replaced(1, 102)});
  }
  cases.push_back({"reserve", 8, [](S& s) { s.b.reserve(40); }, [](S&) {}});
  cases.push_back({"grow", 8, [](S& s) { s.b.grow(3); },
                   [](S& s) {
                     for (std::size_t i = 8; i < 11; ++i) {
                       s.b.write(i, E(static_cast<std::int64_t>(i + 1)));
                       s.model.push_back(static_cast<std::int64_t>(i + 1));
                     }
                   }});
  cases.push_back({"freeze", 5, [](S& s) { s.frozen = std::move(s.b).freeze(); },
                   [](S& s) {
                     EXPECT_EQ(vfNumbers(s.frozen), s.model);
                     s.model.clear();
                   }});
  return cases;
}

template <class E>
void vfBuilderFailures(Point p) {
  for (const auto& c : vfBuilderCases<E>()) {
    SCOPED_TRACE(c.name);
    faults::forEachFailure(
        p, [&] { return vfBuilder<E>(c.held); }, [&](VfBuilt<E>& s) { c.act(s); },
        [](VfBuilt<E>& s) { vfExpectUsable(s); },
        [&](VfBuilt<E>& s) {
          c.after(s);
          vfExpectUsable(s);
        });
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(VectorFailure, BuilderKeepsWhatItHeldWhenAnElementCopyOrMoveThrows) {
  vfBuilderFailures<Val>(Point::Copy);
}
TEST(VectorFailure, BuilderKeepsWhatItHeldWhenAnAllocationFails) {
  vfBuilderFailures<int>(Point::Allocation);
  vfBuilderFailures<Val>(Point::Allocation);
}

// An element that cannot be copied must be moved when the builder's array grows: when one of
// those moves throws, the elements already moved are moved back, so the builder holds every
// element it held, none emptied.
TEST(VectorFailure, BuilderOfAMoveOnlyTypeKeepsWhatItHeldWhenAMoveThrows) {
  vfBuilderFailures<VfMoveOnly>(Point::Copy);
}
TEST(VectorFailure, BuilderOfAMoveOnlyTypeKeepsWhatItHeldWhenAnAllocationFails) {
  vfBuilderFailures<VfMoveOnly>(Point::Allocation);
}

// A push that grows a builder of eight move-only elements, with the move of one element to the
// larger array failing and, in some cases, the move back of an earlier one failing too. The
// builder holds every element after a single failure; after a failed move back it keeps the
// places before that element, and its size is that element's index. The first failure reaches
// the caller, nothing is left alive beyond what the builder holds, and the builder goes on.
// With place 2 written over (its element then sits in a cell of its own, which moves as a
// pointer and never throws), the moves that can fail are those of the other elements.
TEST(VectorFailure, BuilderOfAMoveOnlyTypeWhoseMoveBackAlsoFailsKeepsThePlacesBeforeIt) {
  using Builder = Vector<VfMoveOnly>::Builder;
  for (const bool cellAt2 : {false, true}) {
    // The elements moved one by one, in order, then the pushed one.
    VfNums moved;
    for (std::int64_t i = 0; i < 8; ++i)
      if (!(cellAt2 && i == 2)) moved.push_back(i);
    for (std::size_t forward = 0; forward <= moved.size(); ++forward) {
      // Moves back follow only a failed move to the larger array, not a failed move of the
      // pushed element into it.
      std::vector<std::optional<std::size_t>> backs{std::nullopt};
      if (forward < moved.size())
        for (std::size_t back = 0; back < forward; ++back) backs.push_back(back);
      for (const std::optional<std::size_t>& back : backs) {
        SCOPED_TRACE(std::string(cellAt2 ? "place 2 in a cell; " : "") + "move " +
                     std::to_string(forward) + " fails" +
                     (back ? ", then move back " + std::to_string(*back) : std::string()));
        const std::int64_t liveAtStart = Val::live();
        {
          Builder b;
          for (std::int64_t i = 0; i < 8; ++i) b.push(VfMoveOnly(i));
          if (cellAt2) b.write(2, VfMoveOnly(2));
          // The model: everything after a single failure, the places before the element whose
          // move back failed otherwise.
          VfNums model = vfCounting(0, 8);
          if (back) model.resize(static_cast<std::size_t>(moved[*back]));
          VfMoveOnly::moves = 0;
          VfMoveOnly::failingMoves = {static_cast<std::int64_t>(forward)};
          if (back)
            VfMoveOnly::failingMoves.push_back(static_cast<std::int64_t>(forward + 1 + *back));
          std::optional<std::int64_t> failed;
          try {
            b.push(VfMoveOnly(8));
          } catch (const VfMoveFailure& e) {
            failed = e.move;
          }
          VfMoveOnly::failingMoves.clear();
          EXPECT_EQ(failed, static_cast<std::int64_t>(forward));
          EXPECT_EQ(b.size(), model.size());
          EXPECT_EQ(Val::live() - liveAtStart, static_cast<std::int64_t>(model.size()));
          b.push(VfMoveOnly(99));
          model.push_back(99);
          const Vector<VfMoveOnly> v = std::move(b).freeze();
          EXPECT_EQ(base::brokenInvariant(v), std::nullopt);
          EXPECT_EQ(vfNumbers(v), model);
        }
        EXPECT_EQ(Val::live(), liveAtStart) << "elements leaked";
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// A failed write into a place never written leaves it unwritten: freeze still refuses it,
// and writing it again completes the builder.
template <class E>
void vfWriteIntoAGap(Point p) {
  struct Gap {
    typename Vector<E>::Builder b{3};
    E x{100};
  };
  const auto complete = [](Gap& s, std::int64_t middle) {
    const Vector<E> v = std::move(s.b).freeze();
    EXPECT_EQ(vfNumbers(v), (VfNums{1, middle, 3}));
  };
  faults::forEachFailure(
      p,
      [] {
        Gap s;
        s.b.write(0, E(1));
        s.b.write(2, E(3));
        return s;
      },
      [](Gap& s) { s.b.write(1, s.x); },
      [&](Gap& s) {
        EXPECT_EQ(testsupport::contractText([&] { (void)std::move(s.b).freeze(); }),
                  "Vector.freeze: unwritten element");
        s.b.write(1, E(2));
        complete(s, 2);
      },
      [&](Gap& s) { complete(s, 100); });
}

TEST(VectorFailure, AFailedWriteIntoAnUnwrittenPlaceLeavesItUnwritten) {
  vfWriteIntoAGap<Val>(Point::Copy);
  vfWriteIntoAGap<Val>(Point::Allocation);
  vfWriteIntoAGap<int>(Point::Allocation);
}

// ---- Building from sources and persistent operations -------------------------------------

// The inputs of an operation, with their model: the numbers 1..n as a vector (a slice of a
// longer one), a std::vector, a std::list, a List and one element.
template <class E>
struct VfInputs {
  Vector<E> v;
  std::vector<E> std;
  std::list<E> list;
  List<E> xs;
  E x{100};
  VfNums model;
};
template <class E>
VfInputs<E> vfInputs(std::size_t n) {
  VfInputs<E> s;
  s.model = vfCounting(1, n);
  typename Vector<E>::Builder b;
  b.push(E(0));
  for (std::int64_t k : s.model) {
    b.push(E(k));
    s.std.push_back(E(k));
    s.list.push_back(E(k));
  }
  s.v = std::move(b).freeze().drop(1);
  s.xs = List<E>::fromVector(s.std);
  return s;
}
template <class E>
void vfExpectUnchanged(const VfInputs<E>& s) {
  EXPECT_EQ(base::brokenInvariant(s.v), std::nullopt);
  EXPECT_EQ(vfNumbers(s.v), s.model);
  VfNums got;
  for (const E& x : s.std) got.push_back(vfNumber(x));
  EXPECT_EQ(got, s.model);
  got.clear();
  for (const E& x : s.list) got.push_back(vfNumber(x));
  EXPECT_EQ(got, s.model);
  got.clear();
  for (const E& x : s.xs) got.push_back(vfNumber(x));
  EXPECT_EQ(got, s.model);
  EXPECT_EQ(vfNumber(s.x), 100);
}

// An operation on the inputs whose result is read in full inside it (a deferred vector is
// computed there), giving the numbers read; want(model) is what they must be.
template <class E>
struct VfOperation {
  std::string name;
  std::function<VfNums(const VfInputs<E>&)> act;
  std::function<VfNums(const VfNums&)> want;
};

template <class E>
E vfPlusOne(const E& x) {
  return E(vfNumber(x) + 1);
}

template <class E>
std::vector<VfOperation<E>> vfOperations() {
  using S = VfInputs<E>;
  using Op = VfOperation<E>;
  const auto same = [](const VfNums& m) { return m; };
  const auto plusOne = [](const VfNums& m) {
    VfNums out;
    for (std::int64_t x : m) out.push_back(x + 1);
    return out;
  };
  std::vector<Op> ops;
  ops.push_back({"fromRange of a std::vector",
                 [](const S& s) { return vfNumbers(Vector<E>::fromRange(s.std)); }, same});
  ops.push_back({"fromRange of a std::list",
                 [](const S& s) { return vfNumbers(Vector<E>::fromRange(s.list)); }, same});
  ops.push_back({"fromRange of a mapping view",
                 [](const S& s) {
                   return vfNumbers(Vector<E>::fromRange(
                       s.std | std::views::transform([](const E& x) { return vfPlusOne(x); })));
                 },
                 plusOne});
  ops.push_back({"fromList of a List",
                 [](const S& s) { return vfNumbers(Vector<E>::fromList(s.xs)); }, same});
  ops.push_back({"fromList of an initializer list",
                 [](const S&) {
                   return vfNumbers(Vector<E>::fromList({E(1), E(2), E(3)}));
                 },
                 [](const VfNums&) {
                   return VfNums{1, 2, 3};
                 }});
  ops.push_back({"construction from an initializer list",
                 [](const S&) {
                   return vfNumbers(Vector<E>{E(4), E(5)});
                 },
                 [](const VfNums&) {
                   return VfNums{4, 5};
                 }});
  ops.push_back({"singleton of a held element",
                 [](const S& s) { return vfNumbers(Vector<E>::singleton(s.x)); },
                 [](const VfNums&) { return VfNums{100}; }});
  ops.push_back({"singleton of a temporary",
                 [](const S&) { return vfNumbers(Vector<E>::singleton(E(7))); },
                 [](const VfNums&) { return VfNums{7}; }});
  ops.push_back({"as", [](const S& s) { return vfNumbers(base::as(E(7), s.v)); },
                 [](const VfNums& m) { return VfNums(m.size(), 7); }});
  ops.push_back(
      {"map, read", [](const S& s) { return vfNumbers(s.v.map(vfPlusOne<E>)); }, plusOne});
  ops.push_back({"map three times over, read",
                 [](const S& s) {
                   return vfNumbers(s.v.map(vfPlusOne<E>).map(vfPlusOne<E>).map(vfPlusOne<E>));
                 },
                 [](const VfNums& m) {
                   VfNums out;
                   for (std::int64_t x : m) out.push_back(x + 3);
                   return out;
                 }});
  ops.push_back({"imap, read",
                 [](const S& s) {
                   return vfNumbers(s.v.imap([](std::size_t i, const E& x) {
                     return E(vfNumber(x) * 10 + static_cast<std::int64_t>(i));
                   }));
                 },
                 [](const VfNums& m) {
                   VfNums out;
                   for (std::size_t i = 0; i < m.size(); ++i)
                     out.push_back(m[i] * 10 + static_cast<std::int64_t>(i));
                   return out;
                 }});
  ops.push_back(
      {"zipWith with a shorter slice, read",
       [](const S& s) {
         return vfNumbers(s.v.zipWith(
             [](const E& a, const E& b) { return E(vfNumber(a) - vfNumber(b)); }, s.v.drop(1)));
       },
       [](const VfNums& m) { return VfNums(m.empty() ? 0 : m.size() - 1, -1); }});
  ops.push_back({"zip, read",
                 [](const S& s) {
                   VfNums out;
                   for (const auto& [a, b] : s.v.zip(s.v)) out.push_back(vfNumber(a) + vfNumber(b));
                   return out;
                 },
                 [](const VfNums& m) {
                   VfNums out;
                   for (std::int64_t x : m) out.push_back(2 * x);
                   return out;
                 }});
  ops.push_back({"generate, read",
                 [](const S& s) {
                   return vfNumbers(Vector<E>::generate(s.model.size(), [](std::size_t i) {
                     return E(static_cast<std::int64_t>(i + 1));
                   }));
                 },
                 same});
  ops.push_back({"slice, take and drop",
                 [](const S& s) {
                   VfNums out = vfNumbers(s.v.slice(1, s.v.length() - 2));
                   for (std::int64_t x : vfNumbers(s.v.take(2))) out.push_back(x);
                   for (std::int64_t x : vfNumbers(s.v.drop(s.v.length() - 1))) out.push_back(x);
                   return out;
                 },
                 [](const VfNums& m) {
                   VfNums out(m.begin() + 1, m.end() - 1);
                   out.push_back(m[0]);
                   out.push_back(m[1]);
                   out.push_back(m.back());
                   return out;
                 }});
  ops.push_back({"toVector",
                 [](const S& s) {
                   VfNums out;
                   for (const E& x : s.v.toVector()) out.push_back(vfNumber(x));
                   return out;
                 },
                 same});
  ops.push_back({"toList, read",
                 [](const S& s) {
                   VfNums out;
                   for (const E& x : s.v.toList()) out.push_back(vfNumber(x));
                   return out;
                 },
                 same});
  ops.push_back({"lazyAt, forced",
                 [](const S& s) {
                   VfNums out;
                   for (std::size_t i = 0; i < s.v.length(); ++i)
                     out.push_back(vfNumber(s.v.lazyAt(i).force()));
                   return out;
                 },
                 same});
  ops.push_back({"traverse into std::optional",
                 [](const S& s) {
                   const auto r = base::traverse(
                       [](const E& x) { return std::optional<E>(vfPlusOne(x)); }, s.v);
                   return vfNumbers(*r);
                 },
                 plusOne});
  ops.push_back({"ifoldl_ and ifoldr_ into vectors",
                 [](const S& s) {
                   const auto snoc = [](std::size_t, VfNums acc, const E& x) {
                     acc.push_back(vfNumber(x));
                     return acc;
                   };
                   VfNums out = s.v.ifoldl_(snoc, VfNums{});
                   const VfNums back = s.v.ifoldr_(
                       [&](std::size_t i, const E& x, VfNums acc) { return snoc(i, acc, x); },
                       VfNums{});
                   out.insert(out.end(), back.begin(), back.end());
                   return out;
                 },
                 [](const VfNums& m) {
                   VfNums out = m;
                   out.insert(out.end(), m.rbegin(), m.rend());
                   return out;
                 }});
  ops.push_back({"ifoldl of the sum",
                 [](const S& s) {
                   return VfNums{s.v.ifoldl([](std::size_t, const Lazy<std::int64_t>& acc,
                                               const E& x) { return acc.force() + vfNumber(x); },
                                            std::int64_t{0})};
                 },
                 [](const VfNums& m) {
                   std::int64_t sum = 0;
                   for (std::int64_t x : m) sum += x;
                   return VfNums{sum};
                 }});
  return ops;
}

template <class E>
void vfOperationFailures(Point p) {
  for (const auto& op : vfOperations<E>()) {
    SCOPED_TRACE(op.name);
    faults::forEachFailure(
        p, [] { return vfInputs<E>(10); }, [&](const VfInputs<E>& s) { return op.act(s); },
        [](const VfInputs<E>& s) { vfExpectUnchanged(s); },
        [&](const VfInputs<E>& s, const VfNums& got) {
          vfExpectUnchanged(s);
          EXPECT_EQ(got, op.want(s.model));
        });
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(VectorFailure, BuildingAndPersistentOperationsWhenAnElementCopyOrMoveThrows) {
  vfOperationFailures<Val>(Point::Copy);
}
TEST(VectorFailure, BuildingAndPersistentOperationsWhenAnAllocationFails) {
  vfOperationFailures<int>(Point::Allocation);
  vfOperationFailures<Val>(Point::Allocation);
}

// ---- A caller's function that throws ------------------------------------------------------

TEST(VectorFailure, FromRangeOverAMappingViewWhoseFunctionThrows) {
  faults::forEachFailure(
      Point::Call, [] { return vfInputs<Val>(10); },
      [](const VfInputs<Val>& s) {
        return vfNumbers(
            Vector<Val>::fromRange(s.std | std::views::transform(faults::failing(vfPlusOne<Val>))));
      },
      [](const VfInputs<Val>& s) { vfExpectUnchanged(s); },
      [](const VfInputs<Val>& s, const VfNums& got) {
        vfExpectUnchanged(s);
        EXPECT_EQ(got, vfCounting(2, 10));
      });
}

// Layers of mapping over the numbers 1..10: the input mapped once, twice, ... by f (plus one).
// Their elements are ints: reading a layer keeps what it computed in the layer, so these
// layers hold no counted Val.
struct VfMapped {
  VfInputs<int> in = vfInputs<int>(10);
  std::vector<Vector<int>> layers;
};
template <class F>
VfMapped vfMappedLayers(std::size_t depth, F f) {
  VfMapped s;
  s.layers.push_back(s.in.v);
  for (std::size_t d = 0; d < depth; ++d) s.layers.push_back(s.layers.back().map(f));
  return s;
}
VfNums vfTopLayer(const VfMapped& s) {
  return vfCounting(static_cast<std::int64_t>(s.layers.size()), s.in.model.size());
}
// Every place of every layer is computed, pending or holding its kept failure: reading it
// gives its element or throws the kept failure again (never waits, never reports an element
// that depends on itself), and between least and most places hold a failure.
void vfExpectPlacesSettled(const VfMapped& s, int least, int most) {
  vfExpectUnchanged(s.in);
  int failures = 0;
  for (std::size_t d = 0; d < s.layers.size(); ++d) {
    const Vector<int>& v = s.layers[d];
    for (std::size_t i = 0; i < v.length(); ++i) {
      try {
        EXPECT_EQ(v[i], s.in.model[i] + static_cast<std::int64_t>(d));
      } catch (const faults::Injected&) {
        ++failures;
        // A kept failure is thrown again, not computed again.
        EXPECT_THROW((void)v[i], faults::Injected);
      }
    }
  }
  EXPECT_GE(failures, least);
  EXPECT_LE(failures, most);
}

// A mapping function that throws at one place fails that place, and the places above it that
// read it, and no other: the rest compute afterwards, and the failed places throw again.
TEST(VectorFailure, AMappingFunctionThatThrowsFailsOnlyItsPlace) {
  for (std::size_t depth : {1, 4}) {
    SCOPED_TRACE("layers: " + std::to_string(depth));
    faults::forEachFailure(
        Point::Call, [&] { return vfMappedLayers(depth, faults::failing(vfPlusOne<int>)); },
        [](const VfMapped& s) { return vfNumbers(s.layers.back()); },
        [&](const VfMapped& s) { vfExpectPlacesSettled(s, 1, static_cast<int>(depth)); },
        [](const VfMapped& s, const VfNums& got) {
          EXPECT_EQ(got, vfTopLayer(s));
          vfExpectPlacesSettled(s, 0, 0);
        });
  }
}

// Reading through layers of mapping records the chain of places it claims; when that record
// cannot grow, every place claimed for it is pending again and a later read computes it.
TEST(VectorFailure, AReadThatFailsForLackOfMemoryLeavesNoPlaceClaimed) {
  faults::forEachFailure(
      Point::Allocation, [] { return vfMappedLayers(6, vfPlusOne<int>); },
      [](const VfMapped& s) { return vfNumbers(s.layers.back()); },
      [](const VfMapped& s) { vfExpectPlacesSettled(s, 0, 0); },
      [](const VfMapped& s, const VfNums& got) {
        EXPECT_EQ(got, vfTopLayer(s));
        vfExpectPlacesSettled(s, 0, 0);
      });
}

TEST(VectorFailure, GenerateAndZipWithWhoseFunctionThrows) {
  const auto generated = [](const VfInputs<Val>& s) {
    return vfNumbers(Vector<Val>::generate(s.model.size(), faults::failing([](std::size_t i) {
                                             return Val(static_cast<std::int64_t>(i + 1));
                                           })));
  };
  const auto zipped = [](const VfInputs<Val>& s) {
    return vfNumbers(s.v.zipWith(
        faults::failing([](const Val& a, const Val& b) { return Val(a.value() + b.value()); }),
        s.v));
  };
  for (const auto& [act, factor] :
       {std::pair<std::function<VfNums(const VfInputs<Val>&)>, std::int64_t>{generated, 1},
        {zipped, 2}}) {
    faults::forEachFailure(
        Point::Call, [] { return vfInputs<Val>(10); }, act,
        [](const VfInputs<Val>& s) { vfExpectUnchanged(s); },
        [&](const VfInputs<Val>& s, const VfNums& got) {
          vfExpectUnchanged(s);
          VfNums want;
          for (std::int64_t x : s.model) want.push_back(x * factor);
          EXPECT_EQ(got, want);
        });
  }
}

}  // namespace
