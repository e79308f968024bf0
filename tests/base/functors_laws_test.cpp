// The functor combinations against the shared law checks: their text forms read back, and
// mapping, folding and traversal of the composed, paired and summed containers, with a
// flattened model of the composition.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/FunctorTypes.hpp"
#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/List.hpp"
#include "support/Laws.hpp"
#include "support/Property.hpp"

namespace {

using namespace functorstest;  // NOLINT(google-build-using-namespace)

rc::Gen<std::optional<int>> optionals() {
  return rc::gen::map(rc::gen::maybe(rc::gen::arbitrary<int>()), [](const rc::Maybe<int>& m) {
    return m ? std::optional<int>(*m) : std::nullopt;
  });
}

PVO product(std::vector<int> xs, std::optional<int> o) { return PVO{std::move(xs), o}; }
SOV sum(std::vector<int> xs, std::optional<int> o, bool left) {
  return left ? SOV(base::InL(o)) : SOV(base::InR(std::move(xs)));
}
CVV nested(const std::vector<int>& xs, int y) { return CVV{{xs, {y}, xs}}; }
rc::Gen<PVO> products() {
  return rc::gen::apply(product, rc::gen::arbitrary<std::vector<int>>(), optionals());
}
rc::Gen<SOV> sums() {
  return rc::gen::apply(sum, rc::gen::arbitrary<std::vector<int>>(), optionals(),
                        rc::gen::arbitrary<bool>());
}
rc::Gen<CVO> composed() {
  return rc::gen::map(rc::gen::container<std::vector<std::optional<int>>>(optionals()),
                      [](std::vector<std::optional<int>> v) { return CVO{std::move(v)}; });
}

// The text forms read back at every precedence, alone and in lists (the shared check).
TEST(Functors, TextFormsReadBack) {
  testsupport::checkShowRead(products());
  testsupport::checkShowRead(sums());
  using Nested = base::Tagged<MyTag, base::Solo<PVO>>;
  testsupport::checkShowRead(rc::gen::map(products(), [](const PVO& p) { return Nested{{p}}; }));
  testsupport::checkShowRead(
      rc::gen::apply(nested, rc::gen::arbitrary<std::vector<int>>(), rc::gen::arbitrary<int>()));
}

// Mapping, folding and traversal of the composed, paired and summed containers (the shared
// checks), over both sides of each.
TEST(Functors, ContainerLaws) {
  const auto halve = [](int x) { return x / 2; };
  const auto shift = [](int x) { return x % 1000 * 3 - 1; };
  testsupport::checkFunctorLaws(composed(), halve, shift);
  testsupport::checkFoldableLaws(composed());
  testsupport::checkTraversableLaws(composed(), halve);
  testsupport::checkFunctorLaws(products(), halve, shift);
  testsupport::checkFoldableLaws(products());
  testsupport::checkTraversableLaws(products(), halve);
  testsupport::checkFunctorLaws(sums(), halve, shift);
  testsupport::checkFoldableLaws(sums());
  testsupport::checkTraversableLaws(sums(), halve);
}

QX_PROPERTY(Functors, ComposeFoldsAndMapsLikeTheFlattenedModel) {
  auto xss = *rc::gen::arbitrary<std::vector<std::vector<int>>>();
  const CVV c{xss};
  std::vector<int> flat;
  for (const auto& xs : xss) flat.insert(flat.end(), xs.begin(), xs.end());
  RC_ASSERT(base::toList(c).toVector() == flat);
  RC_ASSERT(base::length(c) == flat.size());
  RC_ASSERT(base::null(c) == flat.empty());
  auto half = [](int x) { return x % 1000 / 2; };  // small enough for logged
  auto neg = [](int x) { return x == std::numeric_limits<int>::min() ? 0 : -x; };
  // Mapping a composition of functions is mapping one after the other.
  RC_ASSERT(base::fmap([&](int x) { return neg(half(x)); }, c) ==
            base::fmap(neg, base::fmap(half, c)));
  const auto logged_ = base::traverse(logged, base::fmap(half, c));
  std::string log;
  for (int x : flat) log += "<" + std::to_string(half(x)) + ">";
  RC_ASSERT(logged_.first == log);
}

}  // namespace
