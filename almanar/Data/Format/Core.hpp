// Format descriptions: one value that says how a t is written as text and how such text is
// read back. Format<T> pairs a renderer (T to an optional string; absent when the value has
// no text in this layout) with a backtracking reader of T from base::read. The reader yields
// base::Lazy<T> values: a reading whose conversion can fail (a number text the type
// rejects) fails only when its value is used, so a rejected alternative never breaks a
// parse that has another, complete reading.
//
// The combining interfaces IsoVariant (isoMap), Productish (pUnit, pPair, pRight, pLeft) and
// Summish (pVoid, pEither) are tables specialised per container type; Format implements all
// three. formatShow renders or raises, parseReader / formatParseM want exactly one complete
// reading of the input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Fn.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/MonadFail.hpp"
#include "qxbase/Num.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Result.hpp"
#include "qxbase/Types.hpp"

namespace Data::Format {

template <class T>
using Reader = base::read::Parser<base::Lazy<T>>;

// The description of how a T is written and read: MkFormat(formatShowM, formatReadP).
template <class T>
struct Format {
  using value_type = T;
  base::Fn<std::optional<std::string>(const T&)> formatShowM;
  Reader<T> formatReadP;
};

template <class T>
Format<T> MkFormat(base::Fn<std::optional<std::string>(const T&)> showM, Reader<T> readP) {
  return Format<T>{std::move(showM), std::move(readP)};
}

namespace detail {
// An evaluated Lazy's value without forcing anything, or null.
template <class T>
const T* settledValue(const base::Lazy<T>& x) {
  if (const T* v = x.inlineValue()) return v;
  auto* c = x.cell();
  return c && c->done() ? &c->value() : nullptr;
}
// f applied to the value of x: at once when x is evaluated and f cannot throw, otherwise
// deferred until the result is used.
template <class B, class A, class F>
base::Lazy<B> lazyApply(const base::Lazy<A>& x, const F& f) {
  if constexpr (std::is_nothrow_invocable_v<const F&, const A&>) {
    if (const A* v = detail::settledValue(x)) return base::Lazy<B>(f(*v));
  }
  return base::Lazy<B>::deferAfter(x, [x, f]() -> B { return f(x.force()); });
}
// The text of a unit description, rendered on first use and shared by every rendering.
inline base::Lazy<std::optional<std::string>> sharedUnitText(const Format<base::Unit>& fu) {
  return base::Lazy<std::optional<std::string>>::defer(
      [su = fu.formatShowM] { return su(base::unit); });
}
}  // namespace detail

// ---------------------------------------------------------------------------------------
// The combining interfaces.

template <class FA, class Enable = void>
struct IsoVariant;
template <class FA, class Enable = void>
struct Productish;
template <class FA, class Enable = void>
struct Summish;

template <class FA>
concept IsoVariantType = requires {
  IsoVariant<std::remove_cvref_t<FA>>::isIsoVariantTable;
};
template <class FA>
concept ProductishType = IsoVariantType<FA> && requires {
  Productish<std::remove_cvref_t<FA>>::isProductishTable;
};
template <class FA>
concept SummishType = IsoVariantType<FA> && requires {
  Summish<std::remove_cvref_t<FA>>::isSummishTable;
};

template <class FA, class Self = IsoVariant<FA>>
struct IsoVariantDefaults {
  static constexpr bool isIsoVariantTable = true;
};

// pRight and pLeft from pPair and isoMap: the pair is mapped to one component, and a value
// back to the pair with unit in the other place.
template <class FA, class Self = Productish<FA>>
struct ProductishDefaults {
  static constexpr bool isProductishTable = true;
  template <class FU, class FB>
  static FB pRight(const FU& fu, const FB& fb) {
    using B = base::ElementOf<FB>;
    return IsoVariant<base::Rebind<FB, std::pair<base::Unit, B>>>::template isoMap<B>(
        [](const std::pair<base::Unit, B>& p) { return p.second; },
        [](const B& b) { return std::pair<base::Unit, B>(base::unit, b); },
        Productish<FU>::pPair(fu, fb));
  }
  template <class FB, class FU>
  static FB pLeft(const FB& fb, const FU& fu) {
    using B = base::ElementOf<FB>;
    return IsoVariant<base::Rebind<FB, std::pair<B, base::Unit>>>::template isoMap<B>(
        [](const std::pair<B, base::Unit>& p) { return p.first; },
        [](const B& b) { return std::pair<B, base::Unit>(b, base::unit); }, Self::pPair(fb, fu));
  }
};

template <class FA, class Self = Summish<FA>>
struct SummishDefaults {
  static constexpr bool isSummishTable = true;
};

// isoMap(ab, ba, fa): the f of b; ab converts read values, ba values to render.
template <class B, IsoVariantType FA, class AB, class BA>
base::Rebind<FA, B> isoMap(AB ab, BA ba, const FA& fa) {
  return IsoVariant<FA>::template isoMap<B>(std::move(ab), std::move(ba), fa);
}
// pUnit<F<Hole>>(): the f of the unit value.
template <class FH>
auto pUnit() {
  return Productish<base::Rebind<FH, base::Unit>>::pUnit();
}
// pPair(fa, fb) (<**>): the f of the pair of both values, fa's first.
template <ProductishType FA, class FB>
auto pPair(const FA& fa, const FB& fb) {
  return Productish<FA>::pPair(fa, fb);
}
// pRight(fu, fb) (**>): fu's unit, then fb; the value of fb.
template <class FU, ProductishType FB>
FB pRight(const FU& fu, const FB& fb) {
  return Productish<FB>::pRight(fu, fb);
}
// pLeft(fb, fu) (<**): fb, then fu's unit; the value of fb.
template <ProductishType FB, class FU>
FB pLeft(const FB& fb, const FU& fu) {
  return Productish<FB>::pLeft(fb, fu);
}
// pVoid<F<Hole>>(): the f of the empty type.
template <class FH>
auto pVoid() {
  return Summish<base::Rebind<FH, base::Void>>::pVoid();
}
// pEither(fa, fb) (<++>): the f of the sum of the two.
template <SummishType FA, class FB>
auto pEither(const FA& fa, const FB& fb) {
  return Summish<FA>::pEither(fa, fb);
}

// enumMap<E>(fa): an f of machine integers as an f of the enumeration type E (toEnum on
// reading, fromEnum on rendering).
template <base::EnumType E, IsoVariantType FA>
base::Rebind<FA, E> enumMap(const FA& fa) {
  return Data::Format::isoMap<E>([](const std::int64_t& n) { return base::toEnum<E>(n); },
                                 [](const E& e) { return base::fromEnum(e); }, fa);
}

}  // namespace Data::Format

