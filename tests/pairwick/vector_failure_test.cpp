// Crosswalks and bundles that build vectors, when an element's copy or move throws or an
// allocation fails, at every point in turn (tests/support/Faults.hpp): the failure reaches the
// reader of the result, the inputs are as they were, and no element is left alive.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Data/Crosswalk.hpp"
#include "Data/Pairwick.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Vector.hpp"
#include "support/Faults.hpp"

namespace {

namespace C = Data::Crosswalk;
namespace PI = Data::Pairwick::Internal;
using base::List;
using base::Vector;
using faults::Point;
using faults::Val;
using PwfNums = std::vector<std::int64_t>;
using PwfRows = std::vector<PwfNums>;

std::int64_t pwfNumber(const Val& x) { return x.value(); }
std::int64_t pwfNumber(int x) { return x; }

template <class Row>
PwfNums pwfNumbers(const Row& r) {
  PwfNums out;
  for (const auto& x : r) out.push_back(pwfNumber(x));
  return out;
}
template <class Rows>
PwfRows pwfRows(const Rows& rs) {
  PwfRows out;
  for (const auto& r : rs) out.push_back(pwfNumbers(r));
  return out;
}

// Column k: the k-th element of every row that has one, in row order.
PwfRows pwfTranspose(const PwfRows& rows) {
  PwfRows cols;
  for (const auto& r : rows)
    for (std::size_t k = 0; k < r.size(); ++k) {
      if (cols.size() <= k) cols.resize(k + 1);
      cols[k].push_back(r[k]);
    }
  return cols;
}

// Ragged rows, as a vector of vectors and as a vector of lists, and the numbers 1..6 as a
// vector and a list.
template <class E>
struct PwfInputs {
  PwfRows model{{1, 2, 3}, {4}, {}, {5, 6}, {7, 8, 9, 10}};
  Vector<Vector<E>> vectors;
  Vector<List<E>> lists;
  Vector<E> flat;
  List<E> flatList;
};
template <class E>
PwfInputs<E> pwfInputs() {
  PwfInputs<E> s;
  std::vector<Vector<E>> vs;
  std::vector<List<E>> ls;
  for (const auto& r : s.model) {
    std::vector<E> row(r.begin(), r.end());
    vs.push_back(Vector<E>::fromRange(row));
    ls.push_back(List<E>::fromVector(row));
  }
  s.vectors = Vector<Vector<E>>::fromRange(vs);
  s.lists = Vector<List<E>>::fromRange(ls);
  const std::vector<E> flat{E(1), E(2), E(3), E(4), E(5), E(6)};
  s.flat = Vector<E>::fromRange(flat);
  s.flatList = List<E>::fromVector(flat);
  return s;
}
template <class E>
void pwfExpectUnchanged(const PwfInputs<E>& s) {
  EXPECT_EQ(pwfRows(s.vectors), s.model);
  EXPECT_EQ(pwfRows(s.lists), s.model);
  EXPECT_EQ(pwfNumbers(s.flat), (PwfNums{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(pwfNumbers(s.flatList), (PwfNums{1, 2, 3, 4, 5, 6}));
}

// The row f gives for x: x alone for an even x, x and x + 10 for an odd one.
template <class E>
Vector<E> pwfRowOf(const E& x) {
  typename Vector<E>::Builder b;
  b.push(x);
  if (pwfNumber(x) % 2 != 0) b.push(E(pwfNumber(x) + 10));
  return std::move(b).freeze();
}
const PwfRows pwfFlatColumns{{1, 2, 3, 4, 5, 6}, {11, 13, 15}};

template <class E>
struct PwfCase {
  std::string name;
  std::function<PwfRows(const PwfInputs<E>&)> act;  // the result, read in full
  std::function<PwfRows(const PwfInputs<E>&)> want;
};

template <class E>
std::vector<PwfCase<E>> pwfCases() {
  using S = PwfInputs<E>;
  const auto columns = [](const S& s) { return pwfTranspose(s.model); };
  const auto flatColumns = [](const S&) { return pwfFlatColumns; };
  const auto rowOf = [](const E& x) { return pwfRowOf(x); };
  return {
      {"sequenceL of vectors into a vector",
       [](const S& s) { return pwfRows(C::sequenceL(s.vectors)); }, columns},
      {"sequenceL of lists into a list of vectors",
       [](const S& s) { return pwfRows(C::sequenceL(s.lists)); }, columns},
      {"crosswalk of a vector into a vector of vectors",
       [rowOf](const S& s) { return pwfRows(C::crosswalk(rowOf, s.flat)); }, flatColumns},
      {"crosswalk of a list into a vector of lists",
       [rowOf](const S& s) { return pwfRows(C::crosswalk(rowOf, s.flatList)); }, flatColumns},
      {"a bundle made a vector",
       [](const S& s) { return PwfRows{pwfNumbers(PI::Bundle<E>::fromVector(s.flat).toVector())}; },
       [](const S&) {
         return PwfRows{{1, 2, 3, 4, 5, 6}};
       }},
  };
}

template <class E>
void pwfFailures(Point p) {
  for (const auto& c : pwfCases<E>()) {
    SCOPED_TRACE(c.name);
    faults::forEachFailure(
        p, [] { return pwfInputs<E>(); }, [&](const PwfInputs<E>& s) { return c.act(s); },
        [](const PwfInputs<E>& s) { pwfExpectUnchanged(s); },
        [&](const PwfInputs<E>& s, const PwfRows& got) {
          pwfExpectUnchanged(s);
          EXPECT_EQ(got, c.want(s));
        });
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(PairwickVectorFailure, CrosswalksIntoVectorsWhenAnElementCopyOrMoveThrows) {
  pwfFailures<Val>(Point::Copy);
}
TEST(PairwickVectorFailure, CrosswalksIntoVectorsWhenAnAllocationFails) {
  pwfFailures<int>(Point::Allocation);
  pwfFailures<Val>(Point::Allocation);
}

}  // namespace
