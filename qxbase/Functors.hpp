// Small container types, with equality, ordering, hashing and deep evaluation:
//   Proxy<A>           no value at all; only names an element type.
//   Tagged<Tag, A>     one value with a phantom tag type (unTagged()); retag<T2>() changes
//                      only the tag.
//   Compose<F, G, A>   an F container of G containers of A (getCompose()): F and G name
//                      container kinds with the placeholder element, as in
//                      Compose<std::vector<Hole>, std::optional<Hole>, int>, which holds a
//                      std::vector<std::optional<int>>.
//   Product<F, G, A>   an F container and a G container of the same element type (the
//                      constructor Pair).
//   Sum<F, G, A>       an F container (InL) or a G container (InR) of A.
//   Solo<A>            a one-element tuple (the constructor MkSolo).
//   Void               the type without values; absurd(v) has every type.
// The wrappers add no storage. Ordering is by the held values, in field order; Sum orders
// every InL before every InR. Hashing: Proxy mixes 0 like the unit value; Tagged, Compose and
// Solo hash as the value they hold; Product mixes its two parts in order; Sum mixes 0 (InL)
// or 1 (InR) and then its part. Each table of a wrapper (hashing, deep evaluation, text form,
// reading, and the lifted and container tables) exists only where every part it holds has
// that table: Tagged<Tag, A> and Solo<A> where A has it, Compose<F, G, A> where its inner
// container F<G<A>> (and, for the lifted and container tables, G<A>) has it, Product and Sum
// where both F<A> and G<A> have it. Proxy holds nothing and has its tables for any A.
//
// Mapping, folding, traversal and reading the text forms are in qxbase/FunctorsInstances.hpp.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "qxbase/Interop.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Types.hpp"

namespace base {

template <class A>
struct Proxy {
  friend constexpr bool operator==(Proxy, Proxy) noexcept { return true; }
  friend constexpr std::strong_ordering operator<=>(Proxy, Proxy) noexcept {
    return std::strong_ordering::equal;
  }
};

template <class Tag, class A>
struct Tagged {
  A value;

  const A& unTagged() const noexcept { return value; }
  // The same value under another tag.
  template <class Tag2>
  Tagged<Tag2, A> retag() const {
    return Tagged<Tag2, A>{value};
  }

  friend bool operator==(const Tagged&, const Tagged&) = default;
  friend auto operator<=>(const Tagged&, const Tagged&) = default;
};

template <class F, class G, class A>
struct Compose {
  using Inner = Rebind<F, Rebind<G, A>>;
  Inner value;

  const Inner& getCompose() const noexcept { return value; }

  friend bool operator==(const Compose&, const Compose&) = default;
  friend auto operator<=>(const Compose&, const Compose&) = default;
};

template <class F, class G, class A>
struct Product {
  Rebind<F, A> first;
  Rebind<G, A> second;

  friend bool operator==(const Product&, const Product&) = default;
  friend auto operator<=>(const Product&, const Product&) = default;
};

// The constructor Pair: the kinds F and G are those of the two containers.
template <class FA, class GA>
  requires std::is_same_v<ElementOf<FA>, ElementOf<GA>>
      Product<Rebind<FA, Hole>, Rebind<GA, Hole>, ElementOf<FA>> Pair(FA fa, GA ga) {
    return {std::move(fa), std::move(ga)};
  }

// The constructor tags of Sum: InL(x) and InR(y) convert to any Sum whose side holds them.
template <class FA>
struct InL {
  FA value;
  explicit InL(FA v) : value(std::move(v)) {}
};
template <class GA>
struct InR {
  GA value;
  explicit InR(GA v) : value(std::move(v)) {}
};

template <class F, class G, class A>
class Sum {
 public:
  using Left = Rebind<F, A>;
  using Right = Rebind<G, A>;

