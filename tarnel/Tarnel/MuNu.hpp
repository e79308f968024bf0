// The two other fixed points of a layer kind F.
//
// Mu<F> keeps a structure as the one function that folds it with any algebra (the field
// unMu); the result type is erased to std::any, so every fold maps the layer's elements back
// from std::any with F's fmap (foldMu needs F's Functor table). Each fold runs the function
// again, and a Mu made by unfoldMu (or read from text) re-runs the unfolding. A Mu made by
// wrapMu also keeps its layer, so that a fold walks nested wrappings from a stack on the heap.
//   foldMu(alg, m), unfoldMu(coalg, s), wrapMu(layer), unwrapMu(m), hoistMu(n, m)
//
// Nu<F> keeps a structure as a coalgebra (step) and a seed whose type is hidden (held as
// std::any; only step consumes it). Values made by wrapNu share one step, whose seeds are
// wrapped layers: a step costs one layer however deep the wrapping.
//   unfoldNu(coalg, s), foldNu(alg, nu), wrapNu(layer), unwrapNu(nu), hoistNu(n, nu)
//
// toFix converts either to Fix<F>: a Mu by folding with the Fix constructor (the whole
// structure, bottom-up), a Nu by unfolding (each layer on first use). Equality, ordering,
// text form and reading go through that conversion and Fix's implementations:
//   text form  "unfoldMu unFix " (or "unfoldNu unFix ") then the Fix at precedence 11, in
//              parentheses above precedence 10
//   ordering   compare (<=>) of the converted values; Tarnel::max returns the second argument
//              on a tie and Tarnel::min the first, the given values themselves
#pragma once

#include <any>
#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Tarnel/Fix.hpp"
#include "Tarnel/Recursion.hpp"
#include "qxbase/Fn.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Show.hpp"

namespace Tarnel {

template <class F>
class Mu;

namespace detail {
// A layer kept by a value made by wrapMu or wrapNu, in a node released without recursion.
template <class L>
struct LayerNode : base::RefCounted {
  explicit LayerNode(L l) : layer(std::move(l)) {}
  L layer;
};
template <class F>
using MuLayer = LayerNode<base::Rebind<F, Mu<F>>>;
template <class F>
struct MuAccess;
}  // namespace detail

template <class F>
class Mu {
 public:
  using Kind = F;
  using ErasedLayer = base::Rebind<F, std::any>;
  using Algebra = base::Fn<std::any(const ErasedLayer&)>;
  using Run = base::Fn<std::any(const Algebra&)>;

  explicit Mu(Run run) : unMu(std::move(run)) {}

  Run unMu;

 private:
  friend struct detail::MuAccess<F>;
  Mu(Run run, base::Ref<detail::MuLayer<F>> layer)
      : unMu(std::move(run)), layer_(std::move(layer)) {}
  // A Mu made by wrapMu also keeps its layer, so that folds walk wrapped layers from a stack
  // on the heap instead of through nested calls of their functions.
  base::Ref<detail::MuLayer<F>> layer_;
};

template <class F>
class Nu {
 public:
  using Kind = F;
  using ErasedLayer = base::Rebind<F, std::any>;
  using Step = base::Fn<ErasedLayer(const std::any&)>;

  Nu(Step s, std::any x) : step(std::move(s)), seed(std::move(x)) {}

