// Rendering and reading of base::List and base::NonEmpty.
//
// A List renders in its element type's list form ("[a,b,c]"); rendering walks, and so
// forces, the whole list. A NonEmpty renders as the infix form "x :| [y,z]", the operator :|
// at precedence 5: the head at 6, the whole parenthesised when the precedence exceeds 5.
// Reading accepts the same forms.
#pragma once

#include <string>
#include <vector>

#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"

namespace base {

template <class A>
struct Show1<List<A>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP&, const SL& sl, int, const List<A>& xs, std::string& out) {
    sl(xs, out);
  }
};
template <ShowType A>
struct Show<List<A>> : ShowDefaults<List<A>> {
  static void showsPrec(int, const List<A>& xs, std::string& out) { base::showList(xs, out); }
};

template <class A>
struct Read1<List<A>> {
  static read::Parser<List<A>> liftReadPrec(read::Parser<A>, read::Parser<std::vector<A>> rl) {
    return rl.map([](std::vector<A>&& v) { return List<A>::fromRange(std::move(v)); });
  }
};
template <ReadType A>
struct Read<List<A>> : ReadDefaults<List<A>> {
  static read::Parser<List<A>> readPrec() {
    static const auto p = Read1<List<A>>::liftReadPrec({}, base::readListPrec<A>());
    return p;
  }
};

template <class A>
struct Show1<NonEmpty<A>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP& sp, const SL& sl, int d, const NonEmpty<A>& xs,
                            std::string& out) {
    if (d > 5) out.push_back('(');
    sp(6, xs.head(), out);
    out.append(" :| ");
    sl(xs.tail(), out);
    if (d > 5) out.push_back(')');
  }
};
template <ShowType A>
struct Show<NonEmpty<A>> : ShowDefaults<NonEmpty<A>> {
  static void showsPrec(int d, const NonEmpty<A>& xs, std::string& out) {
    Show1<NonEmpty<A>>::liftShowsPrec(ShowsPrecFn{}, ShowListFn{}, d, xs, out);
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
    static const auto p =
        Read1<NonEmpty<A>>::liftReadPrec(base::readPrec<A>(), base::readListPrec<A>());
    return p;
  }
};

}  // namespace base
