// Generators of every kind the indexed-interface laws run over: few, small elements, so that
// the indices and elements the laws compare stay readable in a counterexample. They are
// compiled once, in IndexedGenerators.cpp, for the law tests that draw from them.
#pragma once

#include <rapidcheck.h>

#include <optional>
#include <vector>

#include "base/IndexedKinds.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"

namespace indexedgen {

using CLO = base::Compose<base::List<base::Hole>, indexedkinds::Opt, int>;

rc::Gen<std::vector<int>> vectors();
rc::Gen<base::List<int>> lists();
rc::Gen<base::NonEmpty<int>> nonEmpties();
rc::Gen<std::optional<int>> optionals();
rc::Gen<base::Identity<int>> identities();
rc::Gen<indexedkinds::PVO> vectorOptionalProducts();
rc::Gen<indexedkinds::CVV> vectorsOfVectors();
rc::Gen<CLO> listsOfOptionals();

}  // namespace indexedgen
