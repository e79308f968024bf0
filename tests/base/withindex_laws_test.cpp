// Indexed mapping, folding and traversal (qxbase/WithIndex.hpp): the laws per instance.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/IndexedKinds.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/ShowReadList.hpp"
#include "qxbase/WithIndex.hpp"
#include "support/IndexedLaws.hpp"

namespace {

using base::Hole;
using base::List;
using base::NonEmpty;
using namespace indexedkinds;
using CLO = base::Compose<List<Hole>, Opt, int>;

rc::Gen<int> smallInt() { return rc::gen::inRange(-3, 4); }
rc::Gen<std::vector<int>> smallVector() {
  return rc::gen::resize(5, rc::gen::container<std::vector<int>>(smallInt()));
}
rc::Gen<std::optional<int>> smallOptional() {
  return rc::gen::oneOf(rc::gen::just(std::optional<int>()),
                        rc::gen::map(smallInt(), [](int x) { return std::optional<int>(x); }));
}
rc::Gen<List<int>> smallList() {
  return rc::gen::map(smallVector(),
                      [](const std::vector<int>& v) { return List<int>::fromRange(v); });
}

const auto shift = [](int x) { return x * 3 - 1; };

TEST(WithIndex, LawsPerInstance) {
  using testsupport::checkIndexedLaws;
  checkIndexedLaws(smallVector(), shift);
  checkIndexedLaws(smallList(), shift);
  checkIndexedLaws(rc::gen::map(rc::gen::pair(smallInt(), smallVector()),
                                [](const auto& p) {
                                  return NonEmpty<int>(p.first, List<int>::fromRange(p.second));
                                }),
                   shift);
  checkIndexedLaws(smallOptional(), shift);
  checkIndexedLaws(rc::gen::map(smallInt(), [](int x) { return base::Identity<int>{x}; }), shift);
  checkIndexedLaws(rc::gen::just(base::Proxy<int>{}), shift);
  checkIndexedLaws(rc::gen::map(rc::gen::pair(smallVector(), smallOptional()),
                                [](const auto& p) {
                                  return PVO{p.first, p.second};
                                }),
                   shift);
  checkIndexedLaws(
      rc::gen::map(
          rc::gen::resize(4, rc::gen::container<std::vector<std::vector<int>>>(smallVector())),
          [](const auto& v) { return CVV{v}; }),
      shift);
  checkIndexedLaws(
      rc::gen::map(
          rc::gen::resize(4, rc::gen::container<std::vector<std::optional<int>>>(smallOptional())),
          [](const auto& v) { return CLO{List<std::optional<int>>::fromRange(v)}; }),
      shift);
}

// The indices each kind hands out, in fold order, rendered.
}  // namespace