// ---------------------------------------------------------------------------------------
// Format's tables.

template <class A>
struct Data::Format::IsoVariant<Data::Format::Format<A>>
    : IsoVariantDefaults<Data::Format::Format<A>> {
  template <class B, class AB, class BA>
  static Format<B> isoMap(AB ab, BA ba, const Format<A>& fa) {
    auto sa = fa.formatShowM;
    auto show = [sa, ba = std::move(ba)](const B& b) { return sa(ba(b)); };
    auto read = fa.formatReadP.map(
        [ab = std::move(ab)](base::Lazy<A>&& a) { return detail::lazyApply<B>(a, ab); });
    return Format<B>{std::move(show), std::move(read)};
  }
};

template <class A>
struct Data::Format::Productish<Data::Format::Format<A>>
    : ProductishDefaults<Data::Format::Format<A>> {
  static Format<base::Unit> pUnit() {
    return Format<base::Unit>{
        [](const base::Unit&) { return std::optional<std::string>(std::string()); },
        base::read::pure(base::Lazy<base::Unit>())};
  }
  template <class B>
  static Format<std::pair<A, B>> pPair(const Format<A>& fa, const Format<B>& fb) {
    using P = std::pair<A, B>;
    auto show = [sa = fa.formatShowM, sb = fb.formatShowM](const P& p) {
      std::optional<std::string> a = sa(p.first);
      if (!a) return a;
      std::optional<std::string> b = sb(p.second);
      if (!b) return b;
      *a += *b;
      return a;
    };
    auto read = base::read::make<base::Lazy<P>>(
        [ra = fa.formatReadP, rb = fb.formatReadP](base::read::Input& in, std::size_t pos, int d,
                                                   base::read::Sink<base::Lazy<P>> k) {
          ra.run(in, pos, d, [&](base::Lazy<A>&& a, std::size_t q) {
            rb.run(in, q, d, [&](base::Lazy<B>&& b, std::size_t r) {
              const A* va = detail::settledValue(a);
              const B* vb = detail::settledValue(b);
              if (va && vb) {
                k(base::Lazy<P>(P(*va, *vb)), r);
              } else {
                // Both parts are prerequisites, a first: a pair of pairs nested deep is
                // read in Lazy's loop.
                k(base::Lazy<P>::deferAfter(a, b,
                                            [a, b] {
                                              const A& first = a.force();
                                              return P(first, b.force());
                                            }),
                  r);
              }
            });
          });
        });
    return Format<P>{std::move(show), std::move(read)};
  }
  // The unit part is rendered once, when first needed, and shared by every rendering.
  template <class U>
  static Format<A> pRight(const Format<U>& fu, const Format<A>& fa) {
    static_assert(std::is_same_v<U, base::Unit>, "pRight takes a description of unit first");
    auto unitText = detail::sharedUnitText(fu);
    auto show = [unitText, sa = fa.formatShowM](const A& x) {
      std::optional<std::string> u = unitText.force();
      if (!u) return u;
      std::optional<std::string> t = sa(x);
      if (!t) return t;
      *u += *t;
      return u;
    };
    auto read = fu.formatReadP.then(fa.formatReadP);
    return Format<A>{std::move(show), std::move(read)};
  }
  template <class U>
  static Format<A> pLeft(const Format<A>& fa, const Format<U>& fu) {
    static_assert(std::is_same_v<U, base::Unit>, "pLeft takes a description of unit second");
    auto unitText = detail::sharedUnitText(fu);
    auto show = [unitText, sa = fa.formatShowM](const A& x) {
      std::optional<std::string> t = sa(x);
      if (!t) return t;
      const std::optional<std::string>& u = unitText.force();
      if (!u) return u;
      *t += *u;
      return t;
    };
    auto read = base::read::make<base::Lazy<A>>(
        [ra = fa.formatReadP, ru = fu.formatReadP](base::read::Input& in, std::size_t pos, int d,
                                                   base::read::Sink<base::Lazy<A>> k) {
          ra.run(in, pos, d, [&](base::Lazy<A>&& a, std::size_t q) {
            ru.run(in, q, d, [&](base::Lazy<base::Unit>&&, std::size_t r) {
              base::Lazy<A> copy = a;
              k(std::move(copy), r);
            });
          });
        });
    return Format<A>{std::move(show), std::move(read)};
  }
};

