// Alignment of lists, zip lists and non-empty lists, and the padded zips, against a model over
// std::vector.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Data/Pairwick.hpp"
#include "pairwick/Model.hpp"
#include "qxbase/Monoids.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/ShowReadList.hpp"
#include "pairwick/Generators.hpp"
#include "support/Property.hpp"

namespace {

namespace P = Data::Pairwick;
using base::List;
using base::That;
using base::These;
using base::This;
using L = List<int>;
using TI = These<int, int>;
using LH = List<base::Hole>;
using Opt = std::optional<int>;

static_assert(P::RepeatWithIndexType<L> && P::UnzipType<L> && P::AlignType<L>);
static_assert(!P::UnalignType<L>);
static_assert(P::RepeatWithIndexType<base::ZipList<int>> && P::AlignType<base::ZipList<int>>);
static_assert(P::RepeatWithIndexType<base::NonEmpty<int>> && P::UnzipType<base::NonEmpty<int>>);
static_assert(!P::AlignType<base::NonEmpty<int>> && !P::UnalignType<base::NonEmpty<int>>);

template <class T>
std::vector<T> firstN(const List<T>& xs, std::size_t n) {
  return xs.take(n).toVector();
}

using pairwick_test::modelAlign;

TEST(PairwickList, AlignTable) {
  struct Case {
    std::vector<int> xs, ys;
    std::vector<TI> want;
  };
  const Case cases[] = {
      {{1, 2, 3}, {10}, {TI(1, 10), TI(This(2)), TI(This(3))}},
      {{}, {7, 8}, {TI(That(7)), TI(That(8))}},
      {{}, {}, {}},
      {{1}, {2}, {TI(1, 2)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(P::align(L::fromVector(c.xs), L::fromVector(c.ys)).toVector(), c.want);
    EXPECT_EQ(
        P::align(base::ZipList<int>{L::fromVector(c.xs)}, base::ZipList<int>{L::fromVector(c.ys)})
            .value.toVector(),
        c.want);
  }
  EXPECT_TRUE((P::nil<LH, int>().null()));
  EXPECT_EQ(base::show(P::align(L{1, 2}, L{5})), "[These 1 5,This 2]");
}

TEST(PairwickList, EndlessListsAlignAndZip) {
  const L nat = P::irepeat<LH>([](std::size_t k) { return static_cast<int>(k); });
  EXPECT_EQ(firstN(nat, 4), (std::vector<int>{0, 1, 2, 3}));
  // An endless first list with [1, 2]: two These, then This without end.
  auto al = P::align(nat, L{1, 2});
  EXPECT_EQ(firstN(al, 5),
            (std::vector<TI>{TI(0, 1), TI(1, 2), TI(This(2)), TI(This(3)), TI(This(4))}));
  auto ar = P::align(L{5}, nat);
  EXPECT_EQ(firstN(ar, 3), (std::vector<TI>{TI(5, 0), TI(That(1)), TI(That(2))}));
  // zip with repeat keeps the bounded list's length.
  EXPECT_EQ(P::zip(L{1, 2, 3}, P::repeat<LH>(0)).toVector(),
            (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}}));
  EXPECT_EQ(P::zip(L{1, 2, 3}, L{10}).toVector(), (std::vector<std::pair<int, int>>{{1, 10}}));
}

TEST(PairwickList, FunctionsRunWhenTheirElementIsRead) {
  auto fail = [](const TI& t) -> int {
    if (t.isThat()) throw std::runtime_error("g");
    return *t.here();
  };
  auto r = P::alignWith(fail, L{1}, L{5, 6});
  EXPECT_EQ(r.length(), 2u);  // the spine is read, no element
  EXPECT_EQ(r.head(), 1);
  EXPECT_THROW(r.tail().head(), std::runtime_error);
  auto z = P::izipWith(
      [](std::size_t i, int, int) -> int {
        if (i == 1) throw std::runtime_error("g");
        return 0;
      },
      L{1, 2}, L{3, 4});
  EXPECT_EQ(z.length(), 2u);
  EXPECT_EQ(z.head(), 0);
  EXPECT_THROW(z.tail().head(), std::runtime_error);
}

// An element combined from two deferred elements reads the left one first: when it fails, the
// element fails with its error and the right one is never computed.
TEST(PairwickList, ALeftFailureLeavesTheRightElementUncomputed) {
  int rightRuns = 0;
  const L left =
      L::cons(base::Lazy<int>::defer([]() -> int { throw std::runtime_error("left"); }), L());
  const L right = L::cons(base::Lazy<int>::defer([&rightRuns] { return ++rightRuns; }), L());
  using ZL = base::ZipList<int>;
  EXPECT_THROW((void)P::align(left, right).head(), std::runtime_error);
  EXPECT_THROW((void)P::zip(left, right).head(), std::runtime_error);
  EXPECT_THROW((void)P::zip(ZL{left}, ZL{right}).value.head(), std::runtime_error);
  EXPECT_THROW((void)P::lpadZip(left, right).head(), std::runtime_error);
  EXPECT_EQ(rightRuns, 0);
  EXPECT_EQ(P::align(right, L{5}).head(), TI(1, 5));
  EXPECT_EQ(rightRuns, 1);
}

TEST(PairwickList, Unzip) {
  using PL = List<std::pair<int, char>>;
  auto [a, b] = P::unzip(PL{{1, 'a'}, {2, 'b'}});
  EXPECT_EQ(a.force().toVector(), (std::vector<int>{1, 2}));
  EXPECT_EQ(b.force().toVector(), (std::vector<char>{'a', 'b'}));
  // Each element's g runs once, shared by both halves, and only as far as read.
  int calls = 0;
  auto [x, y] = P::unzipWith(
      [&calls](int v) {
        ++calls;
        return std::pair(v, v * 2);
      },
      P::irepeat<LH>([](std::size_t k) { return static_cast<int>(k); }));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(firstN(x.force(), 3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(firstN(y.force(), 3), (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(calls, 3);
  // The zip list's halves do not examine their list before they are read.
  auto [u, v] = P::unzip(base::ZipList<std::pair<int, int>>{List<std::pair<int, int>>::defer(
      []() -> List<std::pair<int, int>> { throw std::runtime_error("examined"); })});
  EXPECT_THROW(u.force().value.null(), std::runtime_error);
}

TEST(PairwickZipList, ZipDoesNotExamineTheSecondAfterAnEmptyFirst) {
  using ZL = base::ZipList<int>;
  const ZL boom{L::defer([]() -> L { throw std::runtime_error("examined"); })};
  EXPECT_TRUE(P::zip(ZL{}, boom).value.null());
  EXPECT_THROW(P::zip(ZL{L{1}}, boom).value.null(), std::runtime_error);
  EXPECT_EQ(P::zip(ZL{L{1, 2}}, ZL{L{3}}).value.toVector(),
            (std::vector<std::pair<int, int>>{{1, 3}}));
  EXPECT_EQ(P::izipWith([](std::size_t i, int a, int b) { return static_cast<int>(i) + a * b; },
                        ZL{L{1, 2}}, ZL{L{3, 4}})
                .value.toVector(),
            (std::vector<int>{3, 9}));
  EXPECT_EQ(P::irepeat<base::ZipList<base::Hole>>([](std::size_t k) { return k * 2; })
                .value.take(3)
                .toVector(),
            (std::vector<std::size_t>{0, 2, 4}));
}

TEST(PairwickNonEmpty, Table) {
  using NE = base::NonEmpty<int>;
  const NE a(1, L{2});
  const NE b(10, L{});
  auto al = P::align(a, b);
  EXPECT_EQ(al.head(), TI(1, 10));
  EXPECT_EQ(al.tail().toVector(), (std::vector<TI>{TI(This(2))}));
  EXPECT_EQ(P::alignWith([](const TI& t) { return t.isThese(); }, a, b).toList().toVector(),
            (std::vector<bool>{true, false}));
  EXPECT_EQ(P::ialignWith([](std::size_t i, const TI&) { return i; }, a, NE(5, L{6, 7}))
                .toList()
                .toVector(),
            (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(P::zip(a, NE(5, L{6, 7})).toList().toVector(),
            (std::vector<std::pair<int, int>>{{1, 5}, {2, 6}}));
  EXPECT_EQ(
      P::izipWith([](std::size_t i, int x, int y) { return static_cast<int>(i) * 100 + x + y; }, a,
                  NE(5, L{6, 7}))
          .toList()
          .toVector(),
      (std::vector<int>{6, 108}));
  EXPECT_EQ(P::repeat<base::NonEmpty<base::Hole>>(4).toList().take(3).toVector(),
            (std::vector<int>{4, 4, 4}));
  EXPECT_EQ(P::irepeat<base::NonEmpty<base::Hole>>([](std::size_t k) { return k + 1; })
                .toList()
                .take(3)
                .toVector(),
            (std::vector<std::size_t>{1, 2, 3}));
  int calls = 0;
  auto [x, y] = P::unzipWith(
      [&calls](int v) {
        ++calls;
        return std::pair(v, -v);
      },
      a);
  EXPECT_EQ(x.force().toList().toVector(), (std::vector<int>{1, 2}));
  EXPECT_EQ(y.force().toList().toVector(), (std::vector<int>{-1, -2}));
  EXPECT_EQ(calls, 2);
}

// ---- The free operations over lists ----------------------------------------------------------

using PadL = std::vector<std::pair<Opt, int>>;
using PadR = std::vector<std::pair<int, Opt>>;

TEST(PairwickFree, PaddedZipsTable) {
  EXPECT_EQ(P::lpadZip(L{1, 2, 3}, L{10}).toVector(), (PadL{{1, 10}}));
  EXPECT_EQ(P::lpadZip(L{1}, L{10, 20}).toVector(), (PadL{{1, 10}, {std::nullopt, 20}}));
  EXPECT_TRUE(P::lpadZip(L{1}, L{}).null());
  EXPECT_EQ(P::rpadZip(L{1, 2}, L{10}).toVector(), (PadR{{1, 10}, {2, std::nullopt}}));
  EXPECT_EQ(P::padZip(L{1}, L{}).toVector(), (std::vector<std::pair<Opt, Opt>>{{1, std::nullopt}}));
  EXPECT_TRUE(P::padZip(L{}, L{}).null());
  using Sum = base::Additive<int>;
  using LS = List<Sum>;
  EXPECT_EQ(P::salign(LS{{1}, {2}, {3}}, LS{{10}}).toVector(), (std::vector<Sum>{{11}, {2}, {3}}));
  using S = List<std::string>;
  EXPECT_EQ(P::salign(S{"a"}, S{"b"}).toVector(), (std::vector<std::string>{"ab"}));
}

TEST(PairwickFree, UnzipDefaultDoesNotExamineTheContainer) {
  using PL = List<std::pair<int, char>>;
  int looks = 0;
  const PL boom = PL::defer([&looks]() -> PL {
    ++looks;
    throw std::runtime_error("examined");
  });
  auto [a, b] = P::unzipDefault(boom);
  const L first = a.force();  // a half of the list's shape, itself not yet examined
  EXPECT_EQ(looks, 0);
  EXPECT_THROW(first.null(), std::runtime_error);
  auto [c, d] = P::unzipDefault(PL{{1, 'a'}, {2, 'b'}});
  EXPECT_EQ(c.force().toVector(), (std::vector<int>{1, 2}));
  EXPECT_EQ(d.force().toVector(), (std::vector<char>{'a', 'b'}));
}

TEST(PairwickFree, PaddedZipsEndWithTheBoundedList) {
  const L nat = P::irepeat<LH>([](std::size_t k) { return static_cast<int>(k); });
  // The padded-against list is endless: the result still ends with the other list.
  EXPECT_EQ(P::lpadZip(nat, L{7, 8}).toVector(), (PadL{{0, 7}, {1, 8}}));
  EXPECT_EQ(P::rpadZip(L{7, 8}, nat).toVector(), (PadR{{7, 0}, {8, 1}}));
  EXPECT_EQ(
      P::lpadZipWith([](Opt a, int b) { return a.value_or(-1) + b; }, L{1}, L{10, 20}).toVector(),
      (std::vector<int>{11, 19}));
}

// ---- Properties against the vector model ------------------------------------------------------

QX_PROPERTY(PairwickListProps, AlignMatchesTheModel) {
  const std::vector<int> xs = pairwick_test::anyInts();
  const std::vector<int> ys = pairwick_test::anyInts();
  const L lx = L::fromVector(xs);
  const L ly = L::fromVector(ys);
  const auto want = modelAlign(xs, ys);
  RC_ASSERT(P::align(lx, ly).toVector() == want);
  // zip is align restricted to These.
  std::vector<std::pair<int, int>> both;
  for (const TI& t : want)
    if (t.isThese()) both.emplace_back(*t.here(), *t.there());
  RC_ASSERT(P::zip(lx, ly).toVector() == both);
  // ialignWith and izipWith pass the model's positions.
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < want.size(); ++i) positions.push_back(i);
  RC_ASSERT(P::ialignWith([](std::size_t i, const TI&) { return i; }, lx, ly).toVector() ==
            positions);
  positions.resize(both.size());
  RC_ASSERT(P::izipWith([](std::size_t i, int, int) { return i; }, lx, ly).toVector() == positions);
  // padZip keeps both sides.
  auto padded = P::padZip(lx, ly).toVector();
  RC_ASSERT(padded.size() == want.size());
  // A prefix of aligning with an endless list is the model's prefix, padded with This/That.
  const L endless = L::repeat(0);
  const auto pre = P::align(lx, endless).take(xs.size() + 2).toVector();
  for (std::size_t i = 0; i < pre.size(); ++i)
    RC_ASSERT(pre[i] == (i < xs.size() ? TI(xs[i], 0) : TI(That(0))));
}

QX_PROPERTY(PairwickListProps, PaddedZipsMatchTheModel) {
  const std::vector<int> xs = pairwick_test::anyInts();
  const std::vector<int> ys = pairwick_test::anyInts();
  PadL want;
  for (std::size_t k = 0; k < ys.size(); ++k)
    want.emplace_back(k < xs.size() ? Opt(xs[k]) : Opt(), ys[k]);
  RC_ASSERT(P::lpadZip(L::fromVector(xs), L::fromVector(ys)).toVector() == want);
  PadR wantR;
  for (std::size_t k = 0; k < xs.size(); ++k)
    wantR.emplace_back(xs[k], k < ys.size() ? Opt(ys[k]) : Opt());
  RC_ASSERT(P::rpadZip(L::fromVector(xs), L::fromVector(ys)).toVector() == wantR);
}

QX_PROPERTY(PairwickListProps, UnzipOfZipGivesThePrefixes) {
  const std::vector<int> xs = pairwick_test::anyInts();
  const std::vector<int> ys = pairwick_test::anyInts();
  auto [a, b] = P::unzip(P::zip(L::fromVector(xs), L::fromVector(ys)));
  const std::size_t n = std::min(xs.size(), ys.size());
  RC_ASSERT(a.force().toVector() == std::vector<int>(xs.begin(), xs.begin() + n));
  RC_ASSERT(b.force().toVector() == std::vector<int>(ys.begin(), ys.begin() + n));
}

TEST(PairwickList, LongListsWalkWithoutRecursion) {
  const std::size_t n = 200000;
  const L big = P::irepeat<LH>([](std::size_t k) { return static_cast<int>(k); }).take(n);
  const L small{1};
  std::size_t count = 0;
  for (const TI& t : P::align(small, big)) count += t.isThat() ? 1 : 0;
  EXPECT_EQ(count, n - 1);
  auto [a, b] = P::unzip(P::zip(big, big));
  EXPECT_EQ(b.force().length(), n);
  EXPECT_EQ(a.force().length(), n);
}

// ---- Deep nesting -------------------------------------------------------------------------------

// One layer of a list operation over two lists and the same operation on the vector model.
// Every combined element is a sum kept below 1000, so 10^5 layers cannot overflow.
struct NestCase {
  const char* name;
  L (*layer)(const L&, const L&);
  std::vector<int> (*model)(const std::vector<int>&, const std::vector<int>&);
};

int below1000(long v) { return static_cast<int>(v % 1000); }
int sumOf(const TI& t) {
  return below1000(t.these([](int a) { return long{a}; }, [](int b) { return long{b}; },
                           [](int a, int b) { return long{a} + b; }));
}

std::vector<int> alignSums(const std::vector<int>& v, const std::vector<int>& w) {
  std::vector<int> out;
  for (const TI& t : modelAlign(v, w)) out.push_back(sumOf(t));
  return out;
}
// One element per element of w: w's plus v's where v has one.
std::vector<int> lpadSums(const std::vector<int>& v, const std::vector<int>& w) {
  std::vector<int> out;
  for (std::size_t k = 0; k < w.size(); ++k)
    out.push_back(below1000(long{w[k]} + (k < v.size() ? v[k] : 0)));
  return out;
}
std::vector<int> zipSums(const std::vector<int>& v, const std::vector<int>& w) {
  std::vector<int> out;
  for (std::size_t k = 0; k < std::min(v.size(), w.size()); ++k)
    out.push_back(below1000(long{v[k]} + w[k]));
  return out;
}

// One case per way a pairwick list operation walks its inputs (the others are these with a
// mapping over the result, or base's own list operations).
const NestCase nestCases[] = {
    {"alignWith", [](const L& a, const L& b) { return P::alignWith(sumOf, a, b); }, alignSums},
    {"lpadZipWith",
     [](const L& a, const L& b) {
       return P::lpadZipWith([](const Opt& x, int y) { return below1000(long{y} + x.value_or(0)); },
                             a, b);
     },
     lpadSums},
    {"zip list zip, then map",
     [](const L& a, const L& b) {
       return P::zip(base::ZipList<int>{a}, base::ZipList<int>{b})
           .value.map(
               [](const std::pair<int, int>& p) { return below1000(long{p.first} + p.second); });
     },
     zipSums},
    {"unzipWith, one half",
     [](const L& a, const L& b) {
       return P::unzipWith(
                  [](const std::pair<int, int>& p) {
                    return std::pair(below1000(long{p.first} + p.second), 0);
                  },
                  a.zip(b))
           .first.force();
     },
     zipSums},
};

// Each operation applied 10^5 times, the new list always an operand of the next layer: once on
// the left, once on the right. The other operand is a fresh deferred list on every third layer
// and an evaluated one on the others. The deepest element is read first, then every element,
// against the model: forcing waits on the heap, never one C++ call per layer.
TEST(PairwickListDepth, NestedLayersAreReadWithConstantStack) {
  constexpr int layers = 100'000;
  const std::vector<int> fixed{1, 2};
  const L fixedList = L::fromVector(fixed);
  for (const NestCase& c : nestCases) {
    L left{4}, right{4};
    std::vector<int> modelLeft{4}, modelRight{4};
    for (int i = 0; i < layers; ++i) {
      const L other = i % 3 ? fixedList : fixedList.map([](int x) { return x; });
      left = c.layer(left, other);
      right = c.layer(other, right);
      modelLeft = c.model(modelLeft, fixed);
      modelRight = c.model(fixed, modelRight);
    }
    ASSERT_FALSE(modelLeft.empty() || modelRight.empty()) << c.name;
    EXPECT_EQ(left.head(), modelLeft.front()) << c.name;
    EXPECT_EQ(right.head(), modelRight.front()) << c.name;
    EXPECT_EQ(left.toVector(), modelLeft) << c.name;
    EXPECT_EQ(right.toVector(), modelRight) << c.name;
  }
}

}  // namespace
