// Small generators for the law checks: few, small elements, so that independently drawn
// values are often equal. They are compiled once, in SmallGenerators.cpp.
#pragma once

#include <rapidcheck.h>

#include <optional>
#include <vector>

#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"

namespace lawgen {

rc::Gen<int> smallInt();
rc::Gen<std::vector<int>> smallVector();
rc::Gen<base::List<int>> smallList();
rc::Gen<base::NonEmpty<int>> smallNonEmpty();
rc::Gen<std::optional<int>> smallOptional();

}  // namespace lawgen
