// Monoid wrappers and combining with a deferred right operand: the wrappers' laws and text
// forms, which of them leave the right operand unforced, and foldMap of the lazy containers
// stopping at the first deciding element, of an unbounded list too.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "qxbase/Foldable.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Monoids.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/ShowReadInteger.hpp"
#include "qxbase/ZipList.hpp"
#include "support/Laws.hpp"

namespace {

using base::Additive;
using base::All;
using base::Any;
using base::First;
using base::Integer;
using base::Last;
using base::Lazy;
using base::List;
using base::Multiplicative;
using namespace testsupport;

// Draws from -3 to 3, since inRange leaves out its upper bound, with the empty optional as the
// other oneOf choice. The narrow range makes empty and equal operands common, which the First,
// Last, hash and order checks need.
rc::Gen<std::optional<int>> smallOptional() {
  return rc::gen::oneOf(
      rc::gen::just(std::optional<int>()),
      rc::gen::map(rc::gen::inRange(-3, 4), [](int x) { return std::optional<int>(x); }));
}
rc::Gen<Any> genAny() {
  return rc::gen::map(rc::gen::arbitrary<bool>(), [](bool b) { return Any{b}; });
}
rc::Gen<All> genAll() {
  return rc::gen::map(rc::gen::arbitrary<bool>(), [](bool b) { return All{b}; });
}
rc::Gen<First<int>> genFirst() {
  return rc::gen::map(smallOptional(), [](std::optional<int> x) { return First<int>{x}; });
}
rc::Gen<Last<int>> genLast() {
  return rc::gen::map(smallOptional(), [](std::optional<int> x) { return Last<int>{x}; });
}
rc::Gen<Additive<int>> genAdditive() {
  // The range is small so that sums of a few draws stay far from int overflow, which would be
  // undefined behaviour.
  return rc::gen::map(rc::gen::inRange(-100, 100), [](int x) { return Additive<int>{x}; });
}
rc::Gen<Multiplicative<int>> genMultiplicative() {
  // Factors run from -5 to 5, so a product of three has magnitude at most 125. Zero and negative
  // factors are included.
  return rc::gen::map(rc::gen::inRange(-5, 6), [](int x) { return Multiplicative<int>{x}; });
}

// A deferred operand whose use fails the test.
template <class M>
Lazy<M> untouchable() {
  // The lambda names its return type because a body that only throws would deduce void. Building
  // the operand is harmless; the exception comes only when something forces it.
  return Lazy<M>::defer([]() -> M { throw std::logic_error("the right operand was forced"); });
}

TEST(MonoidWrappers, Laws) {
  checkSemigroupAssoc(genAny());
  checkSemigroupAssoc(genAll());
  checkSemigroupAssoc(genFirst());
  checkSemigroupAssoc(genLast());
  checkSemigroupAssoc(genAdditive());
  checkSemigroupAssoc(genMultiplicative());
  checkShowRead(genAny());
  checkShowRead(genFirst());
  checkShowRead(genLast());
  checkShowRead(genAdditive());
  checkHashAgreesWithEq(genFirst());
  checkOrdAgreesWithEq(genLast());
  testsupport::expectProperty("mappendLazy is mappend with the right operand forced", [] {
    // The star draws a value inside the property. Both operands may be empty or full, so the case
    // where the left one decides and the case where it does not are both reached.
    const auto a = *genFirst();
    const auto b = *genFirst();
    // This right operand is really deferred, and the lambda holds its own copy of b. The later
    // assertions wrap a value that is already computed, so both ways of making a Lazy are covered.
    RC_ASSERT(
        (base::mappendLazy(a, Lazy<First<int>>::defer([b] { return b; })) == base::mappend(a, b)));
    const auto p = *genAny();
    const auto q = *genAny();
    RC_ASSERT((base::mappendLazy(p, Lazy<Any>(q)) == base::mappend(p, q)));
    const auto s = *genAll();
    const auto t = *genAll();
    RC_ASSERT((base::mappendLazy(s, Lazy<All>(t)) == base::mappend(s, t)));
    const auto u = *genLast();
    const auto v = *genLast();
    RC_ASSERT((base::mappendLazy(u, Lazy<Last<int>>(v)) == base::mappend(u, v)));
  });
}

TEST(MonoidWrappers, CombineAsTheirNamesSay) {
  // Each inner brace pair builds one wrapper, so the list holds three separate Any values; a
  // single true among them is enough.
  EXPECT_EQ(base::mconcat(std::vector<Any>{{false}, {true}, {false}}), Any{true});
  // The identity of "or" is false and that of "and" is true, so combining with mempty never
  // changes the other operand.
  EXPECT_EQ(base::mempty<Any>(), Any{false});
  EXPECT_EQ(base::mconcat(std::vector<All>{{true}, {false}}), All{false});
  EXPECT_EQ(base::mempty<All>(), All{true});
  // An empty First is passed over rather than chosen: the first present value is 2, and the later
  // 3 is ignored.
  EXPECT_EQ(base::mconcat(std::vector<First<int>>{{}, {2}, {3}}), First<int>{2});
  // The trailing empty value does not erase what came before it, so 2 remains.
  EXPECT_EQ(base::mconcat(std::vector<Last<int>>{{1}, {2}, {}}), Last<int>{2});
  EXPECT_EQ(base::mconcat(std::vector<Additive<Integer>>{{Integer(2)}, {Integer(40)}}),
            Additive<Integer>{Integer(42)});
  EXPECT_EQ(base::mempty<Additive<double>>().getAdditive(), 0.0);
  EXPECT_EQ(base::mconcat(std::vector<Multiplicative<int>>{{2}, {3}, {7}}),
            Multiplicative<int>{42});
  EXPECT_EQ(base::mempty<Multiplicative<int>>().getMultiplicative(), 1);
}

TEST(MonoidWrappers, DecidingLeftOperandsLeaveTheRightOneUnforced) {
  // True already settles an "or", so the throwing operand must stay untouched; the next two lines
  // do the same for false in an "and" and for a First that holds a value.
  EXPECT_EQ(base::mappendLazy(Any{true}, untouchable<Any>()), Any{true});
  EXPECT_EQ(base::mappendLazy(All{false}, untouchable<All>()), All{false});
  EXPECT_EQ(base::mappendLazy(First<int>{5}, untouchable<First<int>>()), First<int>{5});
  // Where the left operand does not decide, the right one is forced (and its failure seen).
  EXPECT_THROW(base::mappendLazy(Any{false}, untouchable<Any>()), std::logic_error);
  // A Last holding 5 still cannot decide, because a value on the right would replace it. Additive
  // 0 is no different: the sum depends on the right operand.
  EXPECT_THROW(base::mappendLazy(Last<int>{5}, untouchable<Last<int>>()), std::logic_error);
  EXPECT_THROW(base::mappendLazy(Additive<int>{0}, untouchable<Additive<int>>()), std::logic_error);
  // The default for a table without its own: forcing.
  EXPECT_EQ(base::mappendLazy(std::string("ab"),
                              Lazy<std::string>::defer([] { return std::string("c"); })),
            "abc");
}

TEST(MonoidWrappers, TextForms) {
  EXPECT_EQ(base::show(Any{true}), "Any {getAny = True}");
  EXPECT_EQ(base::show(All{false}), "All {getAll = False}");
  EXPECT_EQ(base::show(First<int>{1}), "First {getFirst = Just 1}");
  EXPECT_EQ(base::show(Last<int>{}), "Last {getLast = Nothing}");
  EXPECT_EQ(base::show(Additive<int>{-3}), "Additive {getAdditive = -3}");
  EXPECT_EQ(base::show(Multiplicative<int>{2}), "Multiplicative {getMultiplicative = 2}");
  std::string at11;
  // At precedence 11, that of a function argument, the record text is wrapped in parentheses,
  // which plain show leaves out.
  base::showsPrec(11, Any{true}, at11);
  EXPECT_EQ(at11, "(Any {getAny = True})");
  // Reading accepts surrounding parentheses and extra blanks, neither of which show writes.
  EXPECT_EQ(base::readMaybe<Any>("( Any { getAny = False } )"), Any{false});
  EXPECT_EQ(base::readMaybe<Additive<int>>("Additive {getAdditive = -3}"), Additive<int>{-3});
  // Reading fails as a whole on a wrong field name, on a missing closing brace, and on a bare 1
  // where the optional needs its Just.
  EXPECT_EQ(base::readMaybe<Any>("Any {getAll = True}"), std::nullopt);
  EXPECT_EQ(base::readMaybe<Any>("Any {getAny = True"), std::nullopt);
  EXPECT_EQ(base::readMaybe<First<int>>("First {getFirst = 1}"), std::nullopt);
}

TEST(FoldMapLazy, AnUnboundedListStopsAtTheFirstDecidingElement) {
  const auto id = [](bool b) { return Any{b}; };
  // The list has no end, so returning at all shows that the fold stopped early; a fold that read
  // everything would hang here.
  EXPECT_EQ(base::foldMap(id, List<bool>::repeat(true)), Any{true});
  EXPECT_EQ(base::foldMap([](bool b) { return All{b}; }, List<bool>::repeat(false)), All{false});
  // Elements are read in order and none after the deciding one.
  int calls = 0;
  // Five real elements are followed by a tail that throws when forced, so a fold that ran on to
  // the end of the list would be noticed.
  const List<int> xs = List<int>::fromRange(std::vector<int>{1, 2, 3, 4, 5})
                           .append(List<int>::defer([]() -> List<int> {
                             throw std::logic_error("read past the deciding element");
                           }));
  // 1 is odd and maps to an empty First, so the fold goes on; 2 is even and decides. The counter
  // therefore ends at 2, and 3 is never passed to the function.
  const auto firstEven = base::foldMap(
      [&calls](int x) {
        ++calls;
        return First<int>{x % 2 == 0 ? std::optional<int>(x) : std::nullopt};
      },
      xs);
  EXPECT_EQ(firstEven, First<int>{2});
  EXPECT_EQ(calls, 2);
  // The head is false and decides nothing, so the fold must carry on into the unbounded tail and
  // stop at its first true.
  EXPECT_EQ(base::foldMap(id, base::NonEmpty<bool>(false, List<bool>::repeat(true))), Any{true});
  EXPECT_EQ(base::foldMap(id, base::ZipList<bool>{List<bool>::repeat(true)}), Any{true});
}

TEST(FoldMapLazy, LongFiniteListsAreALoop) {
  // Deep enough that one stack frame per element would overflow.
  const std::size_t n = 300'000;
  const List<bool> falses = List<bool>::fromRange(std::vector<bool>(n, false));
  // No element is true, so nothing decides and all 300,000 are read.
  EXPECT_EQ(base::foldMap([](bool b) { return Any{b}; }, falses), Any{false});
  // Each element counts as 1, so the sum is the length of the list.
  EXPECT_EQ(base::foldMap([](bool) { return Additive<std::size_t>{1}; }, falses),
            Additive<std::size_t>{n});
  EXPECT_EQ(base::foldMap([](bool b) { return Last<bool>{b}; }, falses), Last<bool>{false});
  // The same answers as the strict containers give.
  testsupport::expectProperty("foldMap of a List agrees with a vector's", [] {
    // The drawn vector may be empty, in which case both folds must give mempty. Negative even
    // numbers such as -2 also count as even, since their remainder is 0.
    const auto v = *rc::gen::container<std::vector<int>>(rc::gen::inRange(-3, 4));
    const auto l = List<int>::fromRange(v);
    const auto pos = [](int x) { return Any{x > 0}; };
    const auto even = [](int x) {
      return First<int>{x % 2 == 0 ? std::optional<int>(x) : std::nullopt};
    };
    const auto sum = [](int x) { return Additive<int>{x}; };
    RC_ASSERT((base::foldMap(pos, l) == base::foldMap(pos, v)));
    RC_ASSERT((base::foldMap(even, l) == base::foldMap(even, v)));
    RC_ASSERT((base::foldMap(sum, l) == base::foldMap(sum, v)));
  });
}

// A monoid with its own mappendLazy and no absorbing test: the lazy right fold itself.
struct Until {
  // Elements in the order they were combined, up to and including the one that set stop.
  std::vector<int> seen;
  bool stop = false;
};

}  // namespace

