// base::Either<A, B>: a value of one of two types, Left a or Right b. Equality, ordering (every
// Left before every Right, then by the value), hashing (the constructor index 0 or 1 mixed
// in, then the value), deep evaluation, rendering "Left x" / "Right y" and reading.
//
//   base::Either<int, std::string> e = base::Left(5);
//   e.either([](int a) { ... }, [](const std::string& b) { ... });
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

// The constructor tags: Left(x) and Right(y) convert to any Either whose side holds them.
template <class A>
struct Left {
  A value;
  explicit Left(A v) : value(std::move(v)) {}
};
template <class A>
Left(A) -> Left<A>;

template <class B>
struct Right {
  B value;
  explicit Right(B v) : value(std::move(v)) {}
};
template <class B>
Right(B) -> Right<B>;

template <class A, class B>
class Either {
 public:
  using left_type = A;
  using right_type = B;

  template <class X>
    requires std::constructible_from<A, X&&> Either(Left<X> l)
        : v_(std::in_place_index<0>, std::move(l.value)) {}  // NOLINT: implicit
    template <class Y>
      requires std::constructible_from<B, Y&&> Either(Right<Y> r)
          : v_(std::in_place_index<1>, std::move(r.value)) {}  // NOLINT: implicit

      static Either left(A a) { return Either(Left<A>(std::move(a))); }
      static Either right(B b) { return Either(Right<B>(std::move(b))); }

      bool isLeft() const noexcept { return v_.index() == 0; }
      bool isRight() const noexcept { return v_.index() == 1; }
      // The value on that side, or null.
      const A* leftValue() const noexcept { return std::get_if<0>(&v_); }
      const B* rightValue() const noexcept { return std::get_if<1>(&v_); }

      // f(a) for Left a, g(b) for Right b.
      template <class F, class G>
      decltype(auto) either(F&& f, G&& g) const {
        if (v_.index() == 0) return std::forward<F>(f)(*std::get_if<0>(&v_));
        return std::forward<G>(g)(*std::get_if<1>(&v_));
      }

      friend bool operator==(const Either&, const Either&) = default;
      friend auto operator<=>(const Either&, const Either&) = default;

     private:
      std::variant<A, B> v_;
};

template <HashableType A, HashableType B>
struct Hashable<Either<A, B>> {
  static std::int64_t hashWithSalt(std::int64_t s, const Either<A, B>& x) {
    return x.either([&](const A& a) { return base::hashWithSalt(mixWord(s, 0), a); },
                    [&](const B& b) { return base::hashWithSalt(mixWord(s, 1), b); });
  }
};

template <NFDataType A, NFDataType B>
struct NFData<Either<A, B>> {
  static void rnf(const Either<A, B>& x) {
    x.either([](const A& a) { base::rnf(a); }, [](const B& b) { base::rnf(b); });
  }
};

template <class A, class B>
struct Show2<Either<A, B>> {
  template <class SP1, class SL1, class SP2, class SL2>
  static void liftShowsPrec2(const SP1& sp1, const SL1&, const SP2& sp2, const SL2&, int d,
                             const Either<A, B>& x, std::string& out) {
    if (const A* a = x.leftValue())
      base::showsUnaryWith(sp1, "Left", d, *a, out);
    else
      base::showsUnaryWith(sp2, "Right", d, *x.rightValue(), out);
  }
};
// Lifted over the second component; the first renders with its own table.
template <ShowType A, class B>
struct Show1<Either<A, B>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP& sp, const SL& sl, int d, const Either<A, B>& x,
                            std::string& out) {
    Show2<Either<A, B>>::liftShowsPrec2(ShowsPrecFn{}, ShowListFn{}, sp, sl, d, x, out);
  }
};
template <ShowType A, ShowType B>
struct Show<Either<A, B>> : ShowDefaults<Either<A, B>> {
  static void showsPrec(int d, const Either<A, B>& x, std::string& out) {
    Show2<Either<A, B>>::liftShowsPrec2(ShowsPrecFn{}, ShowListFn{}, ShowsPrecFn{}, ShowListFn{}, d,
                                        x, out);
  }
};

template <class A, class B>
struct Read2<Either<A, B>> {
  static read::Parser<Either<A, B>> liftReadPrec2(read::Parser<A> rp1, read::Parser<std::vector<A>>,
                                                  read::Parser<B> rp2,
                                                  read::Parser<std::vector<B>>) {
    using E = Either<A, B>;
    return read::alt(read::con(
                         "Left", [](A&& a) { return E(Left<A>(std::move(a))); }, std::move(rp1)),
                     read::con(
                         "Right", [](B&& b) { return E(Right<B>(std::move(b))); }, std::move(rp2)));
  }
};
// Lifted over the second component; the first reads with its own table.
template <ReadType A, class B>
struct Read1<Either<A, B>> {
  static read::Parser<Either<A, B>> liftReadPrec(read::Parser<B> rp,
                                                 read::Parser<std::vector<B>> rl) {
    return Read2<Either<A, B>>::liftReadPrec2(base::readPrec<A>(), {}, std::move(rp),
                                              std::move(rl));
  }
};
template <ReadType A, ReadType B>
struct Read<Either<A, B>> : ReadDefaults<Either<A, B>> {
  static read::Parser<Either<A, B>> readPrec() {
    static const base::NoDestroy p(
        Read2<Either<A, B>>::liftReadPrec2(base::readPrec<A>(), {}, base::readPrec<B>(), {}));
    return *p;
  }
};

template <class A, class B>
inline constexpr bool enableInterop<Either<A, B>> = true;

}  // namespace base
