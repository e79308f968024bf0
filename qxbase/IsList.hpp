// The list-literal interface (IsList). IsList<T> is the table of a type that can be built
// from a list of its items and listed back: a hash map from (key, value) pairs, a text from
// its characters, a difference list from its elements.
//
// Table:
//   using Item = ...;                      the item type
//   static T fromList(const List<Item>&)   required
//   static T fromListN(std::int64_t n, const List<Item>&)
//                                          with a length hint; IsListDefaults ignores n and
//                                          calls fromList (a table may use it to size storage,
//                                          but must give the same value whatever n is)
//   static List<Item> toList(const T&)     required; the items in the order fromList reads them
//
// Free functions: base::fromList<T>(xs), base::fromListN<T>(n, xs), base::itemList(t). The last
// is not named toList because Foldable's toList lists a container's elements, which for a map
// are its values, while the list-literal form lists its (key, value) pairs.
#pragma once

#include <concepts>
#include <cstdint>

#include "qxbase/List.hpp"

namespace base {

template <class T, class Enable = void>
struct IsList;

template <class T, class Self = IsList<T>>
struct IsListDefaults {
  template <class Items>
  static T fromListN(std::int64_t, const Items& xs) {
    return Self::fromList(xs);
  }
};

template <class T>
concept IsListType = requires(const List<typename IsList<T>::Item>& xs, const T& t) {
  { IsList<T>::fromList(xs) } -> std::same_as<T>;
  { IsList<T>::fromListN(std::int64_t{0}, xs) } -> std::same_as<T>;
  { IsList<T>::toList(t) } -> std::same_as<List<typename IsList<T>::Item>>;
};

template <IsListType T>
T fromList(const List<typename IsList<T>::Item>& xs) {
  return IsList<T>::fromList(xs);
}

template <IsListType T>
T fromListN(std::int64_t n, const List<typename IsList<T>::Item>& xs) {
  return IsList<T>::fromListN(n, xs);
}

template <IsListType T>
List<typename IsList<T>::Item> itemList(const T& t) {
  return IsList<T>::toList(t);
}

}  // namespace base
