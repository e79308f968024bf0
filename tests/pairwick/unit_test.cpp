// Alignment of optional values, Identity, Tagged, Proxy and functions.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Data/Align.hpp"
#include "Data/Pairwick.hpp"
#include "Data/Pairwick/Indexed.hpp"

namespace {

namespace P = Data::Pairwick;
namespace A = Data::Align;
namespace I = Data::Pairwick::Indexed;
using base::That;
using base::These;
using base::This;
using base::Unit;
using Opt = std::optional<int>;
using OptS = std::optional<std::string>;
using TI = These<int, int>;
using OptT = std::optional<TI>;
// An empty type that only fills the tag parameter of Tagged; the tests make no value of it.
struct Tag {};

// Every interface is reachable through Data.Align and the indexed ones through
// Data.Pairwick.Indexed.
static_assert(A::AlignType<Opt> && A::UnalignType<Opt> && A::UnzipType<Opt> && A::RepeatType<Opt>);
static_assert(I::RepeatWithIndexType<Opt> && I::ZipWithIndexType<Opt> &&
              I::PairwickWithIndexType<Opt>);
static_assert(A::RepeatWithIndexType<base::Identity<int>> && A::UnzipType<base::Identity<int>>);
// An Identity always holds exactly one value. It has no empty form to serve as nil, and splitting
// This(1) would leave the right half without a value to hold. The same goes for Tagged below.
static_assert(!A::AlignType<base::Identity<int>> && !A::UnalignType<base::Identity<int>>);
static_assert(A::RepeatWithIndexType<base::Tagged<Tag, int>> &&
              A::UnzipType<base::Tagged<Tag, int>>);
static_assert(!A::AlignType<base::Tagged<Tag, int>> && !A::UnalignType<base::Tagged<Tag, int>>);
// A proxy holds no element, so it can be empty, repeated and split alike without a value being
// needed.
static_assert(A::RepeatWithIndexType<base::Proxy<int>> && A::UnalignType<base::Proxy<int>> &&
              A::AlignType<base::Proxy<int>> && A::UnzipType<base::Proxy<int>>);
// With no element there is no position for an index to name, hence Void as the index type.
static_assert(std::is_same_v<base::IndexOf<base::Proxy<int>>, base::Void>);
using FnI = base::Fn<int(int)>;
static_assert(A::RepeatWithIndexType<FnI>);
// A function gives a result for every argument, so it can be repeated but has no empty form.
static_assert(!A::AlignType<FnI> && !A::UnalignType<FnI> && !A::UnzipType<FnI>);
// A plain int is no container, so it must be turned down by the constraint.
static_assert(!A::PairwickType<int>);

// A counter of calls, shared by copies of the function that holds it.
struct Counted {
  // Copying a Counted copies the pointer, not the number, so the test's own copy sees the calls
  // made through the copy inside a lambda. A lambda that is not mutable can still raise the count,
  // since only the pointer is const there.
  std::shared_ptr<int> calls = std::make_shared<int>(0);
};

TEST(PairwickOptional, AlignAndZipTables) {
  struct Case {
    Opt x, y;
    OptT aligned;
    std::optional<std::pair<int, int>> zipped;
  };
  // The four rows are all the combinations of present and absent arguments. Only the last has
  // both, so only it has a zip.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {1, std::nullopt, TI(This(1)), std::nullopt},
      {std::nullopt, 2, TI(That(2)), std::nullopt},
      {1, 2, TI(1, 2), std::pair(1, 2)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(P::align(c.x, c.y), c.aligned);
    // Each form gets its own number, so a result of the wrong form changes the outcome: This gives
    // 1, That gives 2 and a full pair gives 3.
    auto tag = [](const TI& t) { return t.isThis() ? 1 : t.isThat() ? 2 : 3; };
    EXPECT_EQ(P::alignWith(tag, c.x, c.y), c.aligned ? Opt(tag(*c.aligned)) : Opt());
    // An optional has a single position, indexed by Unit, so the indexed form must agree with the
    // plain one in each row.
    EXPECT_EQ(P::ialignWith([&](Unit, const TI& t) { return tag(t); }, c.x, c.y),
              P::alignWith(tag, c.x, c.y));
    EXPECT_EQ(P::zip(c.x, c.y), c.zipped);
    // Subtraction depends on the order of its arguments: the last row gives 1 - 2 = -1, and
    // swapped arguments would give 1.
    EXPECT_EQ(P::zipWith([](int a, int b) { return a - b; }, c.x, c.y),
              c.zipped ? Opt(c.zipped->first - c.zipped->second) : Opt());
    // The last row gives 1 * 10 + 2 = 12, where swapped arguments would give 21.
    EXPECT_EQ(P::izipWith([](Unit, int a, int b) { return a * 10 + b; }, c.x, c.y),
              c.zipped ? Opt(c.zipped->first * 10 + c.zipped->second) : Opt());
  }
}

TEST(PairwickOptional, NilRepeatIrepeat) {
  EXPECT_EQ((P::nil<std::optional<base::Hole>, int>()), Opt());
  EXPECT_EQ(P::repeat<std::optional<base::Hole>>(7), Opt(7));
  EXPECT_EQ(P::irepeat<std::optional<base::Hole>>([](Unit) { return 5; }), Opt(5));
  // zip (repeat x) z pairs x with every present value of z.
  EXPECT_EQ(P::zip(P::repeat<std::optional<base::Hole>>(std::string("x")), Opt(3)),
            (std::optional<std::pair<std::string, int>>(std::pair(std::string("x"), 3))));
  // Repeating supplies a partner for a value that is there; it cannot make one where the other
  // side is absent.
  EXPECT_EQ(P::zip(P::repeat<std::optional<base::Hole>>(1), Opt()),
            (std::optional<std::pair<int, int>>()));
}

TEST(PairwickOptional, Unalign) {
  using OT = std::optional<These<int, std::string>>;
  // An absent input has nothing on either side, so both halves are absent.
  auto [a0, b0] = P::unalign(OT());
  EXPECT_EQ(a0.force(), Opt());
  EXPECT_EQ(b0.force(), OptS());
  auto [a1, b1] = P::unalign(OT(These<int, std::string>(1, "b")));
  EXPECT_EQ(a1.force(), Opt(1));
  EXPECT_EQ(b1.force(), OptS("b"));
  // A That carries only a right value, so the left half is absent although the input was present.
  auto [a2, b2] = P::unalign(OT(That(std::string("r"))));
  EXPECT_EQ(a2.force(), Opt());
  EXPECT_EQ(b2.force(), OptS("r"));
  // unalignWith splits g's result; unalign of align gives back both inputs.
  auto [a3, b3] = P::unalignWith([](int x) { return x > 0 ? TI(This(x)) : TI(That(-x)); }, Opt(-4));
  // -4 is not greater than 0, so g returns That(4): the left half is absent and the right one
  // holds 4.
  EXPECT_EQ(a3.force(), Opt());
  EXPECT_EQ(b3.force(), Opt(4));
  // The loops cover all four combinations, including the one where both are absent and align
  // itself gives an absent value.
  for (Opt x : {Opt(), Opt(1)})
    for (Opt y : {Opt(), Opt(2)}) {
      auto [l, r] = P::unalign(P::align(x, y));
      EXPECT_EQ(l.force(), x);
      EXPECT_EQ(r.force(), y);
    }
}

TEST(PairwickOptional, UnzipDefersAndSharesOneCall) {
  Counted c;
  auto g = [c](int x) {
    ++*c.calls;
    return std::pair(x, std::to_string(x));
  };
  auto [l, r] = P::unzipWith(g, Opt(4));
  EXPECT_EQ(*c.calls, 0);
  // The right half is forced first and the left one then reuses its pair, so the count ends at 1
  // and not 2.
  EXPECT_EQ(r.force(), OptS("4"));
  EXPECT_EQ(l.force(), Opt(4));
  EXPECT_EQ(*c.calls, 1);
  auto [l0, r0] = P::unzip(std::optional<std::pair<int, int>>());
  EXPECT_EQ(l0.force(), Opt());
  EXPECT_EQ(r0.force(), Opt());
  // A failing g surfaces only when a half is forced.
  auto [lf, rf] =
      P::unzipWith([](int) -> std::pair<int, int> { throw std::runtime_error("g"); }, Opt(1));
  EXPECT_THROW(lf.force(), std::runtime_error);
  // The failure belongs to both halves: forcing the left one first does not leave the right one
  // with a value.
  EXPECT_THROW(rf.force(), std::runtime_error);
}

TEST(PairwickOptional, ZipStopsAtAnAbsentFirstArgument) {
  // The second argument is not looked at: an absent first gives absent whatever g would do.
  int calls = 0;
  auto g = [&calls](int a, int b) {
    ++calls;
    return a + b;
  };
  EXPECT_EQ(P::zipWith(g, Opt(), Opt(2)), Opt());
  EXPECT_EQ(calls, 0);
}

// Checks the operations on a wrapper W that holds exactly one value. W may be given with whatever
// element type, since it is rebound for each use, but it must allow brace initialization and keep
// its element in a member called value.
template <class W>
void checkOneValue() {
  using WI = base::Rebind<W, int>;
  using WS = base::Rebind<W, std::string>;
  const WI x{3};
  const WS y{"y"};
  auto t = P::align(x, y);
  // With one value on each side a This or a That cannot occur, so the result is a full pair and
  // here() can be read without a test.
  EXPECT_EQ(t.value, (These<int, std::string>(3, "y")));
  EXPECT_EQ(P::alignWith([](const These<int, std::string>& u) { return u.isThese(); }, x, y).value,
            true);
  EXPECT_EQ(
      P::ialignWith([](Unit, const These<int, std::string>& u) { return *u.here(); }, x, y).value,
      3);
  EXPECT_EQ(P::zip(x, y).value, std::pair(3, std::string("y")));
  EXPECT_EQ(
      P::zipWith([](int a, const std::string& s) { return s + std::to_string(a); }, x, y).value,
      "y3");
  EXPECT_EQ(P::izipWith([](Unit, int a, const std::string&) { return a * 2; }, x, y).value, 6);
  using WH = base::Rebind<W, base::Hole>;
  EXPECT_EQ(P::repeat<WH>(9).value, 9);
  EXPECT_EQ(P::irepeat<WH>([](Unit) { return 8; }).value, 8);
  Counted c;
  auto [l, r] = P::unzipWith(
      [c](int v) {
        ++*c.calls;
        return std::pair(v, -v);
      },
      x);
  // Splitting alone runs nothing. Reading both halves afterwards costs one call in total.
  EXPECT_EQ(*c.calls, 0);
  EXPECT_EQ(l.force().value, 3);
  EXPECT_EQ(r.force().value, -3);
  EXPECT_EQ(*c.calls, 1);
  // The outer braces build the wrapper and the inner ones the pair inside it.
  auto [a, b] = P::unzip(base::Rebind<W, std::pair<int, char>>{{1, 'c'}});
  EXPECT_EQ(a.force().value, 1);
  EXPECT_EQ(b.force().value, 'c');
}

TEST(PairwickOneValue, IdentityAndTagged) {
  checkOneValue<base::Identity<int>>();
  checkOneValue<base::Tagged<Tag, int>>();
}

TEST(PairwickProxy, NothingIsExaminedOrCalled) {
  using Px = base::Proxy<int>;
  // Taking any number of arguments lets one function stand in for the plain and the indexed forms
  // alike. A single call would throw and fail the test.
  auto fail = [](auto&&...) -> int { throw std::logic_error("called"); };
  EXPECT_EQ(P::align(Px{}, base::Proxy<char>{}), (base::Proxy<These<int, char>>{}));
  EXPECT_EQ(P::alignWith(fail, Px{}, Px{}), Px{});
  EXPECT_EQ(P::ialignWith(fail, Px{}, Px{}), Px{});
  EXPECT_EQ(P::zipWith(fail, Px{}, Px{}), Px{});
  EXPECT_EQ(P::izipWith(fail, Px{}, Px{}), Px{});
  // This function would return normally, so here only the resulting proxy is compared.
  EXPECT_EQ(P::irepeat<base::Proxy<base::Hole>>([](base::Void) { return 1; }), Px{});
  EXPECT_EQ(P::repeat<base::Proxy<base::Hole>>(1), Px{});
  EXPECT_EQ((P::nil<base::Proxy<base::Hole>, int>()), Px{});
  auto [a, b] = P::unalign(base::Proxy<These<int, char>>{});
  EXPECT_EQ(a.force(), Px{});
  EXPECT_EQ(b.force(), base::Proxy<char>{});
  // The g of unzipWith has to return a pair, so the int-returning function above does not fit.
  // Forcing both halves must still not run it.
  auto [c, d] =
      P::unzipWith([](int) -> std::pair<int, char> { throw std::logic_error("g"); }, Px{});
  EXPECT_EQ(c.force(), Px{});
  EXPECT_EQ(d.force(), base::Proxy<char>{});
}

// The result of zipping or aligning two functions is a new function that passes its argument to
// both. g counts its calls, which shows that building z and al runs nothing.
TEST(PairwickFunction, ResultsCallTheirPartsWhenApplied) {
  int calls = 0;
  FnI g([&calls](int x) {
    ++calls;
    return x + 1;
  });
  base::Fn<std::string(int)> h([](int x) { return std::string(static_cast<std::size_t>(x), 'h'); });
  auto z = P::zip(g, h);
  auto al = P::align(g, h);
  EXPECT_EQ(calls, 0);
  // For the argument 2, g gives 3 and h gives "hh".
  EXPECT_EQ(z(2), std::pair(3, std::string("hh")));
  EXPECT_EQ(al(1), (These<int, std::string>(2, "h")));
  EXPECT_EQ(P::alignWith([](const These<int, std::string>& t) { return t.isThese(); }, g, h)(0),
            true);
  // The argument itself is the index: 4 * 100 plus g(4), which is 5, makes 405.
  EXPECT_EQ(
      P::ialignWith([](int x, const These<int, std::string>& t) { return x * 100 + *t.here(); }, g,
                    h)(4),
      405);
  // g(3) is 4 and h(3) has three characters, so the sum is 7.
  EXPECT_EQ(P::zipWith([](int a, const std::string& s) { return a + static_cast<int>(s.size()); },
                       g, h)(3),
            7);
  // The index 5 minus g(5), which is 6, gives -1. Mixing up index and value would give 1.
  EXPECT_EQ(P::izipWith([](int x, int a, const std::string&) { return x - a; }, g, h)(5), -1);
  // A repeated value is the same for every argument, so 99 has no influence here.
  EXPECT_EQ(P::repeat<base::Fn<base::Hole(int)>>(std::string("k"))(99), "k");
  // irepeat hands the argument to the function as the index, so 7 gives 49.
  EXPECT_EQ(P::irepeat<base::Fn<base::Hole(int)>>([](int x) { return x * x; })(7), 49);
}

TEST(PairwickFunction, IndexedMappingPassesTheArgument) {
  // base's indexed mapping of a function, on which the indexed tables of functions rest.
  const FnI g([](int x) { return x * 2; });
  // The index is the argument 3 and the value is g(3) = 6, so the result is 3 * 100 + 6.
  EXPECT_EQ(base::imap([](int i, int v) { return i * 100 + v; }, g)(3), 306);
  // A ZipList is indexed by position from zero, so 5 and 6 become 5 + 0 and 6 + 1.
  const base::ZipList<int> z{base::List<int>{5, 6}};
  EXPECT_EQ(
      base::imap([](std::size_t i, int v) { return static_cast<int>(i) + v; }, z).value.toVector(),
      (std::vector<int>{5, 7}));
}

// ---- The free operations over optional values ------------------------------------------------

TEST(PairwickFree, SalignPadZipUnzipDefault) {
  // Two present values are joined with the left one first.
  EXPECT_EQ(P::salign(OptS("a"), OptS("b")), OptS("ab"));
  // A value without a partner passes through unchanged.
  EXPECT_EQ(P::salign(OptS(), OptS("b")), OptS("b"));
  // The missing side becomes an absent value inside the pair, while the pair itself is present
  // because one side was.
  EXPECT_EQ(P::padZip(Opt(1), Opt()),
            (std::optional<std::pair<Opt, Opt>>(std::pair(Opt(1), Opt()))));
  // With both sides absent there is no pair at all, as opposed to a present pair of two absent
  // values.
  EXPECT_EQ(P::padZip(Opt(), Opt()), (std::optional<std::pair<Opt, Opt>>()));
  // Both arguments reach the function as optionals, so it has to choose its own default for a
  // missing side. Here both are present and 2 + 5 gives 7.
  EXPECT_EQ(
      P::padZipWith([](Opt a, Opt b) { return a.value_or(0) + b.value_or(0); }, Opt(2), Opt(5)),
      Opt(7));
  auto [l, r] = P::unzipDefault(std::optional<std::pair<int, char>>(std::pair(1, 'x')));
  EXPECT_EQ(l.force(), Opt(1));
  EXPECT_EQ(r.force(), std::optional<char>('x'));
}

}  // namespace