  template <class X>
    requires std::is_constructible_v<Left, X&&> Sum(InL<X> l)
        : v_(std::in_place_index<0>, std::move(l.value)) {}  // NOLINT: implicit
    template <class Y>
      requires std::is_constructible_v<Right, Y&&> Sum(InR<Y> r)
          : v_(std::in_place_index<1>, std::move(r.value)) {}  // NOLINT: implicit

      bool isInL() const noexcept { return v_.index() == 0; }
      bool isInR() const noexcept { return v_.index() == 1; }
      // The container on that side, or null.
      const Left* inL() const noexcept { return std::get_if<0>(&v_); }
      const Right* inR() const noexcept { return std::get_if<1>(&v_); }

      // f(x) for InL x, g(y) for InR y.
      template <class Fn, class Gn>
      decltype(auto) match(Fn&& f, Gn&& g) const {
        if (v_.index() == 0) return std::forward<Fn>(f)(*std::get_if<0>(&v_));
        return std::forward<Gn>(g)(*std::get_if<1>(&v_));
      }

      friend bool operator==(const Sum&, const Sum&) = default;
      friend auto operator<=>(const Sum&, const Sum&) = default;

     private:
      std::variant<Left, Right> v_;
};

template <class A>
struct Solo {
  A value;

  friend bool operator==(const Solo&, const Solo&) = default;
  friend auto operator<=>(const Solo&, const Solo&) = default;
};

template <class A>
Solo(A) -> Solo<A>;

// The constructor MkSolo.
template <class A>
Solo<A> MkSolo(A x) {
  return Solo<A>{std::move(x)};
}

// The type without values: it cannot be constructed, so nothing ever receives one.
class Void {
 public:
  Void() = delete;
  friend constexpr bool operator==(const Void&, const Void&) noexcept { return true; }
  friend constexpr std::strong_ordering operator<=>(const Void&, const Void&) noexcept {
    return std::strong_ordering::equal;
  }
};

namespace detail {
[[noreturn]] void absurdReached();
// Throws std::length_error "base::length: count too large" (the length of a Compose or a
// Product, qxbase/FunctorsInstances.hpp).
[[noreturn]] void lengthTooLarge();
}  // namespace detail

// A Void never exists, so this is never called; it gives any type where one is needed.
template <class T = Unit>
[[noreturn]] T absurd(const Void&) {
  detail::absurdReached();
}

// ---- hashing and deep evaluation

template <class A>
struct Hashable<Proxy<A>> {
  static std::int64_t hashWithSalt(std::int64_t s, Proxy<A>) noexcept { return mixWord(s, 0); }
};
template <class Tag, HashableType A>
struct Hashable<Tagged<Tag, A>> {
  static std::int64_t hashWithSalt(std::int64_t s, const Tagged<Tag, A>& x) {
    return base::hashWithSalt(s, x.value);
  }
};
template <class F, class G, class A>
  requires HashableType<typename Compose<F, G, A>::Inner>
struct Hashable<Compose<F, G, A>> {
  static std::int64_t hashWithSalt(std::int64_t s, const Compose<F, G, A>& x) {
    return base::hashWithSalt(s, x.value);
  }
};
template <class F, class G, class A>
  requires HashableType<Rebind<F, A>> && HashableType<Rebind<G, A>>
struct Hashable<Product<F, G, A>> {
  static std::int64_t hashWithSalt(std::int64_t s, const Product<F, G, A>& x) {
    return base::hashWithSalt(base::hashWithSalt(s, x.first), x.second);
  }
};
template <class F, class G, class A>
  requires HashableType<Rebind<F, A>> && HashableType<Rebind<G, A>>
struct Hashable<Sum<F, G, A>> {
  static std::int64_t hashWithSalt(std::int64_t s, const Sum<F, G, A>& x) {
    return x.match([&](const auto& l) { return base::hashWithSalt(mixWord(s, 0), l); },
                   [&](const auto& r) { return base::hashWithSalt(mixWord(s, 1), r); });
  }
};
template <HashableType A>
struct Hashable<Solo<A>> {
  static std::int64_t hashWithSalt(std::int64_t s, const Solo<A>& x) {
    return base::hashWithSalt(s, x.value);
  }
};
template <>
struct Hashable<Void> {
  static std::int64_t hashWithSalt(std::int64_t, const Void& v) { return absurd<std::int64_t>(v); }
};

template <class Tag, NFDataType A>
struct NFData<Tagged<Tag, A>> {
  static void rnf(const Tagged<Tag, A>& x) { base::rnf(x.value); }
};
template <class F, class G, class A>
  requires NFDataType<typename Compose<F, G, A>::Inner>
struct NFData<Compose<F, G, A>> {
  static void rnf(const Compose<F, G, A>& x) { base::rnf(x.value); }
};
template <class F, class G, class A>
  requires NFDataType<Rebind<F, A>> && NFDataType<Rebind<G, A>>
struct NFData<Product<F, G, A>> {
  static void rnf(const Product<F, G, A>& x) {
    base::rnf(x.first);
    base::rnf(x.second);
  }
};
template <class F, class G, class A>
  requires NFDataType<Rebind<F, A>> && NFDataType<Rebind<G, A>>
struct NFData<Sum<F, G, A>> {
  static void rnf(const Sum<F, G, A>& x) {
    x.match([](const auto& l) { base::rnf(l); }, [](const auto& r) { base::rnf(r); });
  }
};
template <NFDataType A>
struct NFData<Solo<A>> {
  static void rnf(const Solo<A>& x) { base::rnf(x.value); }
};

// ---- text forms: constructor applications parenthesised above precedence 10 with their
// arguments at 11: "Proxy", "Tagged 3", "Compose (Just [1])", "Pair [1] (Just 1)",
// "InL (Just 1)", "InR [2]", "MkSolo 3". Void renders nothing (there is no value). The lifted
// forms (Show1) take the element's renderer.

template <class A>
struct Show1<Proxy<A>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP&, const SL&, int, Proxy<A>, std::string& out) {
    out.append("Proxy");
  }
};
template <class A>
struct Show<Proxy<A>> : ShowDefaults<Proxy<A>> {
  static void showsPrec(int, Proxy<A>, std::string& out) { out.append("Proxy"); }
};

