// Long lists: every operation on a million-element list runs on a thread whose stack holds
// only a small fraction of what one frame per element would need, so an operation that
// recursed once per element (building, walking, rendering, reading a million nested groups,
// dropping) would overflow it. A tree of lists nested a million deep (each element holding
// lists of its own kind) is dropped the same way, and with constant stack whichever element of
// a list holds the rest.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Rigget.hpp"
#include "rigget/Support.hpp"
#include "support/SmallStack.hpp"

using namespace Rigget;
using L64 = List<std::int64_t>;
using rigget_test::vec;

namespace {

constexpr std::int64_t n = 1000000;

// Runs body on a thread with a 1 MiB stack (4 MiB under the address sanitizer, whose frames
// are larger).
void onSmallStack(const std::function<void()>& body) {
  testsupport::onSmallStackOfBuild(std::size_t(1) << 20, body);
}

L64 countdown() {
  L64 l;
  for (std::int64_t i = n; i > 0; --i) l = Cons(i, std::move(l));
  return l;  // 1 .. n
}

TEST(RiggetDeep, BuildWalkAndDrop) {
  onSmallStack([] {
    L64 l = countdown();
    const L64 same = countdown();
    EXPECT_EQ(base::length(l), static_cast<std::size_t>(n));
    EXPECT_EQ(last(l), n);
    EXPECT_EQ(base::sum(l), n * (n + 1) / 2);
    EXPECT_EQ(
        base::foldr_([](std::int64_t x, std::int64_t acc) { return acc - x; }, std::int64_t{0}, l),
        -n * (n + 1) / 2);
    const L64 r = reverse(l);
    EXPECT_EQ(head(r), n);
    EXPECT_EQ(vec(take(3, drop(n - 3, l))), (std::vector<std::int64_t>{n - 2, n - 1, n}));
    EXPECT_EQ(base::length(init(l)), static_cast<std::size_t>(n - 1));
    EXPECT_EQ(head(initReversed(l)), n - 1);
    EXPECT_EQ(base::length(takeReversed(n, l)), static_cast<std::size_t>(n));
    const auto even = [](std::int64_t x) { return x % 2 == 0; };
    EXPECT_EQ(base::length(filter(even, l)), static_cast<std::size_t>(n / 2));
    EXPECT_EQ(base::length(filterReversed(even, l)), static_cast<std::size_t>(n / 2));
    const auto twice = [](std::int64_t x) { return 2 * x; };
    EXPECT_EQ(last(base::fmap(twice, l)), 2 * n);
    EXPECT_EQ(head(mapReversed(twice, l)), 2 * n);
    const auto small = [](std::int64_t x) { return x <= n / 2; };
    EXPECT_EQ(head(takeWhileReversed(small, l)), n / 2);
    EXPECT_EQ(head(dropWhile(small, l)), n / 2 + 1);
    auto [pre, post] = span(small, l);
    EXPECT_EQ(last(pre), n / 2);
    EXPECT_EQ(head(post), n / 2 + 1);
    auto [run, before] = spanFromEnding([](std::int64_t x) { return x > n / 2; }, l);
    EXPECT_EQ(head(run), n);
    EXPECT_EQ(head(before), n / 2);
    EXPECT_EQ(head(takeWhileFromEnding(small, l)), std::nullopt);
    EXPECT_EQ(head(dropWhileFromEnding(small, l)), n);

    const L64 both = base::sappend(l, l);
    EXPECT_EQ(base::length(both), static_cast<std::size_t>(2 * n));
    EXPECT_TRUE(l == same);
    EXPECT_TRUE(l > both);
    EXPECT_EQ(base::hash(l), base::hash(same));
    base::rnf(l);
    EXPECT_TRUE(base::elem(n, l));
    EXPECT_EQ(base::maximum(l), n);

    const auto fs = base::fmap([](std::int64_t x) { return [x](std::int64_t y) { return x + y; }; },
                               take(1, l));
    EXPECT_EQ(last(base::ap(fs, l)), n + 1);
    EXPECT_EQ(last(apZipping(fs, l)), n + 1);
    EXPECT_EQ(base::length(base::bind(l, [](std::int64_t x) { return L64{x}; })),
              static_cast<std::size_t>(n));
    const auto t = base::traverse([](std::int64_t x) { return std::optional<std::int64_t>(x); }, l);
    ASSERT_TRUE(t);
    EXPECT_EQ(last(*t), n);
    std::int64_t walked = 0;
    for (std::int64_t x : toList(l)) walked += x;
    EXPECT_EQ(walked, n * (n + 1) / 2);
    // A list nested in a list is released in a loop as well.
    List<L64> outer{l, reverse(l)};
    l = L64();
    outer = List<L64>();
  });
}

TEST(RiggetDeep, RenderAndReadAMillionNestedGroups) {
  onSmallStack([] {
    const L64 l = countdown();
    const std::string text = base::show(l);
    EXPECT_EQ(text.substr(0, 16), "Cons 1 (Cons 2 (");
    EXPECT_EQ(text.find("Cons 1000000 Nil)"), text.size() - (n - 1) - 16);
    EXPECT_EQ(text.find_first_not_of(')', text.size() - (n - 1)), std::string::npos);
    const std::optional<L64> back = base::readMaybe<L64>(text);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == l);
    // A million opening parentheses and no end: no parse, no stack.
    EXPECT_EQ(base::readMaybe<L64>(std::string(n, '(')), std::nullopt);
    std::string open;
    for (int i = 0; i < n; ++i) open += "Cons 1 (";
    EXPECT_EQ(base::readMaybe<L64>(open), std::nullopt);
  });
}

}  // namespace

namespace {
// A value that holds lists of its own kind.
struct Nested {
  std::vector<List<Nested>> kids;
};
}  // namespace

TEST(RiggetDeep, DropATreeOfListsNestedAMillionDeep) {
  for (int width : {1, 2}) {
    SCOPED_TRACE(width);
    onSmallStack([width] {
      List<Nested> top;
      for (std::int64_t i = 0; i < n; ++i) {
        Nested x;
        x.kids.push_back(std::move(top));
        top = Cons(std::move(x), width == 1 ? List<Nested>() : Cons(Nested{}, List<Nested>()));
      }
      EXPECT_EQ(base::length(top), static_cast<std::size_t>(width));
    });
  }
}

namespace {
// An s-expression: an atom (no items) or a list of s-expressions.
struct SExp {
  List<SExp> items;
};
}  // namespace

// [leaf, rest] nested a million deep, where a leaf is a list of one atom: freeing a list drops
// the leaf, then the rest, so every leaf stays pending while the rest below it is freed. And
// [rest, leaf], which frees each leaf first.
TEST(RiggetDeep, ListsOfListsAMillionDeepDropWithConstantStack) {
  const auto nested = [](bool restLast) {
    return [restLast] {
      SExp e;
      for (std::int64_t i = 0; i < n; ++i) {
        SExp leaf{List<SExp>{SExp{}}};
        e = restLast ? SExp{List<SExp>{std::move(leaf), std::move(e)}}
                     : SExp{List<SExp>{std::move(e), std::move(leaf)}};
      }
    };
  };
  testsupport::expectStackBelow(std::size_t(16) << 10, std::size_t(256) << 10,
                                {
                                    {"[leaf, rest]", nested(true)},
                                    {"[rest, leaf]", nested(false)},
                                });
}
