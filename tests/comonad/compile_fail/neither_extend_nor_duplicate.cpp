// expect: a Comonad table defines extend or duplicate
// A table that writes neither extend nor duplicate: the two defaults would call each other.
#include "Control/Comonad.hpp"

template <class A>
struct Box {
  A v;
};
template <class A>
struct base::Functor<Box<A>> : base::FunctorDefaults<Box<A>> {
  template <class F>
  static auto fmap(F f, const Box<A>& b) {
    return Box<decltype(f(b.v))>{f(b.v)};
  }
};
template <class A>
struct Control::Comonad::Comonad<Box<A>> : Control::Comonad::ComonadDefaults<Box<A>> {
  static A extract(const Box<A>& b) { return b.v; }
};

Box<Box<int>> value() { return Control::Comonad::duplicate(Box<int>{1}); }