template <class Tag, class A>
struct Show1<Tagged<Tag, A>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP& sp, const SL&, int d, const Tagged<Tag, A>& x,
                            std::string& out) {
    base::showsUnaryWith(sp, "Tagged", d, x.value, out);
  }
};
template <class Tag, ShowType A>
struct Show<Tagged<Tag, A>> : ShowDefaults<Tagged<Tag, A>> {
  static void showsPrec(int d, const Tagged<Tag, A>& x, std::string& out) {
    base::showsUnaryWith(ShowsPrecFn{}, "Tagged", d, x.value, out);
  }
};

template <class A>
struct Show1<Solo<A>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP& sp, const SL&, int d, const Solo<A>& x, std::string& out) {
    base::showsUnaryWith(sp, "MkSolo", d, x.value, out);
  }
};
template <ShowType A>
struct Show<Solo<A>> : ShowDefaults<Solo<A>> {
  static void showsPrec(int d, const Solo<A>& x, std::string& out) {
    base::showsUnaryWith(ShowsPrecFn{}, "MkSolo", d, x.value, out);
  }
};

namespace detail {
// The lifted renderer of a container type X, from the element renderers sp and sl.
template <class X, class SP, class SL>
auto liftedShows(const SP& sp, const SL& sl) {
  return [&sp, &sl](int d, const X& x, std::string& out) {
    Show1<X>::liftShowsPrec(sp, sl, d, x, out);
  };
}
template <class X, class SP, class SL>
auto liftedShowList(const SP& sp, const SL& sl) {
  return [&sp, &sl](const auto& xs, std::string& out) { base::liftShowList(sp, sl, xs, out); };
}
}  // namespace detail

