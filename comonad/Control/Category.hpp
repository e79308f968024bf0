// Category<Arr>: arrows with an identity and composition. Arr is any arrow type of the family
// (its input and output types name the arrow that id starts from):
//   id<Arr>()        the identity arrow on Arr's input type;
//   compose(k1, k2)  k1 after k2 (the later arrow first, the operator `.`).
// The tables live with their arrow types (Control::Comonad::Cokleisli).
#pragma once

#include <type_traits>

namespace Control::Category {

template <class Arr, class Enable = void>
struct Category;

template <class Arr>
concept CategoryType = requires {
  Category<std::remove_cvref_t<Arr>>::isCategoryTable;
};

template <class Arr>
struct CategoryDefaults {
  static constexpr bool isCategoryTable = true;
};

template <CategoryType Arr>
auto id() {
  return Category<Arr>::id();
}
template <CategoryType K1, class K2>
auto compose(const K1& k1, const K2& k2) {
  return Category<K1>::compose(k1, k2);
}

}  // namespace Control::Category
