// A running element-wise sum, acc = zipWith(plus, acc, row), a million rows long and dropped
// unread: every element of the sum is a chain of deferred additions, each link holding the
// previous link and the last reference to its row (or to the row's element where the sum
// holds that alone), so dropping the sum keeps a million of them pending at once. The release uses
// constant stack: each case runs on a marked 256 KiB stack and must touch less than 16 KiB of it.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "Data/Pairwick.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Map.hpp"
#include "qxbase/Seq.hpp"
#include "qxbase/Vector.hpp"
#include "support/SmallStack.hpp"

namespace {

namespace P = Data::Pairwick;

constexpr long rows = testsupport::deepOfBuild(1'000'000);
const auto plus = [](long a, long b) { return a + b; };

// The value x, computed when it is first read.
base::Lazy<long> deferred(long x) {
  return base::Lazy<long>::defer([x] { return x; });
}

// The running sum of `rows` rows, each made by row(i).
template <class C, class Row>
void runningSum(C acc, Row row) {
  for (long i = 0; i < rows; ++i) acc = P::zipWith(plus, acc, row(i));
}

using base::List;
using base::Map;
using base::Seq;
using base::Vector;
using testsupport::StackCase;

class ARunningSumWithZipWith : public ::testing::TestWithParam<StackCase> {};
TEST_P(ARunningSumWithZipWith, DropsWithConstantStack) {
  testsupport::expectStackBelow(std::size_t(16) << 10, std::size_t(256) << 10, {GetParam()});
}
INSTANTIATE_TEST_SUITE_P(
    ReleaseDeep, ARunningSumWithZipWith,
    ::testing::ValuesIn(std::vector<StackCase>{
        {"lists",
         [] {
           runningSum(List<long>{0, 0, 0}, [](long i) { return List<long>{i, 1, 2}; });
         }},
        {"vectors",
         [] {
           runningSum(Vector<long>{0, 0, 0}, [](long i) { return Vector<long>{i, 1, 2}; });
         }},
        {"sequences",
         [] {
           runningSum(Seq<long>::fromVector({0, 0, 0}), [](long i) {
             return Seq<long>::fromVector({i, 1, 2});
           });
         }},
        // A map's sum holds the rows' values, not the rows: deferred values, each a node.
        {"maps",
         [] {
           runningSum(Map<int, long>::fromList({{0, 0}, {1, 0}}), [](long i) {
             return Map<int, long>::singleton(0, deferred(i)).insertLazy(1, deferred(1));
           });
         }}}),
    testsupport::caseName);

}  // namespace
