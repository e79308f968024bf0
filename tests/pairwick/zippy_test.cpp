// Zippy: element-wise combining and applicative combination, text form, reading, ordering.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <optional>
#include <string>
#include <vector>

#include "Data/Zip.hpp"
#include "qxbase/Monoids.hpp"
#include "qxbase/Seq.hpp"
#include "qxbase/ShowReadList.hpp"
#include "pairwick/Generators.hpp"
#include "support/Property.hpp"

namespace {

using base::List;
using Data::Zip::Zippy;
using S = std::string;
using ZL = Zippy<List<S>>;
using ZO = Zippy<std::optional<S>>;
using Add = base::Additive<int>;

// Sequences have no constant form: combining and the unit-free applicative only.
static_assert(base::SemigroupType<Zippy<base::Seq<S>>> && base::ApplyType<Zippy<base::Seq<S>>>);
static_assert(!base::MonoidType<Zippy<base::Seq<S>>> &&
              !base::ApplicativeType<Zippy<base::Seq<S>>>);
static_assert(base::MonoidType<ZL> && base::ApplicativeType<ZL> && base::MonoidType<ZO>);
// No combining without an element semigroup.
static_assert(!base::SemigroupType<Zippy<List<int>>>);
// The wrapper adds no storage to the list it holds. A member that enlarged it would stop the build
// here.
static_assert(sizeof(Zippy<List<S>>) == sizeof(List<S>));

// zl and items convert to and from plain vectors, so that cases can be written and compared as
// vectors. items walks the whole list, so it must be given a finite one: on the endless identity
// it would not return.
ZL zl(std::vector<S> xs) { return ZL{List<S>::fromVector(xs)}; }
std::vector<S> items(const ZL& z) { return z.getZippy().toVector(); }

TEST(Zippy, CombiningIsPositionalAndStopsAtTheShorter) {
  const Zippy<List<Add>> a{List<Add>{Add{1}, Add{2}, Add{3}}};
  const Zippy<List<Add>> b{List<Add>{Add{10}, Add{20}}};
  // 1 + 10 = 11 and 2 + 20 = 22; the 3 has no partner and is dropped.
  EXPECT_EQ(base::sappend(a, b).getZippy(), (List<Add>{Add{11}, Add{22}}));

  struct Case {
    std::vector<S> x, y, both;
  };
  const Case cases[] = {
      {{"a", "b"}, {"x", "y", "z"}, {"ax", "by"}},
      {{"a", "b", "c"}, {"x"}, {"ax"}},
      {{}, {"x"}, {}},
      {{"p"}, {"q"}, {"pq"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(items(base::sappend(zl(c.x), zl(c.y))), c.both);
    // mappend must agree with sappend, so both are held to the same expected list.
    EXPECT_EQ(items(base::mappend(zl(c.x), zl(c.y))), c.both);
  }
}

TEST(Zippy, OptionalCombiningNeedsBothSides) {
  struct Case {
    std::optional<S> x, y, both;
  };
  const Case cases[] = {
      {"a", "b", "ab"},
      {"a", std::nullopt, std::nullopt},
      {std::nullopt, "b", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(base::sappend(ZO{c.x}, ZO{c.y}).getZippy(), c.both);
  // The identity is a present A identity, not the optional's own (absent) one.
  EXPECT_EQ(base::mempty<ZO>().getZippy(), std::optional<S>(""));
  // An absent identity would fail here: combining needs both sides, so the result would be absent
  // too. The present empty string gives "" + "q" = "q".
  EXPECT_EQ(base::mappend(base::mempty<ZO>(), ZO{"q"}).getZippy(), std::optional<S>("q"));
}

TEST(Zippy, ListIdentityIsEndlessAndMadeOnDemand) {
  // The list has no end, so take has to cut it before toVector reads it.
  const ZL e = base::mempty<ZL>();
  EXPECT_EQ(e.getZippy().take(4).toVector(), (std::vector<S>{"", "", "", ""}));
  // Combining no lists at all gives the identity, which is endless again and needs the same cut.
  EXPECT_EQ(base::mconcat(List<ZL>()).getZippy().take(3).toVector(), (std::vector<S>(3, "")));
  // mconcat keeps the shortest input's length and each position's order.
  EXPECT_EQ(
      items(base::mconcat(List<ZL>{zl({"a", "b", "c"}), zl({"x", "y"}), zl({"1", "2", "3"})})),
      (std::vector<S>{"ax1", "by2"}));
  // sconcat nests to the right over the non-empty list; one element gives it back.
  EXPECT_EQ(items(base::sconcat(base::NonEmpty<ZL>(zl({"a"}), List<ZL>{zl({"b", "c"})}))),
            (std::vector<S>{"ab"}));
  EXPECT_EQ(items(base::sconcat(base::NonEmpty<ZL>(zl({"a", "b"}), List<ZL>()))),
            (std::vector<S>{"a", "b"}));
}

QX_PROPERTY(ZippyProps, IdentityOnBothSidesOfAFiniteList) {
  const std::vector<std::string> xs = pairwick_test::anyStrings();
  const ZL z = zl(xs);
  // The result stops at the shorter side, so z bounds the endless identity and items can finish.
  // Each string is joined with an empty one and stays as it was; an empty xs gives an empty
  // result.
  RC_ASSERT(items(base::sappend(base::mempty<ZL>(), z)) == xs);
  RC_ASSERT(items(base::mappend(z, base::mempty<ZL>())) == xs);
}

// A semigroup that records its grouping: "(ab)" for a <> b. It has no repetition of its own
// that Zippy could call.
struct Grouped {
  S s;
  bool operator==(const Grouped&) const = default;
};

}  // namespace

// A specialisation must be declared in a namespace that encloses the template, so the unnamed
// namespace is closed before it and reopened after. It also has to come before the first use that
// needs this semigroup.
template <>
struct base::Semigroup<Grouped> {
  static Grouped sappend(const Grouped& a, const Grouped& b) { return {"(" + a.s + b.s + ")"}; }
};

namespace {

TEST(Zippy, StimesSquaresWithZippyCombining) {
  struct Case {
    int n;
    S grouped;
  };
  // The brackets show the order of combining, which plain strings would hide. Doubling gives (xx)
  // for 2 and ((xx)(xx)) for 4, and the larger power stands on the left: 6 is 4 then 2, and 7 is 4
  // then the group made of 2 and 1.
  const Case cases[] = {
      {1, "x"},
      {2, "(xx)"},
      {3, "((xx)x)"},
      {4, "((xx)(xx))"},
      {5, "(((xx)(xx))x)"},
      {6, "(((xx)(xx))(xx))"},
      {7, "(((xx)(xx))((xx)x))"},
  };
  using ZT = Zippy<List<Grouped>>;
  // Two equal elements show that the second position is grouped in the same way as the first.
  const ZT z{List<Grouped>{Grouped{"x"}, Grouped{"x"}}};
  for (const auto& c : cases) {
    const auto r = base::stimes(c.n, z).getZippy().toVector();
    // Stops the test on a wrong length, before r[0] and r[1] are read.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].s, c.grouped) << c.n;
    EXPECT_EQ(r[1].s, c.grouped) << c.n;
  }
}

QX_PROPERTY(ZippyProps, StimesRepeatsEveryPosition) {
  const auto xs = pairwick_test::anyStrings();
  // The upper bound is excluded, so n runs from 1 to 39 and stays clear of the counts that stimes
  // refuses.
  const auto n = *rc::gen::inRange<long>(1, 40);
  std::vector<S> want;
  for (const auto& x : xs) {
    S w;
    for (long i = 0; i < n; ++i) w += x;
    want.push_back(w);
  }
  // Joining strings is associative, so the plain left-to-right loop gives the same text as any
  // grouping stimes uses.
  RC_ASSERT(items(base::stimes(n, zl(xs))) == want);
}

TEST(Zippy, StimesBelowOneIsABrokenContract) {
  // The result is discarded unread, so the error has to come from the call itself and not from a
  // later read of the list.
  for (long n : {0L, -1L, -100L}) {
    try {
      (void)base::stimes(n, zl({"a"}));
      ADD_FAILURE() << n;
    } catch (const base::ContractError& e) {
      EXPECT_STREQ(e.what(), "stimes: positive multiplier expected");
    }
  }
  EXPECT_THROW((void)base::stimes(0u, ZO{"a"}), base::ContractError);
}

TEST(Zippy, ApplicativeIsPositional) {
  using ZI = Zippy<List<int>>;
  const ZI xs{List<int>{1, 2, 3}};
  // The combination stops at the shorter side, so pure has to supply the function at every
  // position. A list with the function just once would give only 10.
  const auto f =
      base::pure<Zippy<List<base::Hole>>>(base::Fn<int(int)>([](int x) { return x * 10; }));
  EXPECT_EQ(base::ap(f, xs).getZippy(), (List<int>{10, 20, 30}));
  const ZI ys{List<int>{5, 6}};
  // 1 - 5 and 2 - 6 both give -4, which also fixes the order of the arguments: swapped, they would
  // give 4.
  EXPECT_EQ(base::liftA2([](int a, int b) { return a - b; }, xs, ys).getZippy(),
            (List<int>{-4, -4}));
  EXPECT_EQ(base::apRight(xs, ys).getZippy(), (List<int>{5, 6}));
  // The values come from the left but the length from both sides, so the 3 is lost.
  EXPECT_EQ(base::apLeft(xs, ys).getZippy(), (List<int>{1, 2}));
  EXPECT_EQ(base::pure<Zippy<std::optional<base::Hole>>>(4).getZippy(), std::optional<int>(4));
  // The unit-free combination over a container without a constant form.
  using ZS = Zippy<base::Seq<int>>;
  const ZS s{base::Seq<int>::fromList(List<int>{1, 2, 3})};
  const ZS t{base::Seq<int>::fromList(List<int>{7, 8})};
  const auto sum = base::liftF2([](int a, int b) { return a + b; }, s, t).getZippy();
  EXPECT_EQ(base::Foldable<base::Seq<int>>::toList(sum), (List<int>{8, 10}));
  EXPECT_EQ(base::Foldable<base::Seq<int>>::toList(base::applyRight(s, t).getZippy()),
            (List<int>{7, 8}));
  EXPECT_EQ(base::Foldable<base::Seq<int>>::toList(base::applyLeft(s, t).getZippy()),
            (List<int>{1, 2}));
  const auto fs =
      base::fmap([](int a) { return base::Fn<int(int)>([a](int b) { return a * b; }); }, s);
  // The functions multiply by 1, 2 and 3: 1 * 7 = 7, 2 * 8 = 16, and the third has no argument to
  // take.
  EXPECT_EQ(base::Foldable<base::Seq<int>>::toList(base::apply(fs, t).getZippy()),
            (List<int>{7, 16}));
}

TEST(Zippy, MappingIsTheContainers) {
  const Zippy<List<int>> xs{List<int>{1, 2}};
  EXPECT_EQ(base::fmap([](int x) { return std::to_string(x); }, xs).getZippy(),
            (List<S>{"1", "2"}));
  EXPECT_EQ(base::Functor<Zippy<List<int>>>::as(S("k"), xs).getZippy(), (List<S>{"k", "k"}));
}

TEST(Zippy, TextFormAndReading) {
  const Zippy<List<int>> one{List<int>{7}};
  struct Case {
    int d;
    S text;
  };
  // The record form is bare up to precedence 10 and parenthesised from 11.
  const Case cases[] = {
      {0, "Zippy {getZippy = [7]}"},
      {10, "Zippy {getZippy = [7]}"},
      {11, "(Zippy {getZippy = [7]})"},
  };
  for (const auto& c : cases) {
    S out;
    base::showsPrec(c.d, one, out);
    EXPECT_EQ(out, c.text) << c.d;
  }
  EXPECT_EQ(base::show(Zippy<std::optional<int>>{std::nullopt}), "Zippy {getZippy = Nothing}");
  // As an argument of Just, a negative number takes parentheses; inside a list it does not, as in
  // [4,-5,6] below.
  EXPECT_EQ(base::show(Zippy<std::optional<int>>{-3}), "Zippy {getZippy = Just (-3)}");

  using Z = Zippy<List<int>>;
  EXPECT_EQ(base::readMaybe<Z>("Zippy {getZippy = [1,2]}"), (Z{List<int>{1, 2}}));
  // Spaces between tokens, or their absence, and redundant parentheses do not affect reading.
  EXPECT_EQ(base::readMaybe<Z>(" ( Zippy{ getZippy=[ ] } ) "), (Z{List<int>()}));
  EXPECT_EQ(base::readMaybe<Z>("((Zippy {getZippy = [3]}))"), (Z{List<int>{3}}));
  for (const char* bad : {"Zippy {getZippy = [1,2]", "Zippy {get = [1]}", "Zippy [1]",
                          "ZipList {getZipList = [1]}", "Zippy {getZippy = [1,]}", "", "Zippy"})
    EXPECT_FALSE(base::readMaybe<Z>(bad)) << bad;
  // Read at precedence 11 the bare record is accepted; above 11 only the parenthesised one.
  EXPECT_EQ(base::readsPrec<Z>(11, "Zippy {getZippy = [1]}").size(), 1u);
  EXPECT_TRUE(base::readsPrec<Z>(12, "Zippy {getZippy = [1]}").empty());
  EXPECT_EQ(base::readsPrec<Z>(12, "(Zippy {getZippy = [1]})").size(), 1u);
  // The text form reads back.
  const Z z{List<int>{4, -5, 6}};
  // A failed read is an empty optional, which does not equal z, so this also checks that reading
  // succeeded.
  EXPECT_EQ(base::readMaybe<Z>(base::show(z)), z);
  using ZZ = Zippy<std::optional<Z>>;
  EXPECT_EQ(base::show(ZZ{z}), "Zippy {getZippy = Just (Zippy {getZippy = [4,-5,6]})}");
  EXPECT_EQ(base::readMaybe<ZZ>(base::show(ZZ{z})), ZZ{z});
}

TEST(Zippy, ReadingTruncatedAndDeeplyParenthesisedText) {
  using Z = Zippy<List<int>>;
  const S text = "(Zippy {getZippy = [1,22,3]})";
  // Every proper prefix is refused.
  for (std::size_t n = 0; n < text.size(); ++n)
    EXPECT_FALSE(base::readMaybe<Z>(text.substr(0, n))) << text.substr(0, n);
  // A reader whose work doubled with each parenthesis would not finish at this depth.
  const S deep = S(200, '(') + "Zippy {getZippy = [5]}" + S(200, ')');
  EXPECT_EQ(base::readMaybe<Z>(deep), (Z{List<int>{5}}));
  // One closing parenthesis is missing, so the outermost group stays open and the whole text is
  // refused.
  EXPECT_FALSE(base::readMaybe<Z>(S(200, '(') + "Zippy {getZippy = [5]}" + S(199, ')')));
}

TEST(Zippy, EqualityAndOrderingAreTheWrappedValues) {
  using Z = Zippy<List<int>>;
  // Lists compare element by element: a comes before b because 2 < 3, and c before a because it is
  // a proper prefix of it.
  const Z a{List<int>{1, 2}}, b{List<int>{1, 3}}, c{List<int>{1}};
  EXPECT_TRUE(a == a && a != b);
  EXPECT_TRUE(a < b && c < a && b > c && a <= a && b >= a);
  EXPECT_EQ(a <=> b, std::strong_ordering::less);
  EXPECT_EQ(std::max(a, b), b);
}

}  // namespace
