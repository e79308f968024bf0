// The composite kinds the indexed-interface tests run over: a product of a vector and an
// optional, and a vector of vectors.
#pragma once

#include <optional>
#include <vector>

#include "qxbase/Functors.hpp"
#include "qxbase/FunctorsInstances.hpp"

namespace indexedkinds {

using Vec = std::vector<base::Hole>;
using Opt = std::optional<base::Hole>;
using PVO = base::Product<Vec, Opt, int>;
using CVV = base::Compose<Vec, Vec, int>;

}  // namespace indexedkinds
