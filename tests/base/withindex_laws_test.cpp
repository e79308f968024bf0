// Indexed mapping, folding and traversal (qxbase/WithIndex.hpp): the laws per instance, for
// the sequences and the single-element kinds. The composite kinds (products and compositions)
// are in withindex_laws_composite_test.cpp.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include "base/IndexedGenerators.hpp"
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

const auto affine = [](int x) { return x * 3 - 1; };

TEST(WithIndex, LawsPerInstance) {
  using testsupport::checkIndexedLaws;
  checkIndexedLaws(indexedgen::vectors(), affine);
  checkIndexedLaws(indexedgen::lists(), affine);
  checkIndexedLaws(indexedgen::nonEmpties(), affine);
  checkIndexedLaws(indexedgen::optionals(), affine);
  checkIndexedLaws(indexedgen::identities(), affine);
  checkIndexedLaws(rc::gen::just(base::Proxy<int>{}), affine);
}

}  // namespace
