// Reading of base::List and base::NonEmpty, and with them their rendering (beside each type,
// in List.hpp and NonEmpty.hpp).
//
// A List renders in its element type's list form ("[a,b,c]"); rendering walks, and so
// forces, the whole list. A NonEmpty renders as the infix form "x :| [y,z]", the operator :|
// at precedence 5: the head at 6, the whole parenthesised when the precedence exceeds 5.
// Reading accepts the same forms.
#pragma once

#include <string>
#include <vector>

#include "qxbase/List.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"

namespace base {

template <class A>
struct Read1<List<A>> {
  static read::Parser<List<A>> liftReadPrec(read::Parser<A>, read::Parser<std::vector<A>> rl) {
    return rl.map([](std::vector<A>&& v) { return List<A>::fromRange(std::move(v)); });
  }
};
template <ReadType A>
struct Read<List<A>> : ReadDefaults<List<A>> {
  static read::Parser<List<A>> readPrec() {
    static const base::NoDestroy p(Read1<List<A>>::liftReadPrec({}, base::readListPrec<A>()));
    return *p;
  }
};

template <class A>
struct Read1<NonEmpty<A>> {
  static read::Parser<NonEmpty<A>> liftReadPrec(read::Parser<A> rp,
                                                read::Parser<std::vector<A>> rl) {
    return read::infix(
        5, ":|",
        [](A&& x, std::vector<A>&& rest) {
          return NonEmpty<A>(std::move(x), List<A>::fromRange(std::move(rest)));
        },
        std::move(rp), std::move(rl));
  }
};
template <ReadType A>
struct Read<NonEmpty<A>> : ReadDefaults<NonEmpty<A>> {
  static read::Parser<NonEmpty<A>> readPrec() {
    static const base::NoDestroy p(
        Read1<NonEmpty<A>>::liftReadPrec(base::readPrec<A>(), base::readListPrec<A>()));
    return *p;
  }
};

}  // namespace base
