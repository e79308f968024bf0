// The functor, applicative, monad and alternative tables over base's and the standard
// containers. (Rebind, Foldable and Semigroup are in classes_test.cpp; Traversable, Identity,
// Const and the test support types in classes_traversable_test.cpp.)
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Traversable.hpp"
#include "qxbase/Types.hpp"
#include "support/Draws.hpp"
#include "support/Failures.hpp"
#include "support/Property.hpp"
#include "support/TestTypes.hpp"

using base::Const;
using base::Hole;
using base::Identity;
using base::Lazy;
using base::List;
using base::NonEmpty;

namespace {

using testsupport::contractText;

using IntList = List<int>;

// ---- Functor -------------------------------------------------------------------------------

TEST(Functor, MapsEveryInstance) {
  // One function serves the whole table, so what differs between the cases is where a container
  // keeps its elements: every element of a sequence, none of an empty optional.
  auto inc = [](int x) { return x + 1; };
  EXPECT_EQ(base::fmap(inc, std::optional<int>(1)), std::optional<int>(2));
  EXPECT_EQ(base::fmap(inc, std::optional<int>()), std::nullopt);
  EXPECT_EQ(base::fmap(inc, std::vector<int>{1, 2}), (std::vector<int>{2, 3}));
  EXPECT_EQ(base::fmap(inc, IntList{1, 2}), (IntList{2, 3}));
  EXPECT_EQ(base::fmap(inc, NonEmpty<int>(1, {2})), NonEmpty<int>(2, {3}));
  // A pair has its second part as the element, so the string in the first part comes through as it
  // was: ("e", 1) gives ("e", 2).
  EXPECT_EQ(base::fmap(inc, std::pair<std::string, int>("e", 1)),
            (std::pair<std::string, int>("e", 2)));
  EXPECT_EQ(base::fmap(inc, Identity<int>{1}), Identity<int>{2});
  // This Const holds a string and no int, so there is nothing for inc to be applied to; the text
  // must come back unchanged, and only the type could differ.
  EXPECT_EQ((base::fmap(inc, Const<std::string, int>{"c"})), (Const<std::string, int>{"c"}));
  auto str = [](int x) { return std::to_string(x); };
  // The function returns another type than it takes, so the result has to be a vector of strings,
  // not of ints.
  EXPECT_EQ(base::fmap(str, std::vector<int>{7}), std::vector<std::string>{"7"});
}

TEST(Functor, AsReplacesEveryElement) {
  // The number and order of elements are kept and only their values and type change: two strings
  // become two zeros, and an absent optional would have nothing to replace.
  EXPECT_EQ(base::as(0, std::vector<std::string>{"a", "b"}), (std::vector<int>{0, 0}));
  EXPECT_EQ(base::as(std::string("z"), std::optional<int>(1)), std::optional<std::string>("z"));
  EXPECT_EQ(base::as(9, std::pair<char, int>('c', 1)), (std::pair<char, int>('c', 9)));
  EXPECT_EQ(base::as('q', NonEmpty<int>(1, {2, 3})), NonEmpty<char>('q', {'q', 'q'}));
  // The list form reads no element of its argument.
  IntList failing =
      IntList::cons(Lazy<int>::defer([]() -> int { throw std::runtime_error("x"); }), IntList{});
  // The one element throws when it is forced. Comparing the result with {5} reads the new value,
  // so the test passes only if the old element is dropped without being evaluated.
  EXPECT_EQ(base::as(5, failing), IntList{5});
  // The argument never ends, so the replacement must be made as the result is read; take(2) then
  // asks for just two cells.
  EXPECT_EQ(base::as(5, IntList::repeat(1)).take(2), (IntList{5, 5}));
}

// The laws themselves are checked in laws_test.cpp.
QX_PROPERTY(Functor, ListAndVectorAgree) {
  // The vector form is the yardstick: the list is built from the same numbers, mapped, and read
  // back whole by toVector, so a lost, repeated or reordered element shows as a difference.
  const auto v = testsupport::anyIntVector();
  auto f = [](int x) { return x / 2; };
  RC_ASSERT(base::fmap(f, IntList::fromVector(v)).toVector() == base::fmap(f, v));
}

// ---- Applicative, Monad, Alternative -------------------------------------------------------

TEST(Applicative, PureNamesTheContainerWithHole) {
  // Hole stands where the element type goes, and the argument fills it in: 3 makes the result an
  // optional<int>, and a string makes it a vector of strings.
  EXPECT_EQ(base::pure<std::optional<Hole>>(3), std::optional<int>(3));
  EXPECT_EQ(base::pure<std::vector<Hole>>(std::string("s")), std::vector<std::string>{"s"});
  EXPECT_EQ(base::pure<List<Hole>>(4), IntList{4});
  EXPECT_EQ(base::pure<NonEmpty<Hole>>(5), NonEmpty<int>(5));
  EXPECT_EQ(base::pure<Identity<Hole>>(6), Identity<int>{6});
  // The first part has no source in pure, so it is the empty string, which changes nothing when it
  // is later joined to another. The Const case keeps only that empty string and drops the 8.
  EXPECT_EQ((base::pure<std::pair<std::string, Hole>>(7)), (std::pair<std::string, int>("", 7)));
  EXPECT_EQ((base::pure<Const<std::string, Hole>>(8)), (Const<std::string, int>{""}));
  EXPECT_EQ(base::return_<std::optional<Hole>>(9), std::optional<int>(9));
}

TEST(Applicative, CombinesEveryPairingInOrder) {
  // The functions vary slowest: the first is applied to both numbers (11, 21) before the second is
  // (20, 40). Going through the numbers first would give 11, 20, 21, 40.
  std::vector<std::function<int(int)>> fs{[](int x) { return x + 1; }, [](int x) { return x * 2; }};
  EXPECT_EQ(base::ap(fs, std::vector<int>{10, 20}), (std::vector<int>{11, 21, 20, 40}));
  List<std::function<int(int)>> lfs = List<std::function<int(int)>>::fromVector(fs);
  EXPECT_EQ(base::ap(lfs, IntList{10, 20}), (IntList{11, 21, 20, 40}));
  // Tens come from the first argument and units from the second, so the digits show the pairing
  // order: 1 meets 3 and 4 before 2 does.
  EXPECT_EQ(base::liftA2([](int a, int b) { return a * 10 + b; }, NonEmpty<int>(1, {2}),
                         NonEmpty<int>(3, {4})),
            NonEmpty<int>(13, {14, 23, 24}));
  // The second argument is repeated whole, once per element of the first, while apLeft below
  // repeats each element of the first once per element of the second.
  EXPECT_EQ(base::apRight(IntList{1, 2}, List<char>{'a', 'b'}), (List<char>{'a', 'b', 'a', 'b'}));
  EXPECT_EQ(base::apLeft(IntList{1, 2}, List<char>{'a', 'b', 'c'}), (IntList{1, 1, 1, 2, 2, 2}));
  // The two lengths differ, so exchanging them would show: three numbers and two letters must give
  // the pair of letters three times.
  EXPECT_EQ(base::apRight(std::vector<int>{1, 2, 3}, std::vector<char>{'a', 'b'}),
            (std::vector<char>{'a', 'b', 'a', 'b', 'a', 'b'}));
  EXPECT_EQ(base::apLeft(std::vector<int>{1, 2}, std::vector<char>{'a', 'b', 'c'}),
            (std::vector<int>{1, 1, 1, 2, 2, 2}));
  // An empty argument on either side leaves no pairing, even though one of the two contributes
  // only its length to the result.
  EXPECT_TRUE(base::apRight(IntList{}, List<char>{'a'}).null());
  EXPECT_TRUE(base::apLeft(IntList{1}, List<char>{}).null());
  EXPECT_EQ(base::apRight(std::optional<int>(1), std::optional<char>('a')),
            std::optional<char>('a'));
  EXPECT_EQ(base::apLeft(std::optional<int>(1), std::optional<char>()), std::nullopt);
  EXPECT_EQ(base::liftA2(std::plus<>(), std::optional<int>(1), std::optional<int>()), std::nullopt);
}

TEST(Applicative, ListCombinationReadsOnlyWhatItNeeds) {
  IntList failing =
      IntList::cons(Lazy<int>::defer([]() -> int { throw std::runtime_error("x"); }), IntList{});
  // *> never reads the first argument's elements.
  EXPECT_EQ(base::apRight(failing, List<char>{'a', 'b'}), (List<char>{'a', 'b'}));
  // <* keeps them as stored, unread, until its result's elements are read.
  auto kept = base::apLeft(failing, List<char>{'a', 'b'});
  // Counting walks the cells without forcing what they hold, so the failing element is still
  // harmless here; reading the head below is what evaluates it and lets the exception out.
  EXPECT_EQ(kept.length(), 2u);
  EXPECT_THROW((void)kept.head(), std::runtime_error);
  // The second list has no end, so a form that first collected every pairing would not return.
  // With 100 on the left and 1 repeated on the right, each of the three elements taken is 101.
  auto endless = base::liftA2([](int a, int b) { return a + b; }, IntList{100}, IntList::repeat(1));
  EXPECT_EQ(endless.take(3), (IntList{101, 101, 101}));
}

TEST(Applicative, PairsAndConstCombineTheirFirstPartsLeftFirst) {
  using W = std::pair<std::string, int>;
  // Texts are joined in argument order while the numbers go through the function: "a" and "b" make
  // "ab", 1 and 2 make 3.
  EXPECT_EQ(base::liftA2(std::plus<>(), W("a", 1), W("b", 2)), W("ab", 3));
  EXPECT_EQ(base::apRight(W("a", 1), std::pair<std::string, char>("b", 'c')),
            (std::pair<std::string, char>("ab", 'c')));
  // The text depends on the number received, which shows that the step sees the first pair's
  // value: 1 yields ("1", 2), and joining "a" in front gives ("a1", 2).
  auto step = [](int x) { return W(std::to_string(x), x + 1); };
  EXPECT_EQ(base::bind(W("a", 1), step), W("a1", 2));
  // Sequencing drops the first number, 1, but not the first text.
  EXPECT_EQ(base::then(W("a", 1), W("b", 2)), W("ab", 2));
  using C = Const<std::string, int>;
  // Neither Const has an int to add, so the function plays no part and the result is just the
  // joined text.
  EXPECT_EQ((base::liftA2(std::plus<>(), C{"x"}, C{"y"})), C{"xy"});
}

TEST(Monad, BindAndThen) {
  auto twice = [](int x) { return IntList{x, 10 * x}; };
  EXPECT_EQ(base::bind(IntList{1, 2}, twice), (IntList{1, 10, 2, 20}));
  // The vector constructor with two numbers makes x copies of x, so the pieces differ in length: 1
  // gives {1} and 2 gives {2, 2}, joined in order.
  EXPECT_EQ(base::bind(std::vector<int>{1, 2}, [](int x) { return std::vector<int>(x, x); }),
            (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(base::bind(NonEmpty<int>(1, {2}), [](int x) { return NonEmpty<int>(x, {-x}); }),
            NonEmpty<int>(1, {-1, 2, -2}));
  // Covers the ways an optional chain can go: 8 is halved to 4, the odd 3 makes the step itself
  // return nothing, and an absent start leaves no number to pass on.
  auto half = [](int x) { return x % 2 == 0 ? std::optional<int>(x / 2) : std::nullopt; };
  EXPECT_EQ(base::bind(std::optional<int>(8), half), std::optional<int>(4));
  EXPECT_EQ(base::bind(std::optional<int>(3), half), std::nullopt);
  EXPECT_EQ(base::bind(std::optional<int>(), half), std::nullopt);
  EXPECT_EQ(base::bind(Identity<int>{2}, [](int x) { return Identity<int>{x + 1}; }),
            Identity<int>{3});
  EXPECT_EQ(base::then(IntList{1, 2, 3}, List<char>{'a'}), (List<char>{'a', 'a', 'a'}));
  EXPECT_TRUE(base::then(IntList{}, List<char>{'a'}).null());
  EXPECT_EQ(base::then(std::optional<int>(1), std::optional<char>('x')), std::optional<char>('x'));
  // The list bind makes each piece only when it is read.
  int calls = 0;
  // The lambda counts its calls through a reference, so calls must outlive the lazy list. Every
  // piece holds one element, so reading three elements needs three pieces; a count of 4 would mean
  // that the bind ran ahead.
  auto counted = base::bind(IntList::repeat(1), [&](int x) { return ++calls, IntList{x}; });
  EXPECT_EQ(counted.take(3).length(), 3u);
  EXPECT_EQ(calls, 3);
}

TEST(Monad, LawsOnAFewCases) {
  // Both steps change the length, which makes regrouping visible. For {1, 2, 3}, k gives {1, 2, 2,
  // 3, 3, 4}, and h drops those above 2 and leaves {10, 20, 20}; binding k and h together per
  // element must give the same.
  auto k = [](int x) { return IntList{x, x + 1}; };
  auto h = [](int x) { return x > 2 ? IntList{} : IntList{x * 10}; };
  for (int a : {0, 1, 5}) EXPECT_EQ(base::bind(base::return_<List<Hole>>(a), k), k(a));
  for (const IntList& m : {IntList{}, IntList{1}, IntList{1, 2, 3}}) {
    EXPECT_EQ(base::bind(m, [](int x) { return base::return_<List<Hole>>(x); }), m);
    EXPECT_EQ(base::bind(base::bind(m, k), h),
              base::bind(m, [&](int x) { return base::bind(k(x), h); }));
  }
  // The starting values cover an absent input, two successful steps (1 to 2 to 3) and a first step
  // that fails (3), after which the second has nothing to work on.
  auto ko = [](int x) { return x < 3 ? std::optional<int>(x + 1) : std::nullopt; };
  for (std::optional<int> m :
       {std::optional<int>(), std::optional<int>(1), std::optional<int>(3)}) {
    EXPECT_EQ(base::bind(m, [](int x) { return base::return_<std::optional<Hole>>(x); }), m);
    EXPECT_EQ(base::bind(base::bind(m, ko), ko),
              base::bind(m, [&](int x) { return base::bind(ko(x), ko); }));
  }
}

TEST(Applicative, LawsOnAFewCases) {
  auto id = [](int x) { return x; };
  auto f = [](int x) { return x * 3 + 1; };
  for (const std::vector<int>& v : {std::vector<int>{}, std::vector<int>{1, 2}}) {
    // The lambda is wrapped in std::function so that the container of functions has an element
    // type that can be written out; the empty vector checks that no element is made up.
    EXPECT_EQ(base::ap(base::pure<std::vector<Hole>>(std::function<int(int)>(id)), v), v);
  }
  for (const IntList& v : {IntList{}, IntList{4, 5}}) {
    EXPECT_EQ(base::ap(base::pure<List<Hole>>(std::function<int(int)>(id)), v), v);
  }
  // Applying a wrapped function to a wrapped value must equal wrapping the plain result: f(2) is 2
  // * 3 + 1 = 7 on both sides.
  EXPECT_EQ(base::ap(base::pure<std::optional<Hole>>(std::function<int(int)>(f)),
                     base::pure<std::optional<Hole>>(2)),
            base::pure<std::optional<Hole>>(f(2)));
  // Interchange: u <*> pure y == pure ($ y) <*> u.
  std::vector<std::function<int(int)>> u{f, id};
  // This is the "($ y)" of the law with y = 2: a function that takes a function and applies it to
  // 2. With u holding f and id, both sides give {7, 2}.
  auto applyTo2 = std::function<int(std::function<int(int)>)>(
      [](const std::function<int(int)>& g) { return g(2); });
  EXPECT_EQ(base::ap(u, base::pure<std::vector<Hole>>(2)),
            base::ap(base::pure<std::vector<Hole>>(applyTo2), u));
}

TEST(Alternative, ChoiceAndEmpty) {
  // Optionals choose the first one present, while vectors and lists keep both sides and join them.
  EXPECT_EQ(base::alt(std::optional<int>(), std::optional<int>(2)), std::optional<int>(2));
  EXPECT_EQ(base::alt(std::optional<int>(1), std::optional<int>(2)), std::optional<int>(1));
  EXPECT_EQ(base::alt(std::vector<int>{1}, std::vector<int>{2}), (std::vector<int>{1, 2}));
  EXPECT_EQ(base::alt(IntList{1}, IntList{2}), (IntList{1, 2}));
  EXPECT_EQ(base::empty<std::optional<int>>(), std::nullopt);
  EXPECT_TRUE(base::empty<IntList>().null());
  EXPECT_TRUE(base::empty<std::vector<int>>().empty());
}

TEST(Alternative, SomeAndManyEndOnlyForAnEmptyArgument) {
  EXPECT_EQ(base::some(std::optional<int>()), std::nullopt);
  // Zero repetitions always succeed, so many of an absent value is a present, empty list, whereas
  // some needs at least one and is absent. Lists and vectors follow suit with one empty list
  // inside.
  EXPECT_EQ(base::many(std::optional<int>()), std::optional<IntList>(IntList{}));
  EXPECT_TRUE(base::some(IntList{}).null());
  EXPECT_EQ(base::many(IntList{}), List<IntList>{IntList{}});
  EXPECT_TRUE(base::some(std::vector<int>{}).empty());
  EXPECT_EQ(base::many(std::vector<int>{}), std::vector<IntList>{IntList{}});
  // A present value could be repeated without end, so the call must fail with this text instead of
  // running on.
  EXPECT_EQ(contractText([] { (void)base::some(std::optional<int>(1)); }),
            "some: no finite result for a non-empty argument");
  EXPECT_EQ(contractText([] { (void)base::many(IntList{1}); }),
            "many: no finite result for a non-empty argument");
}

}  // namespace
