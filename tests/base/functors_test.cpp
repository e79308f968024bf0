/*
 * Checks with fixed examples the wrappers that nest one container in another, pair two, or hold
 * one of two, along with the one-value wrappers and the empty Proxy. Each test builds small values
 * and sends them through one group of free functions: comparing, hashing, forcing, mapping,
 * folding, traversing, showing or reading. Where laziness or order matters, the test observes it
 * through a local counter or a text log, so no state passes from one test to another. The showing
 * and reading tests use the same notation, including its rules for parentheses.
 */
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/FunctorTypes.hpp"
#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Seq.hpp"
#include "support/Laws.hpp"
#include "support/TestTypes.hpp"

namespace {

using namespace functorstest;  // NOLINT(google-build-using-namespace)

using testsupport::showAt;

TEST(Functors, ConstructionAndAccess) {
  static_assert(
      std::is_same_v<decltype(base::Pair(std::vector<int>{1}, std::optional<int>(1))), PVO>);
  static_assert(std::is_same_v<CVO::Inner, std::vector<std::optional<int>>>);
  static_assert(!std::is_default_constructible_v<base::Void>);
  // No Void can be default-constructed, so declval supplies one inside decltype, where nothing is
  // evaluated.
  static_assert(
      std::is_same_v<decltype(base::absurd<int>(std::declval<const base::Void&>())), int>);
  static_assert(std::is_same_v<decltype(base::MkSolo(3)), S3>);
  // Only the element type changes; both container parameters stay as they were.
  static_assert(std::is_same_v<base::Rebind<CVO, bool>, base::Compose<Vec, Opt, bool>>);

  const T3 t{4};
  EXPECT_EQ(t.unTagged(), 4);
  // Only the tag in the type changes; the value 4 is carried over.
  const base::Tagged<OtherTag, int> r = t.retag<OtherTag>();
  EXPECT_EQ(r.value, 4);
  // InL carries just the left container; the right one is fixed by the conversion to SOV.
  const SOV inl = base::InL(std::optional<int>(1));
  const SOV inr = base::InR(std::vector<int>{2});
  EXPECT_TRUE(inl.isInL());
  EXPECT_EQ(*inl.inL(), std::optional<int>(1));
  // Asking for the side that is not held gives a null pointer, so callers have to test the side or
  // the pointer before dereferencing.
  EXPECT_EQ(inl.inR(), nullptr);
  EXPECT_TRUE(inr.isInR());
  EXPECT_EQ(*inr.inR(), std::vector<int>{2});
  // Both sides have the same container type here, so the side has to come from the InR wrapper and
  // cannot be deduced from the value.
  const SOO same = base::InR(std::optional<int>(5));
  EXPECT_TRUE(same.isInR());
  EXPECT_EQ(base::Pair(std::vector<int>{1}, std::optional<int>()).first, std::vector<int>{1});
}

TEST(Functors, EqualityAndOrdering) {
  EXPECT_EQ(P3{}, P3{});
  EXPECT_EQ(P3{} <=> P3{}, std::strong_ordering::equal);
  EXPECT_LT(T3{1}, T3{2});
  EXPECT_LT(S3{-1}, S3{0});
  // The comparison falls through to the vectors and then to the optionals, where an empty optional
  // sorts before any value.
  EXPECT_LT(CVO{{std::nullopt}}, CVO{{1}});
  // Products compare their first parts, then their second parts.
  EXPECT_LT((PVO{{1}, 9}), (PVO{{2}, 0}));
  // The first parts are equal, so the second parts decide: nothing sorts before 0.
  EXPECT_LT((PVO{{1}, std::nullopt}), (PVO{{1}, 0}));
  EXPECT_EQ((PVO{{1}, 2}), (PVO{{1}, 2}));
  // Every InL before every InR, even with the same container on both sides.
  EXPECT_LT(SOO(base::InL(std::optional<int>(9))), SOO(base::InR(std::optional<int>(1))));
  EXPECT_NE(SOO(base::InL(std::optional<int>(1))), SOO(base::InR(std::optional<int>(1))));
  EXPECT_LT(SOO(base::InL(std::optional<int>(1))), SOO(base::InL(std::optional<int>(2))));
}

TEST(Functors, Hashing) {
  const std::int64_t s = 12345;
  // Proxy holds nothing, yet it still mixes a zero word into the salt instead of returning the
  // salt unchanged, just as unit does.
  EXPECT_EQ(base::hashWithSalt(s, P3{}), base::mixWord(s, 0));
  EXPECT_EQ(base::hashWithSalt(s, P3{}), base::hashWithSalt(s, base::unit));
  EXPECT_EQ(base::hashWithSalt(s, T3{7}), base::hashWithSalt(s, 7));
  EXPECT_EQ(base::hashWithSalt(s, S3{7}), base::hashWithSalt(s, 7));
  const CVO c{{1, std::nullopt}};
  EXPECT_EQ(base::hashWithSalt(s, c), base::hashWithSalt(s, c.value));
  const PVO p{{1, 2}, 3};
  // The hash of the first part becomes the salt for the second, so the order of the parts counts.
  EXPECT_EQ(base::hashWithSalt(s, p), base::hashWithSalt(base::hashWithSalt(s, p.first), p.second));
  const std::optional<int> one(1);
  // A sum mixes in its side number, 0 for InL and 1 for InR, before its contents. Without that
  // step the same optional would hash alike on both sides, although the two sums compare unequal.
  EXPECT_EQ(base::hashWithSalt(s, SOO(base::InL(one))),
            base::hashWithSalt(base::mixWord(s, 0), one));
  EXPECT_EQ(base::hashWithSalt(s, SOO(base::InR(one))),
            base::hashWithSalt(base::mixWord(s, 1), one));
  EXPECT_NE(base::hash(SOO(base::InL(one))), base::hash(SOO(base::InR(one))));
  EXPECT_EQ(base::hash(T3{7}), base::hashWithSalt(base::defaultSalt, 7));
}

TEST(Functors, DeepEvaluationForcesEveryHeldValue) {
  int runs = 0;
  // The comma expression counts the run and then yields v, so runs grows only when a deferred
  // value is forced.
  auto deferred = [&runs](int v) { return base::defer([&runs, v] { return ++runs, v; }); };
  using L = base::Lazy<int>;
  base::rnf(base::Tagged<MyTag, L>{deferred(1)});
  base::rnf(base::Solo<L>{deferred(2)});
  base::rnf(base::Compose<Vec, Opt, L>{{std::optional<L>(deferred(3)), std::nullopt}});
  base::rnf(base::Product<Vec, Opt, L>{{deferred(4), deferred(5)}, std::optional<L>(deferred(6))});
  base::rnf(base::Sum<Opt, Vec, L>(base::InR(std::vector<L>{deferred(7)})));
  base::rnf(base::Proxy<L>{});
  // The wrappers above add 1 + 1 + 1 + 3 + 1 + 0 runs; the empty optional and the Proxy have
  // nothing to force.
  EXPECT_EQ(runs, 7);
}

TEST(Functors, Mapping) {
  auto plus1 = [](int x) { return x + 1; };
  auto str = [](int x) { return std::to_string(x); };
  // Proxy has no value to convert, but its element type still follows the function's result.
  static_assert(std::is_same_v<decltype(base::fmap(str, P3{})), base::Proxy<std::string>>);
  EXPECT_EQ(base::fmap(str, T3{3}).value, "3");
  static_assert(std::is_same_v<decltype(base::fmap(str, T3{3})), base::Tagged<MyTag, std::string>>);
  EXPECT_EQ(base::fmap(plus1, S3{3}), S3{4});
  EXPECT_EQ(base::fmap(plus1, CVO{{1, std::nullopt, 3}}), (CVO{{2, std::nullopt, 4}}));
  EXPECT_EQ(base::fmap(plus1, PVO{{1, 2}, 3}), (PVO{{2, 3}, 4}));
  EXPECT_EQ(base::fmap(plus1, SOV(base::InR(std::vector<int>{1, 2}))),
            SOV(base::InR(std::vector<int>{2, 3})));
  EXPECT_EQ(base::fmap(plus1, SOV(base::InL(std::optional<int>(1)))),
            SOV(base::InL(std::optional<int>(2))));
  // Each element is replaced but the shape stays: two elements give two copies, and the empty
  // second part stays empty.
  EXPECT_EQ(base::as(std::string("x"), PVO{{1, 2}, std::nullopt}).first,
            (std::vector<std::string>{"x", "x"}));
}

// fmapLazy forces the deferred container only where the result needs it: never for Proxy or
// a Const of an empty type, when the result is read for List, at once for the others.
TEST(Functors, MappingADeferredContainer) {
  int made = 0;
  // The container is copied into the deferred computation, and made counts how often that
  // computation runs.
  auto deferred = [&made](auto container) {
    return base::Lazy<decltype(container)>::defer([&made, container] {
      ++made;
      return container;
    });
  };
  auto plus1 = [](int x) { return x + 1; };
  struct Case {
    const char* container;
    int madeByTheCall, madeOnRead;
  };
  std::vector<Case> seen;
  auto check = [&](const char* name, auto x, auto read) {
    made = 0;
    const auto r = base::fmapLazy(plus1, deferred(x));
    // The count is taken before any read, which separates work done by fmapLazy itself from work
    // done on demand.
    const int byCall = made;
    // Reading twice shows that the container is made once and then kept: the List case still ends
    // at 1.
    read(r);
    read(r);
    seen.push_back({name, byCall, made});
  };
  check("Proxy", P3{}, [](const base::Proxy<int>&) {});
  check("Const Unit", base::Const<base::Unit, int>{}, [](const auto& c) { (void)c.getConst(); });
  // A Const has no elements to map, so 7 comes back unchanged, but the container must be made to
  // fetch it.
  check("Const int", base::Const<int, int>{7}, [](const auto& c) { EXPECT_EQ(c.getConst(), 7); });
  check("List", base::List<int>{1, 2}, [](const base::List<int>& xs) {
    EXPECT_EQ(xs.toVector(), (std::vector<int>{2, 3}));
  });
  check("Identity", base::Identity<int>{1}, [](const auto& x) { EXPECT_EQ(x.runIdentity(), 2); });
  check("optional", std::optional<int>(1), [](const auto& x) { EXPECT_EQ(x, 2); });
  // Each row holds the name, the count right after the call and the count after both reads. List
  // is the one case where the two counts differ.
  const std::vector<std::tuple<std::string, int, int>> want = {
      {"Proxy", 0, 0}, {"Const Unit", 0, 0}, {"Const int", 1, 1},
      {"List", 0, 1},  {"Identity", 1, 1},   {"optional", 1, 1}};
  // The loop indexes both vectors by the same i, so a size mismatch has to stop the test here.
  ASSERT_EQ(seen.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    // The name is turned into a std::string so that the characters are compared and not the
    // pointers.
    EXPECT_EQ(std::tuple(std::string(seen[i].container), seen[i].madeByTheCall, seen[i].madeOnRead),
              want[i]);
  }
}

TEST(Functors, MappingALazyOuterContainerKeepsTheFunction) {
  using CL = base::Compose<base::List<Hole>, Opt, int>;
  CL c{base::List<std::optional<int>>{1, std::nullopt, 3}};
  auto mapped = [&] {
    int offset = 100;  // the function object dies with this scope
    // The outer list is lazy, so its elements may be mapped after this scope has ended. The result
    // therefore has to own a copy of the function; a reference to it would dangle by the time
    // toVector runs.
    return base::fmap([offset](int x) { return x + offset; }, c);
  }();
  EXPECT_EQ(mapped.value.toVector(), (std::vector<std::optional<int>>{101, std::nullopt, 103}));
}

TEST(Functors, Folding) {
  EXPECT_TRUE(base::null(P3{}));
  EXPECT_EQ(base::length(P3{}), 0u);
  // With no elements the step function is not called and the start value 7 comes back.
  EXPECT_EQ(base::foldr([](int, const base::Lazy<int>&) { return 1; }, 7, P3{}), 7);
  EXPECT_EQ(base::toList(T3{5}).toVector(), std::vector<int>{5});
  EXPECT_EQ(base::length(S3{5}), 1u);
  EXPECT_EQ(base::sum(S3{5}), 5);
  const CVV c{{{1, 2}, {}, {3}}};
  EXPECT_EQ(base::toList(c).toVector(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(base::length(c), 3u);
  EXPECT_FALSE(base::null(c));
  // The outer vector has two entries, but both are empty, so null has to look for elements inside
  // and not just at the outer size.
  EXPECT_TRUE(base::null(CVV{{{}, {}}}));
  // Appending makes the visiting order visible, which a sum would hide.
  auto snoc = [](std::vector<int> acc, int x) {
    acc.push_back(x);
    return acc;
  };
  EXPECT_EQ(base::foldl_(snoc, std::vector<int>{}, c), (std::vector<int>{1, 2, 3}));
  const PVO p{{1, 2}, 3};
  EXPECT_EQ(base::toList(p).toVector(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(base::foldl_(snoc, std::vector<int>{}, p), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(base::length(p), 3u);
  EXPECT_TRUE(base::null(PVO{{}, std::nullopt}));
  EXPECT_EQ(base::maximum(p), 3);
  const SOV s = base::InR(std::vector<int>{4, 5});
  EXPECT_EQ(base::toList(s).toVector(), (std::vector<int>{4, 5}));
  EXPECT_EQ(base::sum(s), 9);
  EXPECT_TRUE(base::null(SOV(base::InL(std::optional<int>()))));
  // The fold nests to the right: 4 - (5 - 0) = -1. Nesting to the left would give (0 - 4) - 5 =
  // -9.
  EXPECT_EQ(base::foldr([](int x, const base::Lazy<int>& rest) { return x - rest.force(); }, 0, s),
            4 - 5);
}

// The length of a Compose or a Product adds its parts' lengths: parts long enough that the
// total exceeds SIZE_MAX (sequences of INT64_MAX elements, shared halves) are refused, and a
// total of SIZE_MAX - 1 is still counted.
TEST(Functors, LengthsBeyondSizeMaxAreRefused) {
  using Seq = base::Seq<int>;
  using Sq = base::Seq<Hole>;
  // Repeating a singleton this often is feasible only because the sequence shares its halves
  // instead of storing each element.
  const Seq longest = base::stimes(INT64_MAX, Seq::singleton(1));
  const auto most = static_cast<std::size_t>(INT64_MAX);
  const base::Compose<Vec, Sq, int> two{{longest, longest}};
  // Twice 2^63 - 1 is 2^64 - 2, which still fits a 64-bit size_t.
  EXPECT_EQ(base::length(two), 2 * most);
  const base::Product<Sq, Sq, int> pair{longest, longest};
  EXPECT_EQ(base::length(pair), 2 * most);
  // Each length is wrapped in a function so that it is computed inside the try block below, not
  // while this table is built.
  const std::vector<std::pair<const char*, std::function<std::size_t()>>> cases{
      {"compose of three",
       [&] {
         return base::length(base::Compose<Vec, Sq, int>{{longest, longest, longest}});
       }},
      {"compose of two and one",
       [&] {
         // Two more elements bring the total to 2^64, one past the largest 64-bit value, so this
         // is the smallest total that must be refused. Unchecked addition would wrap to 0.
         return base::length(base::Compose<Vec, Sq, int>{{longest, longest, Seq{1, 2}}});
       }},
      {"product of a pair and one",
       [&] {
         return base::length(base::Pair(pair, Seq{1, 2}));
       }},
      {"product of one and a pair",
       [&] {
         // The large part now comes second, so the check has to hold whichever part is added last.
         return base::length(base::Pair(Seq{1, 2}, pair));
       }},
  };
  for (const auto& [name, act] : cases) {
    try {
      const std::size_t n = act();
      // Reaching this line means that no exception was thrown; n shows the count that was returned
      // instead.
      ADD_FAILURE() << name << ": counted " << n;
    } catch (const std::length_error& e) {
      EXPECT_STREQ(e.what(), "base::length: count too large") << name;
    }
  }
}

TEST(Functors, LazyFoldsStopEarlyOverUnboundedParts) {
  // The step ignores its lazy rest, so a fold that forces the rest only on request ends after one
  // element.
  auto first = [](int x, const base::Lazy<int>&) { return x; };
  // An endless outer list of inner vectors.
  using CLV = base::Compose<base::List<Hole>, Vec, int>;
  const CLV endless{base::List<std::vector<int>>::repeat(std::vector<int>{7, 8})};
  EXPECT_EQ(base::foldr(first, 0, endless), 7);
  EXPECT_FALSE(base::null(endless));
  // The first five elements cross the border between inner vectors twice, so the outer list is
  // read only as far as needed.
  EXPECT_EQ(base::toList(endless).take(5).toVector(), (std::vector<int>{7, 8, 7, 8, 7}));
  // A product whose second part is endless.
  using PVL = base::Product<Vec, base::List<Hole>, int>;
  const PVL p{{1}, base::List<int>::repeat(2)};
  EXPECT_EQ(base::foldr(first, 0, p), 1);
  EXPECT_FALSE(base::null(p));
  // The finite first part is used up after 1, and the endless second part supplies the rest.
  EXPECT_EQ(base::toList(p).take(3).toVector(), (std::vector<int>{1, 2, 2}));
}

TEST(Functors, TraversalRunsEffectsInElementOrder) {
  // As the results show, logged writes each element in angle brackets and multiplies it by ten, so
  // the text records the order of effects and the second half the rebuilt container.
  const auto t = base::traverse(logged, T3{1});
  EXPECT_EQ(t.first, "<1>");
  EXPECT_EQ(t.second, (base::Tagged<MyTag, int>{10}));
  EXPECT_EQ(base::traverse(logged, S3{2}), (std::pair<std::string, S3>("<2>", S3{20})));
  const auto pr = base::traverse(logged, P3{});
  EXPECT_EQ(pr.first, "");
  // The empty inner vector adds nothing to the log but keeps its place in the result.
  const auto c = base::traverse(logged, CVV{{{1, 2}, {}, {3}}});
  EXPECT_EQ(c.first, "<1><2><3>");
  EXPECT_EQ(c.second, (CVV{{{10, 20}, {}, {30}}}));
  const auto p = base::traverse(logged, PVO{{1, 2}, 3});
  EXPECT_EQ(p.first, "<1><2><3>");
  EXPECT_EQ(p.second, (PVO{{10, 20}, 30}));
  const auto s = base::traverse(logged, SOV(base::InR(std::vector<int>{4, 5})));
  EXPECT_EQ(s.first, "<4><5>");
  EXPECT_EQ(s.second, SOV(base::InR(std::vector<int>{40, 50})));
  // With failure: one failing element fails the whole.
  auto nonNeg = [](int x) { return x < 0 ? std::optional<int>() : std::optional<int>(x); };
  // The inner nullopt is an element slot without a value, not a failure: nonNeg is never called on
  // it, and the traversal succeeds with the slot still empty.
  EXPECT_EQ(base::traverse(nonNeg, CVO{{1, std::nullopt}}),
            std::optional<CVO>(CVO{{1, std::nullopt}}));
  EXPECT_EQ(base::traverse(nonNeg, CVV{{{1}, {-1}}}), std::nullopt);
  EXPECT_EQ(base::traverse(nonNeg, PVO{{1}, -2}), std::nullopt);
  // sequenceA swaps the layers, so a tagged optional becomes an optional tagged value.
  EXPECT_EQ(base::sequenceA(base::Tagged<MyTag, std::optional<int>>{std::optional<int>(3)}),
            std::optional<T3>(T3{3}));
}

TEST(Functors, TextForms) {
  struct Row {
    std::string got, want;
  };
  // At precedence 11, the level of a constructor argument, an application gets parentheses; Proxy
  // has no argument and stays bare. A negative number is parenthesised as an argument even when
  // the outer level is 0.
  const std::vector<Row> rows = {
      {base::show(P3{}), "Proxy"},
      {showAt(11, P3{}), "Proxy"},
      {base::show(T3{3}), "Tagged 3"},
      {showAt(11, T3{3}), "(Tagged 3)"},
      {base::show(T3{-3}), "Tagged (-3)"},
      {base::show(base::Compose<Opt, Vec, int>{std::vector<int>{1}}), "Compose (Just [1])"},
      {showAt(11, COV{std::nullopt}), "(Compose Nothing)"},
      {base::show(PVO{{1}, 1}), "Pair [1] (Just 1)"},
      {showAt(11, PVO{{}, std::nullopt}), "(Pair [] Nothing)"},
      {base::show(SOV(base::InL(std::optional<int>(1)))), "InL (Just 1)"},
      {base::show(SOV(base::InR(std::vector<int>{2}))), "InR [2]"},
      {showAt(11, SOV(base::InR(std::vector<int>{2}))), "(InR [2])"},
      {base::show(S3{3}), "MkSolo 3"},
      {base::show(base::Solo<S3>{S3{1}}), "MkSolo (MkSolo 1)"},
      {base::show(std::vector<T3>{T3{1}, T3{2}}), "[Tagged 1,Tagged 2]"},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want);
}

TEST(Functors, LiftedRenderingUsesTheElementRenderer) {
  // The mark # shows that this renderer was used for the element, since the ordinary one would
  // print the bare number.
  auto sp = [](int, int x, std::string& out) { out += "#" + std::to_string(x); };
  auto sl = [&](const auto& xs, std::string& out) {
    base::showListWith([&](int x, std::string& o) { sp(0, x, o); }, xs, out);
  };
  std::string out;
  base::liftShowsPrec(sp, sl, 0, CVO{{1, std::nullopt}}, out);
  EXPECT_EQ(out, "Compose [Just #1,Nothing]");
  // The renderers append to out, so it must be emptied between cases.
  out.clear();
  base::liftShowsPrec(sp, sl, 11, PVO{{2}, 3}, out);
  EXPECT_EQ(out, "(Pair [#2] (Just #3))");
  out.clear();
  base::liftShowsPrec(sp, sl, 0, T3{4}, out);
  EXPECT_EQ(out, "Tagged #4");
  out.clear();
  base::liftShowsPrec(sp, sl, 0, SOV(base::InL(std::optional<int>(5))), out);
  EXPECT_EQ(out, "InL (Just #5)");
}

TEST(Functors, Reading) {
  EXPECT_EQ(base::readMaybe<P3>(" ( (Proxy) ) "), P3{});
  EXPECT_EQ(base::readMaybe<T3>("Tagged 3"), T3{3});
  // Extra spaces and parentheses are accepted around the whole and around the argument, and the
  // negative number needs its own pair.
  EXPECT_EQ(base::readMaybe<T3>("( Tagged  ( -3 ) )"), T3{-3});
  EXPECT_EQ(base::readMaybe<S3>("MkSolo (7)"), S3{7});
  EXPECT_EQ(base::readMaybe<COV>("Compose (Just [1,2])"), (COV{std::vector<int>{1, 2}}));
  EXPECT_EQ(base::readMaybe<PVO>("Pair [1] Nothing"), (PVO{{1}, std::nullopt}));
  EXPECT_EQ(base::readMaybe<SOV>("InR [2]"), SOV(base::InR(std::vector<int>{2})));
  EXPECT_EQ(base::readMaybe<SOO>("InL (Just 2)"), SOO(base::InL(std::optional<int>(2))));
  // These fail in turn for a missing argument, leftover input, a negative number without
  // parentheses, a wrong letter case and an unclosed parenthesis.
  const std::vector<std::string> rejected = {"Tagged", "Tagged 3 4", "Tagged -3", "tagged 3",
                                             "Tagged (3"};
  for (const auto& s : rejected) EXPECT_EQ(base::readMaybe<T3>(s), std::nullopt) << s;
  EXPECT_EQ(base::readMaybe<PVO>("Pair [1]"), std::nullopt);
  // The left side of SOV is an optional, so a list after InL does not parse, though it would after
  // InR.
  EXPECT_EQ(base::readMaybe<SOV>("InL [2]"), std::nullopt);
  EXPECT_EQ(base::readMaybe<S3>("Solo 3"), std::nullopt);
  // An application reads at precedence 10 at most, unless parenthesised.
  EXPECT_TRUE(base::readsPrec<T3>(11, "Tagged 3").empty());
  EXPECT_EQ(base::readsPrec<T3>(11, "(Tagged 3)").size(), 1u);
  EXPECT_EQ(base::readsPrec<P3>(11, "Proxy").size(), 1u);
  EXPECT_EQ(base::readMaybe<base::Void>("Proxy"), std::nullopt);
  // An empty list reads even for an element type that has no readable value, because no element
  // has to be parsed.
  EXPECT_EQ(base::readMaybe<std::vector<base::Void>>("[]"), std::vector<base::Void>{});
}

TEST(Functors, LiftedReadingUsesTheElementReader) {
  // Elements written as "#n".
  auto rp = base::read::punc('#').then(base::readPrec<int>());
  // The list reader is built from rp, so elements inside brackets need the # as well.
  auto rl = base::read::list(rp);
  auto run = [](auto parser, std::string_view s) { return base::read::toReadS(parser, 0, s); };
  auto t = run(base::liftReadPrec<T3>(rp, rl), "Tagged #4");
  // The size is asserted first because the next line reads t[0].
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].first, T3{4});
  auto c = run(base::liftReadPrec<CVO>(rp, rl), "Compose [Just #1,Nothing]");
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].first, (CVO{{1, std::nullopt}}));
  auto p = run(base::liftReadPrec<PVO>(rp, rl), "Pair [#2] (Just #3)");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].first, (PVO{{2}, 3}));
  // The same text without # is refused, so the supplied reader replaces the ordinary int reader
  // instead of adding to it.
  EXPECT_TRUE(run(base::liftReadPrec<PVO>(rp, rl), "Pair [2] (Just 3)").empty());
}

}  // namespace
