// Alignment of products and compositions, and the defaults through a kind whose tables write
// one member of each pair.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Data/Pairwick.hpp"

namespace {

// A row of values: a list under another name, whose alignment tables below write the fewest
// members, so that every other member comes from the defaults.
template <class A>
struct Row {
  // The row's only state. It may be endless, as repeat makes it, so it can be read in full only
  // when it is known to end.
  base::List<A> items;
};

}  // namespace

template <class A>
struct base::Functor<Row<A>> : base::FunctorDefaults<Row<A>> {
  template <class F>
  static auto fmap(F&& f, const Row<A>& r) {
    // f decides the new element type, so the type of the resulting row is taken from the mapped
    // list.
    auto l = r.items.map(std::forward<F>(f));
    return Row<base::ElementOf<decltype(l)>>{l};
  }
};
template <class A>
struct base::FunctorWithIndex<Row<A>> : base::FunctorWithIndexDefaults<Row<A>> {
  using Index = std::size_t;
  template <class F>
  static auto imap(F&& f, const Row<A>& r) {
    auto l = base::imap(std::forward<F>(f), r.items);
    return Row<base::ElementOf<decltype(l)>>{l};
  }
};

namespace Data::Pairwick::Internal {
// Only align is written; alignWith on rows has to come from the defaults, through this member and
// fmap.
template <class A>
struct Pairwick<Row<A>> : PairwickDefaults<Row<A>> {
  template <class B>
  static Row<These<A, B>> align(const Row<A>& x, const Row<B>& y) {
    // The qualified name is needed: inside this member a plain align would find the member itself,
    // not the function that dispatches on lists.
    return {Internal::align(x.items, y.items)};
  }
};
template <class A>
struct Unalign<Row<A>> : UnalignDefaults<Row<A>> {
  // Constrained to rows of These: the defaults' check for the other member names this one
  // for any row, and clang then deduces its return type.
  static auto unalign(const Row<A>& z) requires requires { typename A::this_type; }
  {
    using X = typename A::this_type;
    using Y = typename A::that_type;
    // Both halves filter this one list. The left keeps every element that is not a That, so here()
    // is present when it is dereferenced, and the right does the same with there(). Positions are
    // not kept: a skipped element leaves no gap.
    const base::List<A> l = z.items;
    return Halves<Row<X>, Row<Y>>(Row<X>{l.filter([](const A& t) {
                                            return !t.isThat();
                                          }).map([](const A& t) { return *t.here(); })},
                                  Row<Y>{l.filter([](const A& t) {
                                            return !t.isThis();
                                          }).map([](const A& t) { return *t.there(); })});
  }
};
template <class A>
struct Zip<Row<A>> : ZipDefaults<Row<A>> {
  // Only zipWith is written, so zip on rows comes from the defaults. The list's own zipWith ends
  // with the shorter input.
  template <class G, class B>
  static auto zipWith(G g, const Row<A>& x, const Row<B>& y) {
    auto l = x.items.zipWith(std::move(g), y.items);
    return Row<base::ElementOf<decltype(l)>>{l};
  }
};
template <class A>
struct Repeat<Row<A>> : RepeatDefaults<Row<A>> {
  template <class X>
  static Row<X> repeat(X x) {
    // The list has no end, so callers must take a prefix or zip it with something bounded.
    return {base::List<X>::repeat(std::move(x))};
  }
};
template <class A>
struct Unzip<Row<A>> : UnzipDefaults<Row<A>> {
  // Constrained to rows of pairs, so that naming this member for another row drops it quietly
  // instead of failing while its return type is deduced.
  static auto unzip(const Row<A>& z) requires requires { typename A::first_type; }
  {
    // The two halves arrive as lazy values; the element types are read from what they hold, and
    // each is forced to build its row.
    auto [l, r] = Internal::unzip(z.items);
    using X = base::ElementOf<typename decltype(l)::value_type>;
    using Y = base::ElementOf<typename decltype(r)::value_type>;
    return Halves<Row<X>, Row<Y>>(Row<X>{l.force()}, Row<Y>{r.force()});
  }
};
// This table and the two after it add no member, so the indexed operations on rows run entirely on
// the defaults, with the Index declared in FunctorWithIndex.
template <class A>
struct PairwickWithIndex<Row<A>> : PairwickWithIndexDefaults<Row<A>> {};
template <class A>
struct ZipWithIndex<Row<A>> : ZipWithIndexDefaults<Row<A>> {};
template <class A>
struct RepeatWithIndex<Row<A>> : RepeatWithIndexDefaults<Row<A>> {};
}  // namespace Data::Pairwick::Internal

