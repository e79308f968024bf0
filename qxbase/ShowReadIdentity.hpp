// Rendering and reading of base::Identity and base::Const: the constructor applied to the
// held value, "Identity 3" and "Const 3" (parenthesised above precedence 10, the value at 11).
// Reading accepts the same forms.
#pragma once

#include <string>
#include <utility>

#include "qxbase/Identity.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"

namespace base {

template <ShowType A>
struct Show<Identity<A>> : ShowDefaults<Identity<A>> {
  static void showsPrec(int d, const Identity<A>& x, std::string& out) {
    showsUnaryWith(ShowsPrecFn{}, "Identity", d, x.value, out);
  }
};
template <ShowType C, class A>
struct Show<Const<C, A>> : ShowDefaults<Const<C, A>> {
  static void showsPrec(int d, const Const<C, A>& x, std::string& out) {
    showsUnaryWith(ShowsPrecFn{}, "Const", d, x.value, out);
  }
};

template <ReadType A>
struct Read<Identity<A>> : ReadDefaults<Identity<A>> {
  static read::Parser<Identity<A>> readPrec() {
    static const auto p = read::con(
        "Identity", [](A&& x) { return Identity<A>{std::move(x)}; }, base::readPrec<A>());
    return p;
  }
};
template <ReadType C, class A>
struct Read<Const<C, A>> : ReadDefaults<Const<C, A>> {
  static read::Parser<Const<C, A>> readPrec() {
    static const auto p = read::con(
        "Const", [](C&& x) { return Const<C, A>{std::move(x)}; }, base::readPrec<C>());
    return p;
  }
};

}  // namespace base
