// IdentityT, Arg and ZipList: their container laws through the free functions, forwarding of
// IdentityT to the inner container, Arg's tag-only equality, ZipList's position-wise
// combination (with unbounded sides) and the text forms of all three.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/Arg.hpp"
#include "qxbase/IdentityT.hpp"
#include "qxbase/List.hpp"
#include "qxbase/ShowReadList.hpp"
#include "qxbase/ZipList.hpp"
#include "support/Laws.hpp"

namespace {

using base::Arg;
using base::Hole;
using base::IdentityT;
using base::List;
using base::ZipList;
using namespace testsupport;
using IOpt = IdentityT<std::optional<Hole>, int>;
using IVec = IdentityT<std::vector<Hole>, int>;

// The upper bound of `inRange` is exclusive, so values run from -3 to 3.
rc::Gen<int> smallInt() { return rc::gen::inRange(-3, 4); }
// The `resize` fixes the generation size at 4 instead of letting it grow with the test run, which
// keeps the vectors short; the empty vector remains possible.
rc::Gen<std::vector<int>> smallVector() {
  return rc::gen::resize(4, rc::gen::container<std::vector<int>>(smallInt()));
}
rc::Gen<IVec> genIVec() {
  return rc::gen::map(smallVector(), [](std::vector<int> v) { return IVec{std::move(v)}; });
}
// `rc::gen::maybe` yields rapidcheck's own optional type, so it is converted by hand; its empty
// case becomes `nullopt`, which puts Nothing among the inputs of the law checks.
rc::Gen<IOpt> genIOpt() {
  return rc::gen::map(rc::gen::maybe(smallInt()), [](rc::Maybe<int> m) {
    return IOpt{m ? std::optional<int>(*m) : std::nullopt};
  });
}
// Built from a vector, so these lists are finite. The laws compare whole zip lists with `==`,
// which would not end on two equal unbounded ones.
rc::Gen<ZipList<int>> genZip() {
  return rc::gen::map(smallVector(), [](const std::vector<int>& v) {
    return ZipList<int>{List<int>::fromRange(v)};
  });
}
// The first of the pair becomes the tag and the second the payload, drawn independently, so equal
// tags can meet different payloads.
rc::Gen<Arg<int, int>> genArg() {
  return rc::gen::map(rc::gen::pair(smallInt(), smallInt()), [](std::pair<int, int> p) {
    return Arg<int, int>{p.first, p.second};
  });
}

// Integer division drops the remainder, so 2 and 3 both become 1. It does not commute with
// `shift`: from 3, halving first gives 2 and shifting first gives 4, so the order of composition
// shows in the result.
const auto halve = [](int x) { return x / 2; };
const auto shift = [](int x) { return x * 3 - 1; };

// Applicative laws as properties over a generator of containers of int.
template <class FA>
void checkApplicativeLaws(const rc::Gen<FA>& gen) {
  using H = base::Rebind<FA, Hole>;
  // `H` is `FA` with its element type replaced by `Hole`, the form in which `pure` is told which
  // container to build.
  testsupport::expectProperty("applicative laws", [gen] {
    const FA u = *gen;
    const FA v = *gen;
    const int k = *smallInt();
    const auto add = [](int a, int b) { return a + b; };
    // Identity: pure id <*> v = v.
    RC_ASSERT((base::ap(base::pure<H>(std::function<int(int)>([](int x) { return x; })), v) == v));
    // Homomorphism, through liftA2; compared by a prefix of the elements, since the pure of
    // a zip list is unbounded.
    const auto prefix = [](const FA& x) { return base::toList(x).take(8).toVector(); };
    // With k = 3 both sides hold 5s. `take(8)` has to come before `toVector`, which would
    // otherwise try to collect an endless zip list.
    RC_ASSERT((prefix(base::liftA2(add, base::pure<H>(k), base::pure<H>(2))) ==
               prefix(base::pure<H>(k + 2))));
    // liftA2 is fmap then ap; apRight and apLeft keep one side's values.
    const auto curried = base::fmap(
        [add](int a) { return std::function<int(int)>([=](int b) { return add(a, b); }); }, u);
    RC_ASSERT((base::liftA2(add, u, v) == base::ap(curried, v)));
    // The side whose values are dropped still shapes the result. For zip lists u = [1,2] and v =
    // [7,8,9], `apRight` gives [7,8] and `apLeft` gives [1,2].
    RC_ASSERT((base::apRight(u, v) == base::liftA2([](int, int b) { return b; }, u, v)));
    RC_ASSERT((base::apLeft(u, v) == base::liftA2([](int a, int) { return a; }, u, v)));
    // The unit-free forms agree.
    RC_ASSERT((base::liftF2(add, u, v) == base::liftA2(add, u, v)));
    RC_ASSERT((base::apply(curried, v) == base::ap(curried, v)));
    RC_ASSERT((base::applyRight(u, v) == base::apRight(u, v)));
    RC_ASSERT((base::applyLeft(u, v) == base::apLeft(u, v)));
  });
}

TEST(IdentityT, Laws) {
  checkFunctorLaws(genIVec(), halve, shift);
  checkFunctorLaws(genIOpt(), halve, shift);
  checkFoldableLaws(genIVec());
  checkFoldableLaws(genIOpt());
  checkTraversableLaws(genIVec(), halve);
  checkTraversableLaws(genIOpt(), halve);
  checkApplicativeLaws(genIVec());
  checkApplicativeLaws(genIOpt());
  checkShowRead(genIVec());
  checkShowRead(genIOpt());
  checkHashAgreesWithEq(genIVec());
  checkOrdAgreesWithEq(genIOpt());
  testsupport::expectProperty("monad laws and the unit-free sequencing agree", [] {
    const IVec m = *genIVec();
    // Every element yields two results, while `g` below yields none for a positive number and one
    // otherwise, so the binds both grow and shrink the vector.
    const auto k = [](int x) { return IVec{{x, x * 10}}; };
    const auto g = [](int x) { return IVec{x > 0 ? std::vector<int>{} : std::vector<int>{-x}}; };
    RC_ASSERT((base::bind(base::return_<IdentityT<std::vector<Hole>, Hole>>(2), k) == k(2)));
    RC_ASSERT((base::bind(m, [](int x) { return IVec{{x}}; }) == m));
    // Associativity, for m = [-1,2]: the left side goes through [-1,-10,2,20] to [1,10]; on the
    // right, -1 gives [1,10] and 2 gives nothing, which joins to the same [1,10].
    RC_ASSERT((base::bind(base::bind(m, k), g) ==
               base::bind(m, [&](int x) { return base::bind(k(x), g); })));
    RC_ASSERT((base::chain(m, k) == base::bind(m, k)));
  });
}

TEST(IdentityT, ForwardsToTheInnerContainer) {
  const IVec a{{1, 2}};
  const IVec b{{3}};
  EXPECT_EQ(a.runIdentityT(), (std::vector<int>{1, 2}));
  EXPECT_EQ(base::alt(a, b), (IVec{{1, 2, 3}}));
  EXPECT_EQ(base::empty<IVec>(), IVec{});
  EXPECT_EQ(base::zero<IVec>(), IVec{});
  // An optional has no room for the message, so failing is simply the empty value.
  EXPECT_EQ(base::fail<IOpt>("no"), IOpt{});
  EXPECT_EQ((base::fail<IdentityT<List<Hole>, int>>("no").value.null()), true);
  // `many` over a container without results still succeeds once, with zero items: the answer holds
  // one empty list and is not itself empty.
  EXPECT_EQ(base::many(IVec{}), (IdentityT<std::vector<Hole>, List<int>>{{List<int>()}}));
  EXPECT_EQ(base::join(IdentityT<std::vector<Hole>, IVec>{{a, b}}), (IVec{{1, 2, 3}}));
  EXPECT_EQ(base::sum(a), 3);
  // Inner containers without a table give IdentityT none either.
  static_assert(!base::MonadType<IdentityT<base::Const<std::string, Hole>, int>>);
  // Support is settled per interface: the same wrapped `Const` is refused as a monad just above
  // and accepted as an applicative here.
  static_assert(base::ApplicativeType<IdentityT<base::Const<std::string, Hole>, int>>);
  static_assert(!base::AlternativeType<IdentityT<base::Identity<Hole>, int>>);
}

TEST(IdentityT, TextForm) {
  EXPECT_EQ(base::show(IOpt{1}), "IdentityT (Just 1)");
  EXPECT_EQ(base::show(IVec{{1, 2}}), "IdentityT [1,2]");
  std::string at11;
  // 11 is the precedence of a constructor's argument, where an application needs parentheses.
  base::showsPrec(11, IOpt{}, at11);
  EXPECT_EQ(at11, "(IdentityT Nothing)");
  EXPECT_EQ(base::readMaybe<IOpt>(" ( IdentityT (Just (-2)) ) "), IOpt{-2});
  // The inner `Just 1` is itself an application in argument position, so without its own
  // parentheses the whole read fails.
  EXPECT_EQ(base::readMaybe<IOpt>("IdentityT Just 1"), std::nullopt);
  // The reading side of the same rule: at precedence 11 the bare form has no parse, and the list
  // of results is empty.
  EXPECT_EQ(base::readsPrec<IOpt>(11, "IdentityT Nothing").size(), 0u);
}

TEST(Arg, ComparesAndHashesByTheTagAlone) {
  const Arg<int, std::string> a{1, "x"};
  const Arg<int, std::string> b{1, "y"};
  const Arg<int, std::string> c{2, "a"};
  EXPECT_EQ(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(base::hash(a), base::hash(b));
  // Tag 1 is below tag 2, so `min` returns `a`; the payload is read to tell which object came
  // back, since `==` could not tell `a` from `b`.
  EXPECT_EQ(std::min(c, a).payload, "x");
  checkOrdAgreesWithEq(genArg());
  checkHashAgreesWithEq(genArg());
}

TEST(Arg, ContainerLawsOverThePayload) {
  // `==` on `Arg` ignores the payload, so the show and read round trip gets this stricter
  // comparison; without it a payload lost in reading would go unnoticed.
  const auto same = [](const Arg<int, int>& x, const Arg<int, int>& y) {
    return x.tag == y.tag && x.payload == y.payload;
  };
  checkFunctorLaws(genArg(), halve, shift);
  checkFoldableLaws(genArg());
  checkTraversableLaws(genArg(), halve);
  checkShowRead(genArg(), same);
  // Mapping may change the payload's type, here int to string, while the tag passes through
  // untouched.
  const auto r = base::fmap([](int x) { return std::to_string(x); }, Arg<char, int>{'t', 5});
  EXPECT_EQ(r.tag, 't');
  EXPECT_EQ(r.payload, "5");
  // Only the payload counts as an element, so the tag 1 is absent from the list.
  EXPECT_EQ(base::toList(Arg<int, int>{1, 2}).toVector(), (std::vector<int>{2}));
}

TEST(Arg, TextForm) {
  EXPECT_EQ(base::show(Arg<int, std::optional<int>>{-1, 3}), "Arg (-1) (Just 3)");
  std::string at11;
  base::showsPrec(11, Arg<int, int>{1, 2}, at11);
  EXPECT_EQ(at11, "(Arg 1 2)");
  const auto r = base::readMaybe<Arg<int, std::string>>("Arg 4 \"p\"");
  // Stops the test here if the read failed, because the next line dereferences the optional.
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->payload, "p");
  EXPECT_EQ((base::readMaybe<Arg<int, int>>("Arg 4")), std::nullopt);
}

TEST(ZipList, Laws) {
  checkFunctorLaws(genZip(), halve, shift);
  checkFoldableLaws(genZip());
  checkTraversableLaws(genZip(), halve);
  checkApplicativeLaws(genZip());
  checkShowRead(genZip());
  checkHashAgreesWithEq(genZip());
  checkOrdAgreesWithEq(genZip());
  // `alt` keeps the first list and adds the second one's positions past its end, so an empty list
  // on either side changes nothing.
  testsupport::expectProperty("alt is associative with empty as identity", [] {
    const auto a = *genZip();
    const auto b = *genZip();
    const auto c = *genZip();
    RC_ASSERT((base::alt(base::alt(a, b), c) == base::alt(a, base::alt(b, c))));
    RC_ASSERT((base::alt(base::empty<ZipList<int>>(), a) == a));
    RC_ASSERT((base::alt(a, base::zero<ZipList<int>>()) == a));
  });
}

TEST(ZipList, CombinesPositionByPosition) {
  const ZipList<int> xs{List<int>::fromRange(std::vector<int>{1, 2, 3})};
  const ZipList<int> ys{List<int>::fromRange(std::vector<int>{10, 20})};
  const auto add = [](int a, int b) { return a + b; };
  // The shorter side sets the length: 1+10 and 2+20 are formed, and the 3 has no partner.
  EXPECT_EQ(base::liftA2(add, xs, ys).value.toVector(), (std::vector<int>{11, 22}));
  // pure is unbounded, so it combines with any length.
  EXPECT_EQ(base::liftA2(add, base::pure<ZipList<Hole>>(100), xs).value.toVector(),
            (std::vector<int>{101, 102, 103}));
  EXPECT_EQ(base::pure<ZipList<Hole>>(7).value.take(4).toVector(), (std::vector<int>{7, 7, 7, 7}));
  // alt: the first list, then the second one's positions beyond it.
  EXPECT_EQ(base::alt(ys, xs).value.toVector(), (std::vector<int>{10, 20, 3}));
  // `ys` is shorter than `xs`, so it has no positions left to contribute.
  EXPECT_EQ(base::alt(xs, ys).value.toVector(), (std::vector<int>{1, 2, 3}));
  // With an unbounded side, alt and liftA2 still give their first elements on demand.
  const ZipList<int> ones{List<int>::repeat(1)};
  // Three elements come from `xs`, then positions four and five from `ones`. The `take` must
  // precede `toVector`, as the combined list has no end.
  EXPECT_EQ(base::alt(xs, ones).value.take(5).toVector(), (std::vector<int>{1, 2, 3, 1, 1}));
  EXPECT_EQ(base::liftA2(add, ones, ones).value.take(2).toVector(), (std::vector<int>{2, 2}));
  static_assert(!base::MonadType<ZipList<int>>);
}

TEST(ZipList, TextForm) {
  const ZipList<int> xs{List<int>::fromRange(std::vector<int>{1, -2})};
  EXPECT_EQ(base::show(xs), "ZipList {getZipList = [1,-2]}");
  std::string at11;
  base::showsPrec(11, ZipList<int>{}, at11);
  EXPECT_EQ(at11, "(ZipList {getZipList = []})");
  // Spacing between tokens is free, and a negative list element needs no parentheses.
  EXPECT_EQ(base::readMaybe<ZipList<int>>("ZipList{getZipList=[ 1 , -2 ]}"), xs);
  // The reader insists on the record form with its field name; a bare list after the constructor
  // is refused.
  EXPECT_EQ(base::readMaybe<ZipList<int>>("ZipList [1]"), std::nullopt);
  // The element type picks the list's form, so a list of characters appears as a string literal
  // inside the record.
  EXPECT_EQ(base::show(ZipList<char32_t>{List<char32_t>::fromRange(std::u32string(U"ab"))}),
            "ZipList {getZipList = \"ab\"}");
}

}  // namespace
