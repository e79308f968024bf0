// Small generators for the law checks: few, small elements, so that independently drawn
// values are often equal.
#pragma once

#include <rapidcheck.h>

#include <optional>
#include <vector>

#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"

namespace lawgen {

inline rc::Gen<int> smallInt() { return rc::gen::inRange(-3, 4); }
inline rc::Gen<std::vector<int>> smallVector() {
  return rc::gen::resize(4, rc::gen::container<std::vector<int>>(smallInt()));
}
inline rc::Gen<base::List<int>> smallList() {
  return rc::gen::map(smallVector(),
                      [](const std::vector<int>& v) { return base::List<int>::fromRange(v); });
}
inline rc::Gen<base::NonEmpty<int>> smallNonEmpty() {
  return rc::gen::map(rc::gen::pair(smallInt(), smallVector()), [](const auto& p) {
    return base::NonEmpty<int>(p.first, base::List<int>::fromRange(p.second));
  });
}
inline rc::Gen<std::optional<int>> smallOptional() {
  return rc::gen::oneOf(rc::gen::just(std::optional<int>()),
                        rc::gen::map(smallInt(), [](int x) { return std::optional<int>(x); }));
}

}  // namespace lawgen
