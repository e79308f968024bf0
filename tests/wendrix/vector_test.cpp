// The indexed tables of the boxed vector, as this module offers them: index and argument
// order, slices with an offset, empty vectors, deferral of imap, and the shared laws.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Data/Functor/WithIndex/Instances.hpp"
#include "support/IndexedLaws.hpp"

namespace {

using base::Vector;
using V = Vector<int>;
using I = base::IndexOf<V>;

static_assert(base::TraversableWithIndexType<V>);

// Spells out one call with its index and element, so that a joined string shows which calls were
// made and in what order.
std::string call(I i, int x) { return "f(" + std::to_string(i) + "," + std::to_string(x) + ")"; }

TEST(VectorIndexed, IndexAndArgumentOrder) {
  const V v{10, 20, 30};
  EXPECT_EQ(base::ifoldr(
                [](I i, int x, const base::Lazy<std::string>& r) {
                  return "f(" + std::to_string(i) + "," + std::to_string(x) + "," + r.force() + ")";
                },
                std::string("z"), v),
            "f(0,10,f(1,20,f(2,30,z)))");
  EXPECT_EQ(base::ifoldr_(
                [](I i, int x, std::string r) {
                  return "f(" + std::to_string(i) + "," + std::to_string(x) + "," + r + ")";
                },
                std::string("z"), v),
            "f(0,10,f(1,20,f(2,30,z)))");
  // Left folds nest the other way: index 0 is innermost beside z, and the last index makes the
  // outermost call.
  EXPECT_EQ(base::ifoldl(
                [](I i, const base::Lazy<std::string>& a, int x) {
                  return "f(" + std::to_string(i) + "," + a.force() + "," + std::to_string(x) + ")";
                },
                std::string("z"), v),
            "f(2,f(1,f(0,z,10),20),30)");
  EXPECT_EQ(base::ifoldl_(
                [](I i, std::string a, int x) {
                  return "f(" + std::to_string(i) + "," + a + "," + std::to_string(x) + ")";
                },
                std::string("z"), v),
            "f(2,f(1,f(0,z,10),20),30)");
  // ifoldMap: f(0, x0) <> (f(1, x1) <> (f(2, x2) <> mempty)) for a string monoid, in order.
  EXPECT_EQ(base::ifoldMap(call, v), "f(0,10)f(1,20)f(2,30)");
  // Concatenation is associative and "" is its identity, so the strict grouping from the left
  // gives the same string as the lazy one.
  EXPECT_EQ(base::ifoldMap_(call, v), "f(0,10)f(1,20)f(2,30)");
  EXPECT_EQ(base::imap(call, v).toVector(),
            (std::vector<std::string>{"f(0,10)", "f(1,20)", "f(2,30)"}));
  std::vector<I> order;
  const auto t = base::itraverse(
      [&order](I i, int x) {
        order.push_back(i);
        // Adding the index makes the results depend on it: 10 + 0, 20 + 1, 30 + 2.
        return std::optional<int>(x + static_cast<int>(i));
      },
      v);
  EXPECT_EQ(order, (std::vector<I>{0, 1, 2}));
  EXPECT_EQ(t, std::optional<V>(V{10, 21, 32}));
}

TEST(VectorIndexed, ASliceCountsFromItsFirstElement) {
  const V whole{1, 2, 3, 4, 5, 6};
  const V s = whole.slice(2, 3);  // 3, 4, 5
  EXPECT_EQ(base::ifoldMap(call, s), "f(0,3)f(1,4)f(2,5)");
  // Gives 0 * 100 + 3, 1 * 100 + 4 and 2 * 100 + 5. Indices counted in whole would start with 203.
  const auto m = base::imap([](I i, int x) { return static_cast<int>(i) * 100 + x; }, s);
  EXPECT_EQ(m.toVector(), (std::vector<int>{3, 104, 205}));
  // Writes the indices as decimal digits: 0, then 0 * 10 + 1, then 1 * 10 + 2 = 12.
  EXPECT_EQ(base::ifoldl_([](I i, int acc, int) { return acc * 10 + static_cast<int>(i); }, 0, s),
            12);
  // drop(4) leaves 5 and 6, again counted from 0, so 5 - 0 and 6 - 1 are both 5. One choice per
  // element makes one resulting vector.
  EXPECT_EQ(base::itraverse([](I i, int x) { return std::vector<int>{x - static_cast<int>(i)}; },
                            whole.drop(4)),
            (std::vector<V>{V{5, 5}}));
}

TEST(VectorIndexed, EmptyVectors) {
  const V e;
  EXPECT_TRUE(base::imap(call, e).null());
  EXPECT_EQ(base::ifoldMap_(call, e), "");
  EXPECT_EQ(base::ifoldMap(call, e), "");
  // An accumulator that comes back as 7 shows that no step ran, as each would add 1.
  EXPECT_EQ(base::ifoldl([](I, const base::Lazy<int>& a, int) { return a.force() + 1; }, 7, e), 7);
  EXPECT_EQ(base::ifoldl_([](I, int a, int) { return a + 1; }, 7, e), 7);
  EXPECT_EQ(base::ifoldr_([](I, int, int a) { return a + 1; }, 7, e), 7);
  EXPECT_EQ(base::itraverse([](I, int x) { return std::optional<int>(x); }, e),
            std::optional<V>(e));
  // An empty slice of a vector that has elements: its length of 0 must count, not the storage
  // behind it.
  const V sliced = V{1, 2}.slice(1, 0);
  EXPECT_TRUE(base::imap(call, sliced).null());
}

TEST(VectorIndexed, ImapDefersEveryCall) {
  int calls = 0;
  const V v{1, 2, 3};
  const auto m = base::imap(
      [&calls](I i, int x) {
        ++calls;
        // The failure waits inside element 1. It must surface neither when m is built nor when
        // another element is read.
        if (i == 1) throw std::runtime_error("f(1)");
        return x * 2;
      },
      v);
  EXPECT_EQ(calls, 0);
  // The length is known without computing any element.
  EXPECT_EQ(m.length(), 3u);
  // Reading index 2 runs f for that element alone, 3 * 2 = 6, and passes over the one that throws.
  EXPECT_EQ(m[2], 6);
  EXPECT_EQ(calls, 1);
  EXPECT_THROW(m[1], std::runtime_error);
}

TEST(VectorIndexed, Laws) {
  // Generated lists may be empty, so the laws cover that case as well.
  testsupport::checkIndexedLaws(
      rc::gen::map(rc::gen::arbitrary<std::vector<int>>(),
                   [](const std::vector<int>& xs) { return V::fromRange(xs); }),
      [](int x) { return x ^ 0x7007; });
}

}  // namespace
