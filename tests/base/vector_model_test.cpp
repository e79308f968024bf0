// base::Vector against std::vector: random sequences of operations, the invariant checker
// after every step, earlier versions unchanged; and the shared laws of its tables.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/Vector.hpp"
#include "qxbase/WithIndex.hpp"
#include "support/IndexedLaws.hpp"
#include "support/Laws.hpp"
#include "support/Property.hpp"
#include "base/ArbitraryValues.hpp"

namespace {

using base::Vector;
using Model = std::vector<int>;

// The invariant check and the length come before any element is read, so a malformed vector is
// reported as such. The contents are then read both as a whole and place by place through the
// checked at, which must agree with the model.
void expectSame(const Vector<int>& v, const Model& m) {
  RC_ASSERT((base::brokenInvariant(v) == std::nullopt));
  RC_ASSERT((v.length() == m.size()));
  RC_ASSERT((v.toVector() == m));
  for (std::size_t i = 0; i < m.size(); ++i) RC_ASSERT((v.at(i) == m[i]));
}

// One step applied to both the vector and its model. The vector may come from any kind of
// construction, so slices, mapped arrays and built arrays are mixed in one history.
void step(Vector<int>& v, Model& m, int op, std::size_t a, std::size_t b, int x) {
  const std::size_t n = m.size();
  switch (op) {
    case 0: {  // slice at a valid place
      // The start may equal n and the count stays within n - i, so slice is never asked for places
      // that do not exist. With n = 5, a = 7 and b = 9, i is 7 % 6 = 1 and k is 9 % 5 = 4, which
      // takes the last four elements.
      const std::size_t i = n ? a % (n + 1) : 0;
      const std::size_t k = (n - i) ? b % (n - i + 1) : 0;
      v = v.slice(i, k);
      m = Model(m.begin() + i, m.begin() + i + k);
      break;
    }
    case 1:
      // The count can reach n + 2, so asking for more than there is gets tried as well; the model
      // clamps with min, as take and drop must do themselves.
      v = v.take(a % (n + 3));
      m.resize(std::min(m.size(), a % (n + 3)));
      break;
    case 2:
      v = v.drop(a % (n + 3));
      m.erase(m.begin(), m.begin() + std::min(m.size(), a % (n + 3)));
      break;
    case 3:
      // The remainder keeps values small, because repeated tripling over many steps would overflow
      // int. The lambda captures x by value, since the calls are deferred and may run after step
      // has returned.
      v = v.imap([x](std::size_t i, int y) { return y % 1000 * 3 + static_cast<int>(i) - x; });
      for (std::size_t i = 0; i < n; ++i) m[i] = m[i] % 1000 * 3 + static_cast<int>(i) - x;
      break;
    case 4:
      v = v.map([x](int y) { return y % 1000 + x; });
      for (int& y : m) y = y % 1000 + x;
      break;
    case 5: {  // zip with a shifted copy of itself
      // w is one shorter than v, so the result has n - 1 elements: 5, 3, 1 gives 2, 2. The model
      // tests i + 1 < n because n - 1 would wrap around when n is 0.
      const Vector<int> w = v.drop(1);
      v = v.zipWith([](int p, int q) { return p % 1000 - q % 1000; }, w);
      Model z;
      for (std::size_t i = 0; i + 1 < n; ++i) z.push_back(m[i] % 1000 - m[i + 1] % 1000);
      m = z;
      break;
    }
    case 6: {  // rebuilt through a builder: the elements, then x pushed, then place a written
      Vector<int>::Builder bld(n);
      for (std::size_t i = 0; i < n; ++i) bld.write(i, v.lazyAt(i));
      bld.push(x);
      // The place may be the one just pushed: with n = 3 and a = 7 it is 7 % 4 = 3, so x is
      // replaced by x + 1. The model keeps the same order of push and write.
      bld.write(a % (n + 1), x + 1);
      m.push_back(x);
      m[a % (n + 1)] = x + 1;
      v = std::move(bld).freeze();
      break;
    }
    case 7:
      v = Vector<int>::fromList(v.toList());
      break;
    // Reached by op 8. It ignores the old contents, so a history that has shrunk to nothing can
    // get elements again, up to 19 of them.
    default: {  // a fresh generated vector
      const std::size_t k = a % 20;
      v = Vector<int>::generate(k, [x](std::size_t i) { return x + static_cast<int>(i); });
      m.clear();
      for (std::size_t i = 0; i < k; ++i) m.push_back(x + static_cast<int>(i));
    }
  }
}

QX_PROPERTY(VectorModel, RandomOperationSequencesAgreeWithStdVector) {
  const auto start = basedraw::anyInts();
  Vector<int> v = Vector<int>::fromRange(start);
  Model m = start;
  std::vector<std::pair<Vector<int>, Model>> history;
  const int steps = *rc::gen::inRange(1, 25);
  for (int s = 0; s < steps; ++s) {
    // The version before each step is kept next to its model. Later steps share or compute its
    // elements, and the check after the loop shows whether any of them changed what it holds.
    history.emplace_back(v, m);
    const int op = *rc::gen::inRange(0, 9);
    // a and b are drawn without regard to the current length; step reduces them to the range that
    // each operation needs.
    const auto a = *rc::gen::inRange<std::size_t>(0, 40);
    const auto b = *rc::gen::inRange<std::size_t>(0, 40);
    const int x = *rc::gen::inRange(-50, 50);
    // Reading only some elements first leaves a mix of computed and pending places.
    if (*rc::gen::arbitrary<bool>() && !m.empty()) RC_ASSERT((v[a % m.size()] == m[a % m.size()]));
    step(v, m, op, a, b, x);
    expectSame(v, m);
  }
  for (const auto& [old, model] : history) expectSame(old, model);
}

// Small elements, so that independently drawn values are often equal.
rc::Gen<Vector<int>> smallVector() {
  // The second number picks the construction: 0 a plain vector, 1 a slice, 2 a mapped vector.
  // Equal values can therefore arrive in different forms, which the laws must not tell apart.
  return rc::gen::map(
      rc::gen::pair(
          rc::gen::resize(5, rc::gen::container<std::vector<int>>(rc::gen::inRange(-3, 4))),
          rc::gen::inRange(0, 3)),
      [](const std::pair<std::vector<int>, int>& p) {
        // Some values are slices of a longer array or mapped arrays.
        Vector<int> v = Vector<int>::fromRange(p.first);
        if (p.second == 1) {
          // The list 1, 2 becomes 9, 1, 2, 9, and slice(1, 2) gives 1, 2 back. The value 9 lies
          // outside the generated range of -3 to 3, so reading past either end of the slice would
          // show.
          std::vector<int> longer{9};
          longer.insert(longer.end(), p.first.begin(), p.first.end());
          longer.push_back(9);
          v = Vector<int>::fromRange(longer).slice(1, p.first.size());
        } else if (p.second == 2) {
          // The identity leaves the values alone but makes every element a deferred call.
          v = v.map([](int x) { return x; });
        }
        return v;
      });
}

const auto halve = [](int x) { return x / 2; };
const auto shift = [](int x) { return x % 1000 * 3 - 1; };

TEST(VectorLaws, SharedLaws) {
  using namespace testsupport;
  checkShowRead(smallVector());
  checkShowRead(rc::gen::container<std::vector<Vector<int>>>(smallVector()));
  checkHashAgreesWithEq(smallVector());
  checkOrdAgreesWithEq(smallVector());
  checkFunctorLaws(smallVector(), halve, shift);
  checkFoldableLaws(smallVector());
  checkTraversableLaws(smallVector(), halve);
  checkIndexedLaws(smallVector(), shift);
  // The given Lazy sits behind a plain value, so forcing has to go past the first element to reach
  // it.
  checkRnfForcesFailure([](const base::Lazy<int>& x) {
    Vector<int>::Builder b(2);
    b.write(0, 1);
    b.write(1, x);
    return std::move(b).freeze();
  });
}

TEST(VectorLaws, TablesAnswerForTheElement) {
  struct Opaque {};
  // Opaque has no text form and no hash, so a vector of it must not claim them either. Indexed
  // traversal asks nothing of the element and stays available.
  static_assert(base::ShowType<Vector<int>> && !base::ShowType<Vector<Opaque>>);
  static_assert(base::ReadType<Vector<int>> && !base::ReadType<Vector<Opaque>>);
  static_assert(base::HashableType<Vector<int>> && !base::HashableType<Vector<Opaque>>);
  static_assert(base::TraversableWithIndexType<Vector<Opaque>>);
  static_assert(std::is_same_v<base::IndexOf<Vector<int>>, std::size_t>);
}

TEST(VectorLaws, TraverseFillsAFreshVectorInOrder) {
  // Dropping one element makes the source a slice, so the offset of 0 checked below shows that the
  // result has an array of its own.
  const Vector<int> v = Vector<int>{1, 2, 3, 4}.drop(1);
  const auto r =
      base::traverse([](int x) { return x > 0 ? std::optional<int>(x * 2) : std::nullopt; }, v);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->toVector(), (std::vector<int>{4, 6, 8}));
  EXPECT_EQ(r->offset(), 0u);
  EXPECT_EQ(base::brokenInvariant(*r), std::nullopt);
  std::vector<std::size_t> seen;
  // Indexes count from the start of the slice, giving 2 + 0, 3 + 1 and 4 + 2.
  const auto ir = base::itraverse(
      [&](std::size_t i, int x) {
        seen.push_back(i);
        return std::optional<int>(x + static_cast<int>(i));
      },
      v);
  EXPECT_EQ(ir->toVector(), (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2}));
  // With no elements the function is never called, so the result is an empty vector and not
  // nullopt, although this function always returns nullopt.
  const auto none = base::traverse([](int) { return std::optional<int>(); }, Vector<int>());
  EXPECT_TRUE(none.has_value() && none->null());
  const auto asOne = base::as(std::string("k"), v);
  EXPECT_EQ(asOne.toVector(), (std::vector<std::string>{"k", "k", "k"}));
  // Joining strings depends on order, so this checks the order of the fold as well as the indexes.
  EXPECT_EQ(base::ifoldMap([](std::size_t i,
                              int x) { return std::to_string(i) + ":" + std::to_string(x) + " "; },
                           v),
            "0:2 1:3 2:4 ");
}

}  // namespace
