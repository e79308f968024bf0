// The generators of IndexedGenerators.hpp.
#include "base/IndexedGenerators.hpp"

namespace indexedgen {

namespace {
// The upper bound is exclusive, so draws lie in -3 to 3.
rc::Gen<int> smallInt() { return rc::gen::inRange(-3, 4); }
}  // namespace

rc::Gen<std::vector<int>> vectors() {
  // The size bounds the length: 0 to 5 elements, however large the property's own size grows.
  return rc::gen::resize(5, rc::gen::container<std::vector<int>>(smallInt()));
}

rc::Gen<std::optional<int>> optionals() {
  // Both branches are equally likely, so about half the draws are empty.
  return rc::gen::oneOf(rc::gen::just(std::optional<int>()),
                        rc::gen::map(smallInt(), [](int x) { return std::optional<int>(x); }));
}

rc::Gen<base::List<int>> lists() {
  return rc::gen::map(vectors(),
                      [](const std::vector<int>& v) { return base::List<int>::fromRange(v); });
}

rc::Gen<base::NonEmpty<int>> nonEmpties() {
  // The head is drawn apart from the tail, so an empty vector still gives one element; lengths run
  // from 1 to 6.
  return rc::gen::map(rc::gen::pair(smallInt(), vectors()), [](const auto& p) {
    return base::NonEmpty<int>(p.first, base::List<int>::fromRange(p.second));
  });
}

rc::Gen<base::Identity<int>> identities() {
  return rc::gen::map(smallInt(), [](int x) { return base::Identity<int>{x}; });
}

rc::Gen<indexedkinds::PVO> vectorOptionalProducts() {
  return rc::gen::map(rc::gen::pair(vectors(), optionals()), [](const auto& p) {
    return indexedkinds::PVO{p.first, p.second};
  });
}

rc::Gen<indexedkinds::CVV> vectorsOfVectors() {
  // The resize inside vectors() overrides this one, so 4 bounds the rows while a row can still
  // reach 5 elements.
  return rc::gen::map(
      rc::gen::resize(4, rc::gen::container<std::vector<std::vector<int>>>(vectors())),
      [](const auto& v) { return indexedkinds::CVV{v}; });
}

rc::Gen<CLO> listsOfOptionals() {
  return rc::gen::map(
      rc::gen::resize(4, rc::gen::container<std::vector<std::optional<int>>>(optionals())),
      [](const auto& v) { return CLO{base::List<std::optional<int>>::fromRange(v)}; });
}

}  // namespace indexedgen
