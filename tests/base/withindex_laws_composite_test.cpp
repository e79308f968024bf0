// Indexed mapping, folding and traversal (qxbase/WithIndex.hpp): the laws per instance, for
// the composite kinds: a product of a vector and an optional, a vector of vectors and a list
// of optionals, whose indices pair the indices of their parts.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include "base/IndexedGenerators.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/ShowReadList.hpp"
#include "qxbase/WithIndex.hpp"
#include "support/IndexedLaws.hpp"

namespace {

const auto remap = [](int x) { return x * 3 - 1; };

TEST(WithIndex, LawsPerCompositeInstance) {
  using testsupport::checkIndexedLaws;
  checkIndexedLaws(indexedgen::vectorOptionalProducts(), remap);
  checkIndexedLaws(indexedgen::vectorsOfVectors(), remap);
  checkIndexedLaws(indexedgen::listsOfOptionals(), remap);
}

}  // namespace
