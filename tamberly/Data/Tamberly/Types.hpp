// The variable types of Data.Tamberly and their interface tables.
//
//   Tamberly<A>{getter, setter}   a variable given as a getter action and a setter function;
//                                 both fields are Lazy (either may be a deferred computation,
//                                 forced only when an action that needs it runs);
//   SettableTamberly<A>{setter}   a setter alone (no getter); it maps its input with
//                                 base::contramap<B>(f, s) and base::contraAs<B>(c, s);
//   GettableTamberly<A>           another name for Getter<A>, an action yielding a Lazy<A>.
//
//   makeTamberly<A>(getter, setter), makeSettableTamberly<A>(setter),
//   makeGettableTamberly(action) (the action itself), and
//   mapTamberly(f, g, v): the Tamberly<B> over v : Tamberly<A> whose getter yields the
//   deferred g(a) and whose setter stores the deferred f(b); the write-side function first.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "Data/Tamberly/Classes.hpp"
#include "qxbase/Contravariant.hpp"
#include "qxbase/Rebind.hpp"

namespace Data::Tamberly {

template <class A>
struct Tamberly {
  base::Lazy<Getter<A>> getter;
  base::Lazy<Setter<A>> setter;
};

template <class A>
struct SettableTamberly {
  Setter<A> setter;
};

template <class A>
using GettableTamberly = Getter<A>;

template <class A>
Tamberly<A> makeTamberly(std::type_identity_t<base::Lazy<Getter<A>>> getter,
                         std::type_identity_t<base::Lazy<Setter<A>>> setter) {
  return Tamberly<A>{std::move(getter), std::move(setter)};
}

template <class A>
SettableTamberly<A> makeSettableTamberly(std::type_identity_t<Setter<A>> setter) {
  return SettableTamberly<A>{std::move(setter)};
}

template <class A>
GettableTamberly<A> makeGettableTamberly(GettableTamberly<A> action) {
  return action;
}

namespace detail {
// The getter of t, as an action that forces the field only when it runs.
template <class A>
Getter<A> runGetter(const Tamberly<A>& t) {
  if (t.getter.isEvaluated()) return t.getter.force();
  return Getter<A>([g = t.getter] { return g.force().run(); });
}
// The action of t's setter on x, applying the setter (and forcing the field) only when it
// runs.
template <class A>
base::IO<base::Unit> runSetter(const Tamberly<A>& t, base::Lazy<A> x) {
  return base::IO<base::Unit>([s = t.setter, x = std::move(x)] { return s.force()(x).run(); });
}
}  // namespace detail

template <class F, class G, class A,
          class B = std::decay_t<std::invoke_result_t<const G&, const A&>>>
  requires std::is_invocable_r_v<A, const F&, const B&> Tamberly<B> mapTamberly(
      F f, G g, const Tamberly<A>& v) {
    Getter<B> getter(
        [v, g = std::move(g)] { return detail::applyLazily<B>(g, detail::runGetter(v).run()); });
    Setter<B> setter([v, f = std::move(f)](base::Lazy<B> y) {
      return detail::runSetter(v, detail::applyLazily<A>(f, y));
    });
    return Tamberly<B>{std::move(getter), std::move(setter)};
  }

// ---- Tables --------------------------------------------------------------------------------

template <class A>
struct HasGetter<Tamberly<A>> {
  using Value = A;
  static Getter<A> get(const Tamberly<A>& t) { return detail::runGetter(t); }
};

template <class A>
struct HasSetter<Tamberly<A>> {
  using Value = A;
  static base::IO<base::Unit> assign(const Tamberly<A>& t, base::Lazy<A> x) {
    return detail::runSetter(t, std::move(x));
  }
};

// The updates are the defaults: the getter runs once, then the setter once.
template <class A>
struct HasUpdate<Tamberly<A>> : HasUpdateDefaults<Tamberly<A>> {};

template <class A>
struct HasSetter<SettableTamberly<A>> {
  using Value = A;
  static base::IO<base::Unit> assign(const SettableTamberly<A>& s, base::Lazy<A> x) {
    return s.setter(std::move(x));
  }
};

}  // namespace Data::Tamberly

template <class A, class B>
struct base::RebindTrait<Data::Tamberly::SettableTamberly<A>, B> {
  using type = Data::Tamberly::SettableTamberly<B>;
};
template <class A>
struct base::ElementTrait<Data::Tamberly::SettableTamberly<A>> {
  using type = A;
};

// Input-side mapping: the new setter runs the old one with f applied to its input (deferred),
// or with the fixed value c whatever it is given.
template <class A>
struct base::Contravariant<Data::Tamberly::SettableTamberly<A>>
    : base::ContravariantDefaults<Data::Tamberly::SettableTamberly<A>> {
  template <class B, class F>
  static Data::Tamberly::SettableTamberly<B> contramap(
      F&& f, const Data::Tamberly::SettableTamberly<A>& s) {
    return {Data::Tamberly::Setter<B>(
        [set = s.setter, f = std::decay_t<F>(std::forward<F>(f))](base::Lazy<B> x) {
          return set(Data::Tamberly::detail::applyLazily<A>(f, x));
        })};
  }
  template <class B>
  static Data::Tamberly::SettableTamberly<B> contraAs(
      const A& c, const Data::Tamberly::SettableTamberly<A>& s) {
    return {Data::Tamberly::Setter<B>(
        [set = s.setter, c = base::Lazy<A>(c)](base::Lazy<B>) { return set(c); })};
  }
};
