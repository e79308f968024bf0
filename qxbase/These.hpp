// base::These<A, B>: this a, that b, or these a and b together; the element of an alignment.
// Equality, ordering in constructor order (every This before every That before every These,
// then by the values), hashing (the constructor index 0, 1 or 2 mixed in, then the values),
// deep evaluation, rendering and reading in constructor form ("This x", "That y",
// "These x y"), and the two-sided map bimap.
//
//   base::These<int, char32_t> t = base::This(3);
//   base::These<int, char32_t> both(3, U'x');
#pragma once

#include <compare>
#include <concepts>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "qxbase/Interop.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"

namespace base {

// The one-sided constructor tags: This(x) and That(y) convert to any These whose side
// holds them.
template <class A>
struct This {
  A value;
  explicit This(A v) : value(std::move(v)) {}
};
template <class A>
This(A) -> This<A>;

template <class B>
struct That {
  B value;
  explicit That(B v) : value(std::move(v)) {}
};
template <class B>
That(B) -> That<B>;

template <class A, class B>
class These {
 public:
  using this_type = A;
  using that_type = B;

  template <class X>
    requires std::constructible_from<A, X&&> These(This<X> t)
        : v_(std::in_place_index<0>, std::move(t.value)) {}  // NOLINT: implicit
    template <class Y>
      requires std::constructible_from<B, Y&&> These(That<Y> t)
          : v_(std::in_place_index<1>, std::move(t.value)) {}  // NOLINT: implicit
      // Both values.
      These(A a, B b) : v_(std::in_place_index<2>, std::move(a), std::move(b)) {}

      bool isThis() const noexcept { return v_.index() == 0; }
      bool isThat() const noexcept { return v_.index() == 1; }
      bool isThese() const noexcept { return v_.index() == 2; }
      // The first value (in This and These), or null.
      const A* here() const noexcept {
        if (auto* a = std::get_if<0>(&v_)) return a;
        if (auto* p = std::get_if<2>(&v_)) return &p->first;
        return nullptr;
      }
      // The second value (in That and These), or null.
      const B* there() const noexcept {
        if (auto* b = std::get_if<1>(&v_)) return b;
        if (auto* p = std::get_if<2>(&v_)) return &p->second;
        return nullptr;
      }

      // f(a) for This a, g(b) for That b, h(a, b) for These a b.
      template <class F, class G, class H>
      decltype(auto) these(F&& f, G&& g, H&& h) const {
        if (auto* a = std::get_if<0>(&v_)) return std::forward<F>(f)(*a);
        if (auto* b = std::get_if<1>(&v_)) return std::forward<G>(g)(*b);
        const auto& p = *std::get_if<2>(&v_);
        return std::forward<H>(h)(p.first, p.second);
      }

      // Maps the first value with f and the second with g, keeping the constructor.
      template <class F, class G>
      auto bimap(F&& f, G&& g) const {
        using C = std::decay_t<std::invoke_result_t<F&, const A&>>;
        using D = std::decay_t<std::invoke_result_t<G&, const B&>>;
        using R = These<C, D>;
        if (auto* a = std::get_if<0>(&v_)) return R(This<C>(f(*a)));
        if (auto* b = std::get_if<1>(&v_)) return R(That<D>(g(*b)));
        const auto& p = *std::get_if<2>(&v_);
        return R(f(p.first), g(p.second));
      }

      friend bool operator==(const These&, const These&) = default;
      friend auto operator<=>(const These&, const These&) = default;

     private:
      std::variant<A, B, std::pair<A, B>> v_;
};

template <HashableType A, HashableType B>
struct Hashable<These<A, B>> {
  static std::int64_t hashWithSalt(std::int64_t s, const These<A, B>& x) {
    return x.these([&](const A& a) { return base::hashWithSalt(mixWord(s, 0), a); },
                   [&](const B& b) { return base::hashWithSalt(mixWord(s, 1), b); },
                   [&](const A& a, const B& b) {
                     return base::hashWithSalt(base::hashWithSalt(mixWord(s, 2), a), b);
                   });
  }
};

template <NFDataType A, NFDataType B>
struct NFData<These<A, B>> {
  static void rnf(const These<A, B>& x) {
    x.these([](const A& a) { base::rnf(a); }, [](const B& b) { base::rnf(b); },
            [](const A& a, const B& b) {
              base::rnf(a);
              base::rnf(b);
            });
  }
};

template <class A, class B>
struct Show2<These<A, B>> {
  template <class SP1, class SL1, class SP2, class SL2>
  static void liftShowsPrec2(const SP1& sp1, const SL1&, const SP2& sp2, const SL2&, int d,
                             const These<A, B>& x, std::string& out) {
    x.these(
        [&](const A& a) { base::showsUnaryWith(sp1, "This", d, a, out); },
        [&](const B& b) { base::showsUnaryWith(sp2, "That", d, b, out); },
        [&](const A& a, const B& b) { base::showsBinaryWith(sp1, sp2, "These", d, a, b, out); });
  }
};
// Lifted over the second component; the first renders with its own table.
template <ShowType A, class B>
struct Show1<These<A, B>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP& sp, const SL& sl, int d, const These<A, B>& x,
                            std::string& out) {
    Show2<These<A, B>>::liftShowsPrec2(ShowsPrecFn{}, ShowListFn{}, sp, sl, d, x, out);
  }
};
template <ShowType A, ShowType B>
struct Show<These<A, B>> : ShowDefaults<These<A, B>> {
  static void showsPrec(int d, const These<A, B>& x, std::string& out) {
    Show2<These<A, B>>::liftShowsPrec2(ShowsPrecFn{}, ShowListFn{}, ShowsPrecFn{}, ShowListFn{}, d,
                                       x, out);
  }
};

template <class A, class B>
struct Read2<These<A, B>> {
  static read::Parser<These<A, B>> liftReadPrec2(read::Parser<A> rp1, read::Parser<std::vector<A>>,
                                                 read::Parser<B> rp2,
                                                 read::Parser<std::vector<B>>) {
    using T = These<A, B>;
    return read::alt(
        read::con(
            "This", [](A&& a) { return T(This<A>(std::move(a))); }, rp1),
        read::con(
            "That", [](B&& b) { return T(That<B>(std::move(b))); }, rp2),
        read::con(
            "These", [](A&& a, B&& b) { return T(std::move(a), std::move(b)); }, rp1, rp2));
  }
};
// Lifted over the second component; the first reads with its own table.
template <ReadType A, class B>
struct Read1<These<A, B>> {
  static read::Parser<These<A, B>> liftReadPrec(read::Parser<B> rp,
                                                read::Parser<std::vector<B>> rl) {
    return Read2<These<A, B>>::liftReadPrec2(base::readPrec<A>(), {}, std::move(rp), std::move(rl));
  }
};
template <ReadType A, ReadType B>
struct Read<These<A, B>> : ReadDefaults<These<A, B>> {
  static read::Parser<These<A, B>> readPrec() {
    static const base::NoDestroy p(
        Read2<These<A, B>>::liftReadPrec2(base::readPrec<A>(), {}, base::readPrec<B>(), {}));
    return *p;
  }
};

template <class A, class B>
inline constexpr bool enableInterop<These<A, B>> = true;

}  // namespace base