template <class A>
struct Data::Format::Summish<Data::Format::Format<A>> : SummishDefaults<Data::Format::Format<A>> {
  // Nothing renders (the empty type has no values) and nothing is read.
  static Format<base::Void> pVoid() {
    return Format<base::Void>{[](const base::Void& v) -> std::optional<std::string> {
                                return base::absurd<>(v), std::nullopt;
                              },
                              Reader<base::Void>()};
  }
  template <class B>
  static Format<base::Either<A, B>> pEither(const Format<A>& fa, const Format<B>& fb) {
    using E = base::Either<A, B>;
    auto show = [sa = fa.formatShowM, sb = fb.formatShowM](const E& e) {
      if (const A* a = e.leftValue()) return sa(*a);
      return sb(*e.rightValue());
    };
    auto left = fa.formatReadP.map([](base::Lazy<A>&& a) {
      return detail::lazyApply<E>(a, [](const A& x) { return E(base::Left<A>(x)); });
    });
    auto right = fb.formatReadP.map([](base::Lazy<B>&& b) {
      return detail::lazyApply<E>(b, [](const B& x) { return E(base::Right<B>(x)); });
    });
    return Format<E>{std::move(show), base::read::alt(std::move(left), std::move(right))};
  }
};

namespace Data::Format {

// ---------------------------------------------------------------------------------------
// Drivers.

namespace detail {
[[noreturn]] void formatShowBadValue();
std::string noParseMessage(std::string_view input);
std::string multipleParsesMessage(std::string_view input);

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<base::Result<T>> : std::true_type {};

template <class MA, class T>
MA succeed(T&& x) {
  if constexpr (IsResult<MA>::value)
    return MA(std::forward<T>(x));
  else
    return base::pure<base::Rebind<MA, base::Hole>>(std::forward<T>(x));
}
template <class MA>
MA failWith(const std::string& message) {
  if constexpr (IsResult<MA>::value)
    return MA::failure(message);
  else
    return base::fail<MA>(message);
}
}  // namespace detail

// The rendering of x; a value the description cannot render is the broken contract
// "formatShow: bad value".
template <class T>
std::string formatShow(const Format<T>& f, const T& x) {
  std::optional<std::string> s = f.formatShowM(x);
  if (!s) detail::formatShowBadValue();
  return std::move(*s);
}

// The single complete reading of s, in the caller's failure-capable context MA
// (base::Result<T> by default; std::optional<T>, std::vector<T>, base::List<T>): a failure
// "no parse of <s quoted>" when there is none, "multiple parses of <s quoted>" when there
// are several. The value is used (forced) when it is returned.
template <class MA = void, class T>
auto parseReader(const Reader<T>& reader, std::string_view s) {
  using R = std::conditional_t<std::is_void_v<MA>, base::Result<T>, MA>;
  base::read::Input in(s);
  std::optional<base::Lazy<T>> first;
  int complete = 0;
  reader.run(in, 0, 0, [&](base::Lazy<T>&& x, std::size_t q) {
    if (q != s.size() || complete >= 2) return;
    if (complete++ == 0) first.emplace(std::move(x));
  });
  if (complete == 0) return detail::failWith<R>(detail::noParseMessage(s));
  if (complete > 1) return detail::failWith<R>(detail::multipleParsesMessage(s));
  return detail::succeed<R>(T(first->force()));
}
// The same for a reader of plain values.
template <class MA = void, class T>
auto parseReader(const base::read::Parser<T>& reader,
                 std::string_view s) requires(!base::read::detail::IsParser<T>::value) {
  return Data::Format::parseReader<MA, T>(
      reader.map([](T&& x) { return base::Lazy<T>(std::move(x)); }), s);
}

// parseReader of the description's reader.
template <class MA = void, class T>
auto formatParseM(const Format<T>& f, std::string_view s) {
  return Data::Format::parseReader<MA, T>(f.formatReadP, s);
}

// ---------------------------------------------------------------------------------------
// Small descriptions.

namespace detail {
// Reads exactly the text s.
Reader<base::Unit> literalReader(std::string s);
}  // namespace detail

// The unit value written as s; reads exactly s.
Format<base::Unit> literalFormat(std::string s);

// Renders a value equal to v as s, any other as f does; reads as f.
template <class T>
Format<T> specialCaseShowFormat(std::pair<T, std::string> vs, const Format<T>& f) {
  auto show = [vs = std::move(vs), sf = f.formatShowM](const T& x) -> std::optional<std::string> {
    if (x == vs.first) return vs.second;
    return sf(x);
  };
  return Format<T>{std::move(show), f.formatReadP};
}

// As specialCaseShowFormat; reads s as v besides every reading of f.
template <class T>
Format<T> specialCaseFormat(std::pair<T, std::string> vs, const Format<T>& f) {
  Reader<T> special = detail::literalReader(vs.second).map(
      [v = vs.first](base::Lazy<base::Unit>&&) { return base::Lazy<T>(v); });
  Format<T> shown = Data::Format::specialCaseShowFormat(std::move(vs), f);
  return Format<T>{std::move(shown.formatShowM),
                   base::read::alt(std::move(special), f.formatReadP)};
}

// v renders as nothing, and reading may read nothing and yield v.
template <class T>
Format<T> optionalFormat(T v, const Format<T>& f) {
  return Data::Format::specialCaseFormat(std::pair<T, std::string>(std::move(v), std::string()), f);
}

// A finite table: a value renders as the text of the first pair with an equal value; reading
// takes the first pair whose text starts the input, and tries no later pair.
template <class T>
Format<T> casesFormat(std::vector<std::pair<T, std::string>> pairs) {
  using Pairs = std::vector<std::pair<T, std::string>>;
  auto shared = base::makeShared<Pairs>(std::move(pairs));
  auto show = [shared](const T& x) -> std::optional<std::string> {
    for (const auto& [v, s] : *shared)
      if (v == x) return s;
    return std::nullopt;
  };
  auto read = base::read::make<base::Lazy<T>>(
      [shared](base::read::Input& in, std::size_t pos, int, base::read::Sink<base::Lazy<T>> k) {
        const std::string_view rest = in.text().substr(pos);
        for (const auto& [v, s] : *shared) {
          if (rest.substr(0, s.size()) == s) {
            k(base::Lazy<T>(v), pos + s.size());
            return;
          }
        }
      });
  return Format<T>{std::move(show), std::move(read)};
}

// A description of b through partial conversions: b renders when it converts to an a that
// f renders; a reading of a is kept when it converts to a b. Deciding that forces each
// reading's value.
template <class B, class A, class AMB, class BMA>
Format<B> mapMFormat(AMB amb, BMA bma, const Format<A>& f) {
  auto show = [bma = std::move(bma), sa = f.formatShowM](const B& b) -> std::optional<std::string> {
    std::optional<A> a = bma(b);
    if (!a) return std::nullopt;
    return sa(*a);
  };
  auto read = f.formatReadP.mapMaybe(
      [amb = std::move(amb)](base::Lazy<A>&& a) -> std::optional<base::Lazy<B>> {
        std::optional<B> b = amb(a.force());
        if (!b) return std::nullopt;
        return base::Lazy<B>(std::move(*b));
      });
  return Format<B>{std::move(show), std::move(read)};
}

// Only values that pass test render, and only readings whose value passes are kept (each
// reading's value is forced to test it).
template <class T, class Test>
Format<T> filterFormat(Test test, const Format<T>& f) {
  auto show = [test, sf = f.formatShowM](const T& x) -> std::optional<std::string> {
    if (!test(x)) return std::nullopt;
    return sf(x);
  };
  auto read = f.formatReadP.filter([test](const base::Lazy<T>& x) { return test(x.force()); });
  return Format<T>{std::move(show), std::move(read)};
}

// filterFormat with lo <= x && x <= hi (hi compared only when the first holds).
template <class T>
Format<T> clipFormat(std::pair<T, T> limits, const Format<T>& f) {
  return Data::Format::filterFormat(
      [limits = std::move(limits)](const T& x) { return limits.first <= x && x <= limits.second; },
      f);
}

}  // namespace Data::Format
