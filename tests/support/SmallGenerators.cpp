// The generators of SmallGenerators.hpp, compiled once for the test files that draw from them.
#include "support/SmallGenerators.hpp"

namespace lawgen {

// Bounds integers to -3 through 3, as the upper limit is exclusive, and builds the other
// generators from them.
rc::Gen<int> smallInt() { return rc::gen::inRange(-3, 4); }

rc::Gen<std::vector<int>> smallVector() {
  // Size 4 caps the length at four; an empty vector is possible.
  return rc::gen::resize(4, rc::gen::container<std::vector<int>>(smallInt()));
}

rc::Gen<base::List<int>> smallList() {
  return rc::gen::map(smallVector(),
                      [](const std::vector<int>& v) { return base::List<int>::fromRange(v); });
}

rc::Gen<base::NonEmpty<int>> smallNonEmpty() {
  // The head is drawn separately, so an empty vector still gives one element.
  return rc::gen::map(rc::gen::pair(smallInt(), smallVector()), [](const auto& p) {
    return base::NonEmpty<int>(p.first, base::List<int>::fromRange(p.second));
  });
}

rc::Gen<std::optional<int>> smallOptional() {
  // Empty comes up about half the time.
  return rc::gen::oneOf(rc::gen::just(std::optional<int>()),
                        rc::gen::map(smallInt(), [](int x) { return std::optional<int>(x); }));
}

}  // namespace lawgen