template <class F, class G, class A>
  requires detail::HasShow1<Rebind<F, Rebind<G, A>>> && detail::HasShow1<Rebind<G, A>>
struct Show1<Compose<F, G, A>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP& sp, const SL& sl, int d, const Compose<F, G, A>& x,
                            std::string& out) {
    using GA = Rebind<G, A>;
    auto spG = detail::liftedShows<GA>(sp, sl);
    auto slG = detail::liftedShowList<GA>(sp, sl);
    base::showsUnaryWith(detail::liftedShows<Rebind<F, GA>>(spG, slG), "Compose", d, x.value, out);
  }
};
template <class F, class G, class A>
  requires ShowType<typename Compose<F, G, A>::Inner>
struct Show<Compose<F, G, A>> : ShowDefaults<Compose<F, G, A>> {
  static void showsPrec(int d, const Compose<F, G, A>& x, std::string& out) {
    base::showsUnaryWith(ShowsPrecFn{}, "Compose", d, x.value, out);
  }
};

template <class F, class G, class A>
  requires detail::HasShow1<Rebind<F, A>> && detail::HasShow1<Rebind<G, A>>
struct Show1<Product<F, G, A>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP& sp, const SL& sl, int d, const Product<F, G, A>& x,
                            std::string& out) {
    base::showsBinaryWith(detail::liftedShows<Rebind<F, A>>(sp, sl),
                          detail::liftedShows<Rebind<G, A>>(sp, sl), "Pair", d, x.first, x.second,
                          out);
  }
};
template <class F, class G, class A>
  requires ShowType<Rebind<F, A>> && ShowType<Rebind<G, A>>
struct Show<Product<F, G, A>> : ShowDefaults<Product<F, G, A>> {
  static void showsPrec(int d, const Product<F, G, A>& x, std::string& out) {
    base::showsBinaryWith(ShowsPrecFn{}, ShowsPrecFn{}, "Pair", d, x.first, x.second, out);
  }
};

template <class F, class G, class A>
  requires detail::HasShow1<Rebind<F, A>> && detail::HasShow1<Rebind<G, A>>
struct Show1<Sum<F, G, A>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP& sp, const SL& sl, int d, const Sum<F, G, A>& x,
                            std::string& out) {
    if (const auto* l = x.inL())
      base::showsUnaryWith(detail::liftedShows<Rebind<F, A>>(sp, sl), "InL", d, *l, out);
    else
      base::showsUnaryWith(detail::liftedShows<Rebind<G, A>>(sp, sl), "InR", d, *x.inR(), out);
  }
};
template <class F, class G, class A>
  requires ShowType<Rebind<F, A>> && ShowType<Rebind<G, A>>
struct Show<Sum<F, G, A>> : ShowDefaults<Sum<F, G, A>> {
  static void showsPrec(int d, const Sum<F, G, A>& x, std::string& out) {
    if (const auto* l = x.inL())
      base::showsUnaryWith(ShowsPrecFn{}, "InL", d, *l, out);
    else
      base::showsUnaryWith(ShowsPrecFn{}, "InR", d, *x.inR(), out);
  }
};

template <>
struct Show<Void> : ShowDefaults<Void> {
  static void showsPrec(int, const Void& v, std::string&) { absurd(v); }
};

// The C++ spellings of their tables (qxbase/Interop.hpp).
template <class A>
inline constexpr bool enableInterop<Proxy<A>> = true;
template <class Tag, class A>
inline constexpr bool enableInterop<Tagged<Tag, A>> = true;
template <class F, class G, class A>
inline constexpr bool enableInterop<Compose<F, G, A>> = true;
template <class F, class G, class A>
inline constexpr bool enableInterop<Product<F, G, A>> = true;
template <class F, class G, class A>
inline constexpr bool enableInterop<Sum<F, G, A>> = true;
template <class A>
inline constexpr bool enableInterop<Solo<A>> = true;
template <>
inline constexpr bool enableInterop<Void> = true;

}  // namespace base
