// base::ForwardIterator<Derived, T>: the common part of the containers' iterators over const
// elements. Derived is the iterator itself and supplies three members (private ones when it
// befriends ForwardIterator):
//   const T& get() const           the element in view (only when the end is not reached);
//   void next()                    moves to the next element;
//   bool same(const Derived&) const  whether both are at the same place (every end alike).
// ForwardIterator supplies the member types, *, ->, prefix and postfix ++ and ==. Concept is
// the iterator_concept and iterator_category (a random-access iterator adds its own
// arithmetic); each operation is noexcept when the member it calls is.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

namespace base {

template <class Derived, class T, class Concept = std::forward_iterator_tag>
class ForwardIterator {
 public:
  using iterator_concept = Concept;
  using iterator_category = Concept;
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  using pointer = const T*;
  using reference = const T&;

  reference operator*() const noexcept(noexcept(std::declval<const Derived&>().get())) {
    return self().get();
  }
  pointer operator->() const noexcept(noexcept(std::declval<const Derived&>().get())) {
    return &self().get();
  }
  Derived& operator++() noexcept(noexcept(std::declval<Derived&>().next())) {
    self().next();
    return self();
  }
  Derived operator++(int) noexcept(noexcept(std::declval<Derived&>().next())) {
    Derived old = self();
    self().next();
    return old;
  }

 private:
  static bool eq(const Derived& a, const Derived& b) noexcept(noexcept(a.same(b))) {
    return a.same(b);
  }
  // Declared after eq: its noexcept clause names it.
  friend bool operator==(const Derived& a,
                         const Derived& b) noexcept(noexcept(ForwardIterator::eq(a, b))) {
    return ForwardIterator::eq(a, b);
  }
  const Derived& self() const noexcept { return static_cast<const Derived&>(*this); }
  Derived& self() noexcept { return static_cast<Derived&>(*this); }
};

}  // namespace base