namespace {

namespace P = Data::Pairwick;
using base::Compose;
using base::Either;
using base::Hole;
using base::List;
using base::Product;
using base::That;
using base::These;
using base::This;
using base::Unit;
using L = List<int>;
using Opt = std::optional<int>;
using TI = These<int, int>;

// Checked for Row<int>, whose elements are neither These nor pairs, so the constrained members
// above do not apply and the kind must still qualify.
static_assert(P::RepeatWithIndexType<Row<int>> && P::UnalignType<Row<int>> &&
              P::UnzipType<Row<int>>);

template <class A>
std::vector<A> rowOf(const Row<A>& r) {
  // Reads to the end, so it must not be given a repeated row.
  return r.items.toVector();
}

TEST(PairwickDefaults, EveryOtherMemberComesFromItsPartner) {
  const Row<int> x{L{1, 2, 3}};
  const Row<int> y{L{10}};
  // The result has the longer row's three positions, and only the first holds a value from both
  // sides.
  EXPECT_EQ(rowOf(P::alignWith([](const TI& t) { return t.isThese(); }, x, y)),
            (std::vector<bool>{true, false, false}));
  EXPECT_EQ(rowOf(P::zip(x, y)), (std::vector<std::pair<int, int>>{{1, 10}}));
  // Element 1 becomes a These of 1 and -1, while 2 and 3 become This. All three reach the left
  // row, and the right row holds only -1.
  auto [a, b] = P::unalignWith([](int v) { return v > 1 ? TI(This(v)) : TI(v, -v); }, x);
  EXPECT_EQ(rowOf(a.force()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(rowOf(b.force()), (std::vector<int>{-1}));
  auto [c, d] = P::unzipWith([](int v) { return std::pair(v, v * 2); }, x);
  EXPECT_EQ(rowOf(c.force()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(rowOf(d.force()), (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(rowOf(P::ialignWith([](std::size_t i, const TI&) { return i; }, x, y)),
            (std::vector<std::size_t>{0, 1, 2}));
  // Zipping x with itself adds the position to twice the element: 0+1+1, 1+2+2 and 2+3+3.
  EXPECT_EQ(rowOf(P::izipWith([](std::size_t i, int a1, int b1) { return i + a1 + b1; }, x, x)),
            (std::vector<std::size_t>{2, 5, 8}));
  // irepeat through the default: at position p, g(p).
  auto rep = P::irepeat<Row<Hole>>([](std::size_t p) { return p * 3; });
  // The row is endless, so three elements are taken before it is turned into a vector.
  EXPECT_EQ(rep.items.take(3).toVector(), (std::vector<std::size_t>{0, 3, 6}));
  EXPECT_EQ(rowOf(P::unzipDefault(Row<std::pair<int, char>>{{{1, 'a'}}}).second.force()),
            (std::vector<char>{'a'}));
}

// ---- Product ---------------------------------------------------------------------------------

using PLO = Product<List<Hole>, std::optional<Hole>, int>;
using PLOT = Product<List<Hole>, std::optional<Hole>, TI>;
// The kind is the product with its holes unfilled; the last argument is the element type that both
// parts hold.
static_assert(P::RepeatWithIndexType<PLO> && P::UnzipType<PLO> && P::AlignType<PLO>);
static_assert(!P::UnalignType<PLO>);  // lists have no Unalign
using PMO = Product<std::optional<Hole>, std::optional<Hole>, int>;
static_assert(P::UnalignType<PMO>);

TEST(PairwickProduct, Tables) {
  const PLO x = base::Pair(L{1, 2}, Opt(7));
  const PLO y = base::Pair(L{10}, Opt());
  // Each part is aligned with its counterpart alone: the lists give two positions and the
  // optionals one, where 7 has no partner and becomes This.
  auto al = P::align(x, y);
  EXPECT_EQ(al.first.toVector(), (std::vector<TI>{TI(1, 10), TI(This(2))}));
  EXPECT_EQ(al.second, std::optional<TI>(TI(This(7))));
  auto n = P::nil<PLO>();
  EXPECT_TRUE(n.first.null());
  EXPECT_EQ(n.second, Opt());
  auto z = P::zip(x, base::Pair(L{3, 4, 5}, Opt(1)));
  EXPECT_EQ(z.first.toVector(), (std::vector<std::pair<int, int>>{{1, 3}, {2, 4}}));
  EXPECT_EQ(z.second, (std::optional<std::pair<int, int>>(std::pair(7, 1))));
  // Each part repeats in its own way: the list without end, the optional as a single value.
  auto rep = P::repeat<Product<List<Hole>, std::optional<Hole>, Hole>>(5);
  EXPECT_EQ(rep.first.take(2).toVector(), (std::vector<int>{5, 5}));
  EXPECT_EQ(rep.second, Opt(5));
}

TEST(PairwickProduct, IndicesAreLeftForTheFirstPartAndRightForTheSecond) {
  using Ix = Either<std::size_t, Unit>;
  const PLO x = base::Pair(L{1, 2}, Opt(7));
  const PLO y = base::Pair(L{10}, Opt());
  // The function sees which part it is in: list positions arrive as Left with their number, and
  // the optional's only place as Right of unit.
  auto ia = P::ialignWith([](const Ix& i, const TI&) { return i; }, x, y);
  EXPECT_EQ(ia.first.toVector(),
            (std::vector<Ix>{Ix(base::Left<std::size_t>(0)), Ix(base::Left<std::size_t>(1))}));
  EXPECT_EQ(ia.second, std::optional<Ix>(Ix(base::Right(base::unit))));
  auto iz = P::izipWith([](const Ix& i, int, int) { return i; }, x, x);
  EXPECT_EQ(iz.first.length(), 2u);
  EXPECT_EQ(iz.second, std::optional<Ix>(Ix(base::Right(base::unit))));
  auto ir =
      P::irepeat<Product<List<Hole>, std::optional<Hole>, Hole>>([](const Ix& i) { return i; });
  EXPECT_EQ(ir.first.take(2).toVector(),
            (std::vector<Ix>{Ix(base::Left<std::size_t>(0)), Ix(base::Left<std::size_t>(1))}));
  EXPECT_EQ(ir.second, std::optional<Ix>(Ix(base::Right(base::unit))));
}

TEST(PairwickProduct, UnalignAndUnzip) {
  using PO = Product<std::optional<Hole>, std::optional<Hole>, TI>;
  // The first part holds both values and splits into 1 and 2. The second holds only That, so the
  // left product gets an empty optional and the right one gets 3.
  const PO z{std::optional<TI>(TI(1, 2)), std::optional<TI>(TI(That(3)))};
  auto [a, b] = P::unalign(z);
  EXPECT_EQ(a.force(), (PMO{Opt(1), Opt()}));
  EXPECT_EQ(b.force(), (PMO{Opt(2), Opt(3)}));
  using PP = Product<List<Hole>, std::optional<Hole>, std::pair<int, char>>;
  const PP pz{List<std::pair<int, char>>{{1, 'a'}, {2, 'b'}},
              std::optional<std::pair<int, char>>(std::pair(3, 'c'))};
  // Each half is a complete product, with the list and the optional both split, and is computed
  // when forced.
  auto [c, d] = P::unzip(pz);
  EXPECT_EQ(c.force().first.toVector(), (std::vector<int>{1, 2}));
  EXPECT_EQ(c.force().second, Opt(3));
  EXPECT_EQ(d.force().first.toVector(), (std::vector<char>{'a', 'b'}));
  EXPECT_EQ(d.force().second, std::optional<char>('c'));
}

// ---- Compose ---------------------------------------------------------------------------------

using CLL = Compose<List<Hole>, List<Hole>, int>;
using LL = List<L>;
static_assert(P::RepeatWithIndexType<CLL> && P::UnzipType<CLL> && P::AlignType<CLL>);
static_assert(!P::UnalignType<CLL>);

// Reads the outer list and each inner list to the end, so both levels must be finite.
template <class A>
std::vector<std::vector<A>> nested(const Compose<List<Hole>, List<Hole>, A>& c) {
  std::vector<std::vector<A>> out;
  for (const List<A>& inner : c.value) out.push_back(inner.toVector());
  return out;
}

TEST(PairwickCompose, AlignAndZipOfListsOfLists) {
  const CLL x{LL{L{1, 2}, L{3}}};
  const CLL y{LL{L{10}}};
  // The outer lists are aligned first. Where both have a row, the two rows are aligned in turn;
  // where only x has one, each element of that row becomes This. Swapping the arguments below
  // turns those into That.
  EXPECT_EQ(nested(P::align(x, y)),
            (std::vector<std::vector<TI>>{{TI(1, 10), TI(This(2))}, {TI(This(3))}}));
  EXPECT_EQ(nested(P::align(y, x)),
            (std::vector<std::vector<TI>>{{TI(10, 1), TI(That(2))}, {TI(That(3))}}));
  // Zipping cuts at both levels: the row holding 3 has no outer partner and is dropped, and 30 has
  // no inner partner.
  EXPECT_EQ(nested(P::zip(x, CLL{LL{L{10, 20, 30}}})),
            (std::vector<std::vector<std::pair<int, int>>>{{{1, 10}, {2, 20}}}));
  EXPECT_TRUE(P::nil<CLL>().value.null());
  // The composed index: element 3 is reached at (1, 0).
  using Ix = std::pair<std::size_t, std::size_t>;
  // The outer position comes first in the index pair, and the inner count starts again at 0 in
  // each row.
  EXPECT_EQ(nested(P::ialignWith([](const Ix& i, const TI&) { return i; }, x, y)),
            (std::vector<std::vector<Ix>>{{{0, 0}, {0, 1}}, {{1, 0}}}));
  EXPECT_EQ(nested(P::izipWith([](const Ix& i, int, int) { return i; }, x, x)),
            (std::vector<std::vector<Ix>>{{{0, 0}, {0, 1}}, {{1, 0}}}));
}

TEST(PairwickCompose, RepeatIsEndlessBothWaysAndZipKeepsTheBoundedShape) {
  using CH = Compose<List<Hole>, List<Hole>, Hole>;
  auto rep = P::repeat<CH>(0);
  // Both levels are endless, so a prefix has to be taken at each before anything is turned into a
  // vector.
  EXPECT_EQ(rep.value.take(2).toVector()[1].take(3).toVector(), (std::vector<int>{0, 0, 0}));
  const CLL x{LL{L{1, 2}, L{}, L{3}}};
  // The bounded side sets the shape at both levels, and an empty inner list stays as an empty row
  // instead of vanishing.
  EXPECT_EQ(nested(P::zip(x, rep)),
            (std::vector<std::vector<std::pair<int, int>>>{{{1, 0}, {2, 0}}, {}, {{3, 0}}}));
  using Ix = std::pair<std::size_t, std::size_t>;
  auto ir = P::irepeat<CH>([](const Ix& i) { return i; });
  // Dropping two outer rows leads to the row of index 2, which shows that the outer index counts
  // from the start of the whole value.
  EXPECT_EQ(ir.value.drop(2).head().take(2).toVector(), (std::vector<Ix>{{2, 0}, {2, 1}}));
}

TEST(PairwickCompose, UnzipAndInnerPairwickOnly) {
  using CP = Compose<List<Hole>, List<Hole>, std::pair<int, char>>;
  using LP = List<std::pair<int, char>>;
  const CP z{List<LP>{LP{{1, 'a'}, {2, 'b'}}, LP{{3, 'c'}}}};
  // The outer shape goes to both halves: rows of two and one elements on each side.
  auto [a, b] = P::unzip(z);
  EXPECT_EQ(nested(a.force()), (std::vector<std::vector<int>>{{1, 2}, {3}}));
  EXPECT_EQ(nested(b.force()), (std::vector<std::vector<char>>{{'a', 'b'}, {'c'}}));
  // The outer kind needs Align for nil; the inner kind only Pairwick (NonEmpty has no nil).
  using CN = Compose<List<Hole>, base::NonEmpty<Hole>, int>;
  static_assert(P::AlignType<CN>);
  EXPECT_TRUE(P::nil<CN>().value.null());
  // An optional outer kind over lists: outer positions decide.
  using COL = Compose<std::optional<Hole>, List<Hole>, int>;
  const COL p{std::optional<L>(L{1, 2})};
  const COL q{std::optional<L>()};
  // q has no list at all, so p's list is kept whole and each of its elements becomes This.
  auto r = P::align(p, q);
  EXPECT_EQ(r.value->toVector(), (std::vector<TI>{TI(This(1)), TI(This(2))}));
}

}  // namespace