// A specialization of a base template cannot be declared inside the unnamed namespace, so that
// namespace is closed before this and opened again after it.
template <>
struct base::Semigroup<Until> : base::SemigroupDefaults<Until> {
  static Until sappend(const Until& a, const Until& b) {
    // A stopped left operand absorbs whatever follows. Past this line a.stop is false, which is
    // why the result can take its flag from b alone.
    if (a.stop) return a;
    Until out = a;
    out.seen.insert(out.seen.end(), b.seen.begin(), b.seen.end());
    out.stop = b.stop;
    return out;
  }
};
template <>
struct base::Monoid<Until> : base::MonoidDefaults<Until> {
  // Nothing seen and not stopped: this leaves the other operand unchanged on either side.
  static Until mempty() { return {}; }
  static Until mappendLazy(const Until& a, const base::Lazy<Until>& b) {
    // The right operand is forced only when the left has not stopped. Forcing it unconditionally
    // would make the fold over an unbounded list run without end.
    return a.stop ? a : Semigroup<Until>::sappend(a, b.force());
  }
};

namespace {
TEST(FoldMapLazy, ATableWithItsOwnDeferredCombineGetsTheLazyFold) {
  // The elements are 3, 2, 1 and then zeros without end. The first 0 is itself recorded before its
  // flag stops the fold, so seen has exactly one zero.
  const auto r = base::foldMap(
      [](int x) {
        return Until{{x}, x == 0};
      },
      List<int>::fromRange(std::vector<int>{3, 2, 1}).append(List<int>::repeat(0)));
  EXPECT_EQ(r.seen, (std::vector<int>{3, 2, 1, 0}));
}
}  // namespace
