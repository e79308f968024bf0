// The interface tables of Data.Tamberly for base's storage and actions.
//
//   IO<X>, STM<X>  (getter only) get runs the action, or the transaction as one transaction;
//                  an action that yields a plain X is read as an evaluated Lazy<X>.
//   IORef<T>       get and assign are the plain read and write (nothing is evaluated);
//                  modify is one atomic modify installing the deferred f(old); modifyStrict
//                  is the same atomic modify, after which the installed value is evaluated
//                  (so a failing f leaves the failing value installed, and fails).
//   TVar<T>        each operation is one transaction; modifyStrict evaluates f(old) before
//                  it writes, so a failing f leaves the variable unchanged.
//   Ptr<T>, ForeignPtr<T>  (T with a Storable layout) read and write the element in memory.
//                  A write evaluates the value it stores, so modify and modifyStrict both
//                  evaluate f(old) before writing; an update reads and then writes, with
//                  nothing making the pair atomic. ForeignPtr operations hold the owner of
//                  the memory for the whole read, write or update.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "Data/Tamberly/Classes.hpp"
#include "qxbase/ForeignPtr.hpp"
#include "qxbase/IO.hpp"
#include "qxbase/IORef.hpp"
#include "qxbase/STM.hpp"
#include "qxbase/Storable.hpp"

namespace Data::Tamberly {

namespace detail {
template <class X>
struct Unlazy {
  using type = X;
};
template <class A>
struct Unlazy<base::Lazy<A>> {
  using type = A;
};

// An action yielding an X, read as a getter: an action yielding a Lazy is the getter itself.
template <class X>
Getter<typename Unlazy<X>::type> asGetter(base::IO<X> a) {
  using A = typename Unlazy<X>::type;
  if constexpr (std::is_same_v<X, base::Lazy<A>>)
    return a;
  else
    return Getter<A>([a = std::move(a)] { return base::Lazy<A>(a.run()); });
}

// Raw memory: read the element, evaluate f on it, write the result.
template <class T, class F>
void updateMemory(base::Ptr<T> p, const F& f) {
  T old = base::peek(p);
  T next(std::invoke(f, std::as_const(old)));
  base::poke(p, next);
}
}  // namespace detail

template <class X>
struct HasGetter<base::IO<X>> {
  using Value = typename detail::Unlazy<X>::type;
  static Getter<Value> get(const base::IO<X>& a) { return detail::asGetter(a); }
};

template <class X>
struct HasGetter<base::STM<X>> {
  using Value = typename detail::Unlazy<X>::type;
  static Getter<Value> get(const base::STM<X>& s) { return detail::asGetter(base::atomically(s)); }
};

// ---- Reference cells -----------------------------------------------------------------------

template <class T>
struct HasGetter<base::IORef<T>> {
  using Value = T;
  static Getter<T> get(const base::IORef<T>& r) {
    return Getter<T>([r] { return r.read(); });
  }
};

template <class T>
struct HasSetter<base::IORef<T>> {
  using Value = T;
  static base::IO<base::Unit> assign(const base::IORef<T>& r, base::Lazy<T> x) {
    return base::IO<base::Unit>([r, x = std::move(x)] {
      r.write(x);
      return base::unit;
    });
  }
};

template <class T>
struct HasUpdate<base::IORef<T>> : HasUpdateDefaults<base::IORef<T>> {
  template <class F>
  static base::IO<base::Unit> modify(const base::IORef<T>& r, F f) {
    return base::IO<base::Unit>([r, f = std::move(f)] {
      r.modifyLazy(f);
      return base::unit;
    });
  }
  template <class F>
  static base::IO<base::Unit> modifyStrict(const base::IORef<T>& r, F f) {
    return base::IO<base::Unit>([r, f = std::move(f)] {
      r.modifyForced(f);
      return base::unit;
    });
  }
};

// ---- Transactional variables ---------------------------------------------------------------

template <class T>
struct HasGetter<base::TVar<T>> {
  using Value = T;
  static Getter<T> get(const base::TVar<T>& v) {
    return Getter<T>([v] { return v.readIO(); });
  }
};

template <class T>
struct HasSetter<base::TVar<T>> {
  using Value = T;
  static base::IO<base::Unit> assign(const base::TVar<T>& v, base::Lazy<T> x) {
    return base::IO<base::Unit>([v, x = std::move(x)] {
      v.writeIO(x);
      return base::unit;
    });
  }
};

template <class T>
struct HasUpdate<base::TVar<T>> : HasUpdateDefaults<base::TVar<T>> {
  template <class F>
  static base::IO<base::Unit> modify(const base::TVar<T>& v, F f) {
    return base::IO<base::Unit>([v, f = std::move(f)] {
      v.modifyIO(f);
      return base::unit;
    });
  }
  template <class F>
  static base::IO<base::Unit> modifyStrict(const base::TVar<T>& v, F f) {
    return base::IO<base::Unit>([v, f = std::move(f)] {
      v.modifyStrictIO(f);
      return base::unit;
    });
  }
};

// ---- Raw memory ----------------------------------------------------------------------------

template <base::StorableType T>
struct HasGetter<base::Ptr<T>> {
  using Value = T;
  static Getter<T> get(base::Ptr<T> p) {
    return Getter<T>([p] { return base::Lazy<T>(base::peek(p)); });
  }
};

template <base::StorableType T>
struct HasSetter<base::Ptr<T>> {
  using Value = T;
  static base::IO<base::Unit> assign(base::Ptr<T> p, base::Lazy<T> x) {
    return base::IO<base::Unit>([p, x = std::move(x)] {
      base::poke(p, x.force());
      return base::unit;
    });
  }
};

template <base::StorableType T>
struct HasUpdate<base::Ptr<T>> : HasUpdateDefaults<base::Ptr<T>> {
  template <class F>
  static base::IO<base::Unit> modify(base::Ptr<T> p, F f) {
    return base::IO<base::Unit>([p, f = std::move(f)] {
      detail::updateMemory(p, f);
      return base::unit;
    });
  }
  template <class F>
  static base::IO<base::Unit> modifyStrict(base::Ptr<T> p, F f) {
    return modify(p, std::move(f));
  }
};

template <base::StorableType T>
struct HasGetter<base::ForeignPtr<T>> {
  using Value = T;
  static Getter<T> get(const base::ForeignPtr<T>& fp) {
    return Getter<T>([fp] {
      return base::withForeignPtr(fp, [](base::Ptr<T> p) { return base::Lazy<T>(base::peek(p)); });
    });
  }
};

template <base::StorableType T>
struct HasSetter<base::ForeignPtr<T>> {
  using Value = T;
  static base::IO<base::Unit> assign(const base::ForeignPtr<T>& fp, base::Lazy<T> x) {
    return base::IO<base::Unit>([fp, x = std::move(x)] {
      base::withForeignPtr(fp, [&x](base::Ptr<T> p) { base::poke(p, x.force()); });
      return base::unit;
    });
  }
};

template <base::StorableType T>
struct HasUpdate<base::ForeignPtr<T>> : HasUpdateDefaults<base::ForeignPtr<T>> {
  template <class F>
  static base::IO<base::Unit> modify(const base::ForeignPtr<T>& fp, F f) {
    return base::IO<base::Unit>([fp, f = std::move(f)] {
      base::withForeignPtr(fp, [&f](base::Ptr<T> p) { detail::updateMemory(p, f); });
      return base::unit;
    });
  }
  template <class F>
  static base::IO<base::Unit> modifyStrict(const base::ForeignPtr<T>& fp, F f) {
    return modify(fp, std::move(f));
  }
};

}  // namespace Data::Tamberly