  Step step;
  std::any seed;
};

namespace detail {
template <class A, class F>
auto erasedAlgebra(base::Fn<A(const base::Rebind<F, A>&)> alg) {
  return typename Mu<F>::Algebra([alg](const base::Rebind<F, std::any>& l) -> std::any {
    return std::any(
        alg(base::fmap([](const std::any& x) { return std::any_cast<const A&>(x); }, l)));
  });
}
}  // namespace detail

// ---- Mu -------------------------------------------------------------------------------

// The stored fold applied to alg (alg(const F<A>&) -> A; name A for a generic algebra).
template <class A = void, class F, class Alg>
auto foldMu(Alg alg, const Mu<F>& m) {
  using A2 = typename detail::NamedOrRead<A, Alg>::type;
  base::Fn<A2(const base::Rebind<F, A2>&)> fn(std::move(alg));
  return std::any_cast<A2>(m.unMu(detail::erasedAlgebra<A2, F>(fn)));
}

template <class Coalg, class S>
auto unfoldMu(Coalg coalg, S seed) {
  using F = base::Rebind<detail::CoalgLayer<Coalg, S>, base::Hole>;
  return Mu<F>(typename Mu<F>::Run(
      [coalg = std::move(coalg), seed = std::move(seed)](const typename Mu<F>::Algebra& alg) {
        return Tarnel::refold<std::any>(alg, coalg, seed);
      }));
}

namespace detail {
template <class F>
struct MuAccess {
  using L = base::Rebind<F, Mu<F>>;
  static const L* layerOf(const Mu<F>& m) noexcept { return m.layer_ ? &m.layer_->layer : nullptr; }
  static Mu<F> make(typename Mu<F>::Run run, base::Ref<MuLayer<F>> l) {
    return Mu<F>(std::move(run), std::move(l));
  }
  // The fold of the wrapped layer l with alg: the layers of the wrapped values inside are
  // walked from a stack on the heap, any other Mu inside is folded by its own function.
  static std::any fold(const typename Mu<F>::Algebra& alg, const base::Ref<MuLayer<F>>& l) {
    static const base::NoDestroy<typename Mu<F>::Run> unused(
        [](const typename Mu<F>::Algebra&) -> std::any { return {}; });
    auto expand = [](const Mu<F>& m) { return layerOf(m); };
    auto get = [](const L* p) -> const L& { return *p; };
    auto leaf = [&alg](const Mu<F>& m) -> std::optional<std::any> {
      if (layerOf(m)) return std::nullopt;
      return m.unMu(alg);
    };
    return detail::walkStrict<std::any>(expand, get, alg, make(*unused, l), leaf);
  }
};
}  // namespace detail

namespace detail {
// Whether F's mapping calls its function at once for every element of this layer (checked
// against the layer's count of elements; without one, taken as not).
template <class F>
bool mapsAtOnce(const base::Rebind<F, Mu<F>>& layer) {
  if constexpr (base::FoldableType<base::Rebind<F, Mu<F>>>) {
    std::size_t calls = 0;
    (void)base::fmap(
        [&calls](const Mu<F>&) {
          ++calls;
          return base::unit;
        },
        layer);
    return calls == base::length(layer);
  } else {
    return false;
  }
}
}  // namespace detail

// Where F maps at once and counts its elements (a Foldable table), folds walk the wrapped
// layers from a stack on the heap, at any depth of wrapping. Otherwise each element's fold is
// the element's own function, called from inside the mapping.
template <class F>
Mu<F> wrapMu(const base::Rebind<F, Mu<F>>& layer) {
  using A = detail::MuAccess<F>;
  base::Ref<detail::MuLayer<F>> l = base::Ref<detail::MuLayer<F>>::make(layer);
  if (detail::mapsAtOnce<F>(layer)) {
    return A::make(
        typename Mu<F>::Run([l](const typename Mu<F>::Algebra& alg) { return A::fold(alg, l); }),
        l);
  }
  // A lazy mapping folds an element when it is read, which may be after this fold has
  // returned, so each element holds the algebra (a shared handle).
  return Mu<F>(typename Mu<F>::Run([l](const typename Mu<F>::Algebra& alg) {
    return alg(base::fmap([alg](const Mu<F>& m) { return m.unMu(alg); }, l->layer));
  }));
}
template <class L>
  requires std::is_same_v<
      L, base::Rebind<base::Rebind<L, base::Hole>, Mu<base::Rebind<L, base::Hole>>>>
auto wrapMu(const L& layer) { return Tarnel::wrapMu<base::Rebind<L, base::Hole>>(layer); }

// The top layer: a full fold of the structure.
template <class F>
base::Rebind<F, Mu<F>> unwrapMu(const Mu<F>& m) {
  using L = base::Rebind<F, Mu<F>>;
  return Tarnel::foldMu<L>(
      [](const base::Rebind<F, L>& l) {
        return base::fmap([](const L& x) { return Tarnel::wrapMu<F>(x); }, l);
      },
      m);
}

template <class G = void, class F, class N>
auto hoistMu(N n, const Mu<F>& m) {
  using G2 = typename detail::NamedOrConverted<G, N, F>::type;
  return Mu<G2>(typename Mu<G2>::Run([n = std::move(n), m](const typename Mu<G2>::Algebra& alg) {
    return m.unMu(typename Mu<F>::Algebra(
        [n, alg](const base::Rebind<F, std::any>& l) { return alg(n(l)); }));
  }));
}

// ---- Nu -------------------------------------------------------------------------------

template <class Coalg, class S>
auto unfoldNu(Coalg coalg, S seed) {
  using F = base::Rebind<detail::CoalgLayer<Coalg, S>, base::Hole>;
  return Nu<F>(typename Nu<F>::Step([coalg = std::move(coalg)](const std::any& s) {
                 return base::fmap([](const S& x) { return std::any(x); },
                                   coalg(std::any_cast<const S&>(s)));
               }),
               std::any(std::move(seed)));
}

template <class A = void, class F, class Alg>
auto foldNu(Alg alg, const Nu<F>& nu) {
  return Tarnel::refold<A>(std::move(alg), nu.step, nu.seed);
}

template <class F>
base::Rebind<F, Nu<F>> unwrapNu(const Nu<F>& nu) {
  return base::fmap([step = nu.step](const std::any& s) { return Nu<F>(step, s); },
                    nu.step(nu.seed));
}

namespace detail {
// The layer a Nu made by wrapNu starts from.
template <class F>
using NuLayer = LayerNode<base::Rebind<F, Nu<F>>>;

// The one step of every Nu made by wrapNu. Its seeds are wrapped layers and Nu values of
// other steps. A wrapped layer's elements become seeds: a Nu of this step gives its own
// seed, any other Nu itself; a Nu of another step takes one step of its own. So one step
// costs one layer, however deep the wrapping.
template <class F>
struct WrapStep {
  using Step = typename Nu<F>::Step;
  static const Step& get() {
    static const base::NoDestroy<Step> step([](const std::any& s) -> base::Rebind<F, std::any> {
      if (const auto* l = std::any_cast<base::Ref<NuLayer<F>>>(&s))
        return base::fmap([](const Nu<F>& x) { return seedOf(x); }, (*l)->layer);
      const Nu<F>& x = std::any_cast<const Nu<F>&>(s);
      return base::fmap([st = x.step](const std::any& t) { return std::any(Nu<F>(st, t)); },
                        x.step(x.seed));
    });
    return *step;
  }
  static std::any seedOf(const Nu<F>& x) {
    if (x.step.id() == get().id()) return x.seed;
    return std::any(x);
  }
};
}  // namespace detail

template <class F>
Nu<F> wrapNu(const base::Rebind<F, Nu<F>>& layer) {
  return Nu<F>(detail::WrapStep<F>::get(), std::any(base::Ref<detail::NuLayer<F>>::make(layer)));
}
template <class L>
  requires std::is_same_v<
      L, base::Rebind<base::Rebind<L, base::Hole>, Nu<base::Rebind<L, base::Hole>>>>
auto wrapNu(const L& layer) { return Tarnel::wrapNu<base::Rebind<L, base::Hole>>(layer); }

template <class G = void, class F, class N>
auto hoistNu(N n, const Nu<F>& nu) {
  using G2 = typename detail::NamedOrConverted<G, N, F>::type;
  return Nu<G2>(typename Nu<G2>::Step(
                    [n = std::move(n), step = nu.step](const std::any& s) { return n(step(s)); }),
                nu.seed);
}

// ---- Conversions to Fix ---------------------------------------------------------------

template <class F>
Fix<F> toFix(const Mu<F>& m) {
  return Tarnel::foldMu<Fix<F>>([](const LayerOf<F>& l) { return Fix<F>(l); }, m);
}
template <class F>
Fix<F> toFix(const Nu<F>& nu) {
  return Tarnel::unfoldFix(nu.step, nu.seed);
}

namespace detail {
template <class F>
struct UnFix {
  const LayerOf<F>& operator()(const Fix<F>& v) const { return v.unFix(); }
};
}  // namespace detail

// The Mu and Nu that unfold a Fix value (what reading their text forms builds).
template <class F>
Mu<F> muFromFix(const Fix<F>& v) {
  return Tarnel::unfoldMu(detail::UnFix<F>{}, v);
}
template <class F>
Nu<F> nuFromFix(const Fix<F>& v) {
  return Tarnel::unfoldNu(detail::UnFix<F>{}, v);
}

template <class F>
  requires base::Eq1Type<LayerOf<F>>
bool operator==(const Mu<F>& a, const Mu<F>& b) { return Tarnel::toFix(a) == Tarnel::toFix(b); }
template <class F>
  requires base::Ord1Type<LayerOf<F>>
auto operator<=>(const Mu<F>& a, const Mu<F>& b) { return Tarnel::toFix(a) <=> Tarnel::toFix(b); }
template <class F>
  requires base::Eq1Type<LayerOf<F>>
bool operator==(const Nu<F>& a, const Nu<F>& b) { return Tarnel::toFix(a) == Tarnel::toFix(b); }
template <class F>
  requires base::Ord1Type<LayerOf<F>>
auto operator<=>(const Nu<F>& a, const Nu<F>& b) { return Tarnel::toFix(a) <=> Tarnel::toFix(b); }

// max returns the second argument on a tie, min the first: the given values themselves.
template <class F>
  requires base::Ord1Type<LayerOf<F>>
const Mu<F>& max(const Mu<F>& x, const Mu<F>& y) { return detail::maxOf(x, y); }
template <class F>
  requires base::Ord1Type<LayerOf<F>>
const Mu<F>& min(const Mu<F>& x, const Mu<F>& y) { return detail::minOf(x, y); }
template <class F>
  requires base::Ord1Type<LayerOf<F>>
const Nu<F>& max(const Nu<F>& x, const Nu<F>& y) { return detail::maxOf(x, y); }
template <class F>
  requires base::Ord1Type<LayerOf<F>>
const Nu<F>& min(const Nu<F>& x, const Nu<F>& y) { return detail::minOf(x, y); }

namespace detail {
template <class T>
void showUnfolded(std::string_view name, int d, const T& v, std::string& out) {
  base::showParen(d > base::appPrec, out, [&](std::string& o) {
    o.append(name);
    o.append(" unFix ");
    base::showsPrec(base::appPrec1, Tarnel::toFix(v), o);
  });
}
template <class T, class F, class Make>
base::read::Parser<T> readUnfolded(std::string_view name, Make make) {
  namespace r = base::read;
  return r::con(name, std::move(make), r::ident("unFix").then(base::readPrec<Fix<F>>()));
}
}  // namespace detail

}  // namespace Tarnel

