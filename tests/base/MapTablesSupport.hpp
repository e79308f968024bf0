// The interface-table laws every map type of base passes (the ordered and the integer-keyed map),
// shared by their test files so that each map's laws compile in a file of their own.
#pragma once

#include <rapidcheck.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "support/IndexedLaws.hpp"
#include "support/Laws.hpp"
#include "support/MapTestSupport.hpp"
#include "support/Property.hpp"

namespace maptest {

inline rc::Gen<std::int64_t> smallKeys() { return rc::gen::inRange<std::int64_t>(-6, 7); }

// Mapping, folding, traversal and their indexed forms, hashing, ordering and the text form;
// equality and ordering are those of the (key, value) lists.
template <class M>
void checkTables() {
  const auto gen = genMap<M>(smallKeys());
  const auto inc = [](int x) { return x + 1; };
  testsupport::checkFunctorLaws(gen, inc, [](int x) { return x * 2; });
  testsupport::checkFoldableLaws(gen);
  testsupport::checkTraversableLaws(gen, inc);
  testsupport::checkIndexedLaws(gen, inc);
  testsupport::checkHashAgreesWithEq(gen);
  testsupport::checkOrdAgreesWithEq(gen);
  testsupport::checkShowRead(gen);
  testsupport::expectProperty("ordering is that of the entry lists", [gen] {
    const M a = *gen, b = *gen;
    const auto la = toModel(a), lb = toModel(b);
    const std::vector<std::pair<std::int64_t, int>> va(la.begin(), la.end()),
        vb(lb.begin(), lb.end());
    RC_ASSERT(((a <=> b) == (va <=> vb)));
    RC_ASSERT(((a == b) == (va == vb)));
  });
}

}  // namespace maptest
