// Reading of base::Identity and base::Const, and with them their rendering (beside the types,
// in Identity.hpp): the constructor applied to the held value, "Identity 3" and "Const 3"
// (parenthesised above precedence 10, the value at 11). Reading accepts the same forms.
#pragma once

#include <string>
#include <utility>

#include "qxbase/Identity.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"

namespace base {

template <ReadType A>
struct Read<Identity<A>> : ReadDefaults<Identity<A>> {
  static read::Parser<Identity<A>> readPrec() {
    static const base::NoDestroy p(read::con(
        "Identity", [](A&& x) { return Identity<A>{std::move(x)}; }, base::readPrec<A>()));
    return *p;
  }
};
template <ReadType C, class A>
struct Read<Const<C, A>> : ReadDefaults<Const<C, A>> {
  static read::Parser<Const<C, A>> readPrec() {
    static const base::NoDestroy p(read::con(
        "Const", [](C&& x) { return Const<C, A>{std::move(x)}; }, base::readPrec<C>()));
    return *p;
  }
};

}  // namespace base