template <class F>
  requires base::ShowType<Tarnel::Fix<F>>
struct base::Show<Tarnel::Mu<F>> : base::ShowDefaults<Tarnel::Mu<F>> {
  static void showsPrec(int d, const Tarnel::Mu<F>& v, std::string& out) {
    Tarnel::detail::showUnfolded("unfoldMu", d, v, out);
  }
};
template <class F>
  requires base::ShowType<Tarnel::Fix<F>>
struct base::Show<Tarnel::Nu<F>> : base::ShowDefaults<Tarnel::Nu<F>> {
  static void showsPrec(int d, const Tarnel::Nu<F>& v, std::string& out) {
    Tarnel::detail::showUnfolded("unfoldNu", d, v, out);
  }
};

template <class F>
  requires base::ReadType<Tarnel::Fix<F>>
struct base::Read<Tarnel::Mu<F>> : base::ReadDefaults<Tarnel::Mu<F>> {
  static base::read::Parser<Tarnel::Mu<F>> readPrec() {
    static const base::NoDestroy p(Tarnel::detail::readUnfolded<Tarnel::Mu<F>, F>(
        "unfoldMu", [](Tarnel::Fix<F>&& v) { return Tarnel::muFromFix(v); }));
    return *p;
  }
};
template <class F>
  requires base::ReadType<Tarnel::Fix<F>>
struct base::Read<Tarnel::Nu<F>> : base::ReadDefaults<Tarnel::Nu<F>> {
  static base::read::Parser<Tarnel::Nu<F>> readPrec() {
    static const base::NoDestroy p(Tarnel::detail::readUnfolded<Tarnel::Nu<F>, F>(
        "unfoldNu", [](Tarnel::Fix<F>&& v) { return Tarnel::nuFromFix(v); }));
    return *p;
  }
};

template <class F>
inline constexpr bool base::enableInterop<Tarnel::Mu<F>> = true;
template <class F>
inline constexpr bool base::enableInterop<Tarnel::Nu<F>> = true;
