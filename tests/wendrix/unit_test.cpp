// The indexed tables of Solo and Tagged: one call with the unit index, argument order, and the
// laws shared by every indexed table.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <optional>
#include <string>
#include <vector>

#include "Data/Functor/WithIndex/Instances.hpp"
#include "support/IndexedLaws.hpp"

namespace {

using base::Solo;
using base::Tagged;
using base::Unit;
// Used only as a type, to tell one Tagged from another; no object of it is needed.
struct Tag {};
using T = Tagged<Tag, int>;

static_assert(base::TraversableWithIndexType<Solo<int>>);
static_assert(base::TraversableWithIndexType<T>);
static_assert(std::is_same_v<base::IndexOf<Solo<int>>, Unit>);
static_assert(std::is_same_v<base::IndexOf<T>, Unit>);

// Every fold calls f exactly once, with the unit index and the arguments in the fixed order.
template <class C>
void checkOneCall(const C& c) {
  // Shared by all six folds below and checked once at the end. The expected results are written
  // for a container holding 7.
  int calls = 0;
  EXPECT_EQ(base::ifoldr(
                [&](Unit, int x, const base::Lazy<std::string>& z) {
                  // z arrives already evaluated, so force() only reads it.
                  ++calls;
                  return std::to_string(x) + "|" + z.force();
                },
                std::string("z"), c),
            "7|z");
  EXPECT_EQ(base::ifoldr_(
                [&](Unit, int x, std::string z) {
                  ++calls;
                  return std::to_string(x) + "|" + z;
                },
                std::string("z"), c),
            "7|z");
  EXPECT_EQ(base::ifoldl(
                [&](Unit, const base::Lazy<std::string>& z, int x) {
                  ++calls;
                  return z.force() + "|" + std::to_string(x);
                },
                std::string("z"), c),
            "z|7");
  EXPECT_EQ(base::ifoldl_(
                [&](Unit, std::string z, int x) {
                  ++calls;
                  return z + "|" + std::to_string(x);
                },
                std::string("z"), c),
            "z|7");
  // ifoldMap gives f's result itself: a type without a monoid is fine.
  struct NoMonoid {
    int v;
  };
  // Compiles only as long as ifoldMap asks for no Monoid of the result type, since NoMonoid has
  // none.
  EXPECT_EQ(base::ifoldMap(
                [&](Unit, int x) {
                  ++calls;
                  return NoMonoid{x};
                },
                c)
                .v,
            7);
  // ifoldMap_ is mempty <> f(unit, x).
  EXPECT_EQ(base::ifoldMap_(
                [&](Unit, int x) {
                  ++calls;
                  return std::vector<int>{x};
                },
                c),
            std::vector<int>{7});
  // Each result above already needs at least one call from its fold, so a total of six means
  // exactly one each.
  EXPECT_EQ(calls, 6);
}

TEST(Solo, EachFoldCallsOnce) { checkOneCall(Solo<int>{7}); }
TEST(Tagged, EachFoldCallsOnce) { checkOneCall(T{7}); }

TEST(Solo, MapAndTraverse) {
  EXPECT_EQ(base::imap([](Unit, int x) { return std::to_string(x); }, Solo<int>{4}),
            Solo<std::string>{"4"});
  EXPECT_EQ(base::itraverse([](Unit, int x) { return std::optional<int>(x + 1); }, Solo<int>{4}),
            std::optional<Solo<int>>(Solo<int>{5}));
  // An empty optional from f leaves nothing to wrap, so the whole traversal is empty.
  EXPECT_EQ(base::itraverse([](Unit, int) { return std::optional<int>(); }, Solo<int>{4}),
            std::nullopt);
}

TEST(Tagged, MapAndTraverseKeepTheTag) {
  // The element type changes from int to double while Tag stays, which the static_assert below
  // pins down. 2 * 2.5 is exact, so comparing with == is fine.
  const auto s = base::imap([](Unit, int x) { return x * 2.5; }, T{2});
  static_assert(std::is_same_v<decltype(s), const Tagged<Tag, double>>);
  EXPECT_EQ(s.unTagged(), 5.0);
  // In the vector context each result is wrapped separately: 3 gives {3, -3}, hence two tagged
  // values in that order.
  const auto r = base::itraverse([](Unit, int x) { return std::vector<int>{x, -x}; }, T{3});
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(r, (std::vector<T>{T{3}, T{-3}}));
}

TEST(Solo, Laws) {
  // The xor with a non-zero constant never returns its input, so a mapping that was skipped cannot
  // look like one that was done.
  testsupport::checkIndexedLaws(
      rc::gen::map(rc::gen::arbitrary<int>(), [](int x) { return Solo<int>{x}; }),
      [](int x) { return x ^ 5; });
}
TEST(Tagged, Laws) {
  testsupport::checkIndexedLaws(rc::gen::map(rc::gen::arbitrary<int>(), [](int x) { return T{x}; }),
                                [](int x) { return x ^ 3; });
}

}  // namespace
