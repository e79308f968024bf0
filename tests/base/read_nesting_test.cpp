// Reading work grows linearly with the nesting of parentheses, for every reader that has an
// element in parentheses.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "base/NumberSupport.hpp"
#include "base/TextSupport.hpp"

namespace rd = base::read;
using base::readMaybe;

namespace {

std::string wrapped(std::size_t n, const std::string& core) {
  // wrapped(2, "1") is "((1))", and n = 0 gives the core unchanged.
  return std::string(n, '(') + core + std::string(n, ')');
}

struct NestingCase {
  const char* name;
  // Builds the input for a given nesting depth, so one case can be measured at several sizes.
  std::function<std::string(std::size_t)> text;
  // Reads the text and compares the value, hiding the case's result type so that all cases fit in
  // one vector.
  std::function<bool(std::string_view)> readsRight;
};

template <class T>
std::function<bool(std::string_view)> readsAs(T expected) {
  // The expected value is captured by copy because the returned function outlives this call. A
  // failed read counts as wrong and is never dereferenced.
  return [expected](std::string_view s) {
    std::optional<T> got = readMaybe<T>(s);
    return got && *got == expected;
  };
}

std::uint64_t readStepsFor(const NestingCase& c, std::size_t n) {
  const std::string s = c.text(n);
  // The counter keeps running across reads, so the cost of one read is the difference around it.
  // The text is built beforehand, and the read itself happens inside the expectation.
  const std::uint64_t before = rd::detail::readSteps;
  EXPECT_TRUE(c.readsRight(s)) << c.name << " at nesting " << n;
  return rd::detail::readSteps - before;
}

}  // namespace

TEST(ReadNesting, WorkIsLinearInTheNestingOfParentheses) {
  using base::Either;
  using base::Rational;
  using Ints = std::vector<int>;
  // Most cases put the nest where an opening parenthesis could be grouping or the start of a
  // larger form. In "(((1)),2)" the comma that decides comes only after the inner nest, so a
  // reader that read the nest afresh for each possibility would multiply its work at every level.
  const std::vector<NestingCase> cases = {
      {"pair, first member nested", [](std::size_t n) { return "(" + wrapped(n, "1") + ",2)"; },
       readsAs(std::pair<int, int>(1, 2))},
      {"pair, second member nested", [](std::size_t n) { return "(1," + wrapped(n, "2") + ")"; },
       readsAs(std::pair<int, int>(1, 2))},
      {"pair nested in a pair", [](std::size_t n) { return "(" + wrapped(n, "(1,2)") + ",3)"; },
       readsAs(std::pair<std::pair<int, int>, int>({1, 2}, 3))},
      {"triple",
       [](std::size_t n) { return "(" + wrapped(n, "1") + ",2," + wrapped(n, "3") + ")"; },
       readsAs(std::tuple<int, int, int>(1, 2, 3))},
      {"rational", [](std::size_t n) { return wrapped(n, "3") + " % 4"; }, readsAs(Rational(3, 4))},
      {"rational in parentheses",
       [](std::size_t n) { return wrapped(n, wrapped(n, "3") + " % " + wrapped(n, "4")); },
       readsAs(Rational(3, 4))},
      {"non-empty list", [](std::size_t n) { return wrapped(n, "1") + " :| [2]"; },
       readsAs(base::NonEmpty<int>(1, base::List<int>{2}))},
      {"list of nested elements",
       [](std::size_t n) { return "[" + wrapped(n, "1") + "," + wrapped(n, "2") + "]"; },
       readsAs(Ints{1, 2})},
      {"list of nested pairs", [](std::size_t n) { return "[" + wrapped(n, "(1,2)") + "]"; },
       readsAs(std::vector<std::pair<int, int>>{{1, 2}})},
      {"Just of a nested value", [](std::size_t n) { return "Just " + wrapped(n, "1"); },
       readsAs(std::optional<int>(1))},
      {"nested Just of a nested value",
       [](std::size_t n) { return wrapped(n, "Just " + wrapped(n, "1")); },
       readsAs(std::optional<int>(1))},
      {"pair of a nested Just",
       [](std::size_t n) { return "(" + wrapped(n, "Just " + wrapped(n, "1")) + ",2)"; },
       readsAs(std::pair<std::optional<int>, int>(1, 2))},
      {"Left of a nested value", [](std::size_t n) { return "Left " + wrapped(n, "1"); },
       readsAs(Either<int, int>::left(1))},
  };
  constexpr std::size_t n = 400;
  for (const NestingCase& c : cases) {
    const std::uint64_t small = readStepsFor(c, n);
    const std::uint64_t large = readStepsFor(c, 8 * n);
    // From nesting 400 to 3,200 linear work grows about 8 times and quadratic work about 64 times.
    // The limit of 10 leaves room for fixed costs, and counting steps instead of time keeps the
    // result independent of the machine.
    EXPECT_LE(large, 10 * small) << c.name << ": " << small << " steps at nesting " << n << ", "
                                 << large << " at " << 8 * n;
  }
}

// The parses kept for parentheses belong to one run of a reader: text read later with the
// same reader gets its own parses.
TEST(ReadNesting, KeptParsesDoNotLeakBetweenReads) {
  EXPECT_EQ((readMaybe<std::pair<int, int>>("(((1)),2)")), (std::pair<int, int>(1, 2)));
  // This text has the same shape and length as the one before, so a parse kept by position alone
  // would wrongly give (1, 2) again.
  EXPECT_EQ((readMaybe<std::pair<int, int>>("(((3)),4)")), (std::pair<int, int>(3, 4)));
  // One more grouping level moves every inner position by one.
  EXPECT_EQ((readMaybe<std::pair<int, int>>("((((3)),4))")), (std::pair<int, int>(3, 4)));
  // The surplus closing parenthesis must be refused even though the pair before it has just been
  // read successfully.
  EXPECT_EQ((readMaybe<std::pair<int, int>>("(((3)),4))")), std::nullopt);
}
