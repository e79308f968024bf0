// The recursion operations over Fix<F>; each needs the layer type's base::Functor table, the
// sequencing forms also its base::Traversable table and the context's base::Monad table.
//
//   foldFix(alg, v)          (cata) the algebra's result for the whole structure
//   unfoldFix(coalg, s)      (ana) the structure grown from the seed, each layer on first use
//   refold(alg, coalg, s)    (hylo) foldFix of unfoldFix without building a Fix layer
//   hoistFix(n, v)           every layer converted by n (mapping in F); hoistFix_ maps in G
//   foldFixM, unfoldFixM, refoldM (cataM, anaM, hyloM): the same in a sequencing context
//
// An algebra takes one layer and gives its result A; it comes in two forms, told apart by the
// element type of the layer it takes:
//   strict  alg(const F<A>&): the children are folded first, bottom-up, with an explicit stack,
//           so structures of any depth fold without recursion. The layer type's fmap must
//           call the function at once for each element (as every strict container's does);
//           a mapping that defers the call is refused with a broken contract.
//   lazy    alg(const F<base::Lazy<A>>&): each child's fold is deferred and runs when alg
//           forces it, so alg may ignore parts of an unbounded structure. Forcing nests one
//           call per layer.
// The result type is read off the algebra's parameter; for a generic algebra name it:
// foldFix<A>(alg, v) (the lazy form is chosen when alg takes F<Lazy<A>> and not F<A>).
//
// A coalgebra takes a seed and gives one layer of seeds (F<S>); its result type fixes F.
// A layer conversion n is a generic callable from F<X> to G<X> for every X.
//
// Sequencing: foldFixM runs the effects of a node's children in traversal order before the
// node's own algebra effect; unfoldFixM and refoldM run a node's coalgebra effect before those
// of its children. They recurse once per layer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "Tarnel/Fix.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Traversable.hpp"
#include "qxbase/Types.hpp"

namespace Tarnel {

namespace detail {

// The decayed parameter type of a callable with one non-template call operator.
template <class Fn>
struct ParamOf : ParamOf<decltype(&Fn::operator())> {};
template <class R, class P>
struct ParamOf<R (*)(P)> {
  using type = std::remove_cvref_t<P>;
};
template <class R, class P>
struct ParamOf<R(P)> {
  using type = std::remove_cvref_t<P>;
};
template <class C, class R, class P>
struct ParamOf<R (C::*)(P) const> {
  using type = std::remove_cvref_t<P>;
};
template <class C, class R, class P>
struct ParamOf<R (C::*)(P)> {
  using type = std::remove_cvref_t<P>;
};
template <class C, class R, class P>
struct ParamOf<R (C::*)(P) const noexcept> {
  using type = std::remove_cvref_t<P>;
};
template <class Fn>
using AlgebraLayer = typename ParamOf<std::remove_cvref_t<Fn>>::type;

template <class T>
struct UnLazy {
  using type = T;
  static constexpr bool lazy = false;
};
template <class T>
struct UnLazy<base::Lazy<T>> {
  using type = T;
  static constexpr bool lazy = true;
};

// Whether an algebra for F given with result A is lazy (takes F<Lazy<A>>). The strict form
// is asked first, so a generic algebra is never instantiated for the lazy one.
template <class Alg, class F, class A>
inline constexpr bool lazyAlgebra =
    std::conjunction_v<std::negation<std::is_invocable<Alg&, const base::Rebind<F, A>&>>,
                       std::is_invocable<Alg&, const base::Rebind<F, base::Lazy<A>>&>>;

[[noreturn]] void eagerMappingNeeded();

// The state of one strict walk: the results of finished nodes, and the window of them that
// the node being combined takes, in order.
template <class A>
struct WalkState {
  std::vector<A> values;
  std::size_t next = 0;
  std::size_t end = 0;
};

// A walk whose every seed is expanded.
struct NoLeaves {
  template <class S>
  std::nullopt_t operator()(const S&) const noexcept {
    return std::nullopt;
  }
};

// The strict bottom-up walk behind foldFix and refold: expand(seed) gives a holder of the
// node's layer of seeds (get(holder) is the layer), alg combines a layer of results. Each
// node is expanded, its children walked from the first to the last, then the node combined.
// A seed for which leaf(seed) gives a result is not expanded: that is its result.
//
// The mapping must call its function at once for each element. Where the layer type counts
// its elements (a Foldable table), a mapping that did not is caught right after the first
// mapping of a node, before anything can keep it, and the mapping function refers to the
// state by plain pointer. Otherwise the function shares the state, so one kept and called
// later finds a closed window (a broken contract), never freed memory.
template <class A, class S, class Expand, class Get, class Alg, class Leaf = NoLeaves>
A walkStrict(Expand& expand, Get& get, Alg& alg, S seed, Leaf leaf = {}) {
  using H = std::decay_t<std::invoke_result_t<Expand&, const S&>>;
  using L = std::remove_cvref_t<std::invoke_result_t<Get&, const H&>>;
  constexpr bool counted = base::FoldableType<L>;
  struct Frame {
    std::variant<S, H> node;  // the seed until expanded, then the holder of its layer
    std::size_t base = 0;     // where its children's results start
  };
  WalkState<A> local;
  std::shared_ptr<WalkState<A>> shared;
  WalkState<A>* st = &local;
  if constexpr (!counted) {
    shared = std::make_shared<WalkState<A>>();
    st = shared.get();
  }
  auto take = [st]() -> A {
    if (st->next >= st->end) eagerMappingNeeded();
    return std::move(st->values[st->next++]);
  };
  std::deque<Frame> stack;  // grows in blocks: no copy of the frames as it deepens
  stack.push_back(Frame{std::variant<S, H>(std::in_place_index<0>, std::move(seed)), 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.node.index() == 0) {
      if constexpr (!std::is_same_v<Leaf, NoLeaves>) {
        if (std::optional<A> r = leaf(std::get<0>(f.node))) {
          st->values.push_back(std::move(*r));
          stack.pop_back();
          continue;
        }
      }
      H held = expand(std::get<0>(f.node));
      f.node.template emplace<1>(std::move(held));
      f.base = st->values.size();
      const L& layer = get(std::get<1>(f.node));
      // The children go on the stack in order, then their run is reversed so that the first
      // is walked first.
      const std::size_t top = stack.size();
      (void)base::fmap(
          [&stack](const S& c) {
            stack.push_back(Frame{std::variant<S, H>(std::in_place_index<0>, c), 0});
            return base::unit;
          },
          layer);
      const std::size_t n = stack.size() - top;
      if constexpr (counted)
        if (base::length(layer) != n) eagerMappingNeeded();
      if (n > 1) std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(top), stack.end());
      continue;
    }
    st->next = f.base;
    st->end = st->values.size();
    auto layer = [&] {
      if constexpr (counted)
        return base::fmap([&take](const S&) { return take(); }, get(std::get<1>(f.node)));
      else
        return base::fmap([take, keep = shared](const S&) { return take(); },
                          get(std::get<1>(f.node)));
    }();
    if (st->next != st->end) eagerMappingNeeded();
    st->end = st->next = 0;
    A r = alg(std::as_const(layer));
    st->values.erase(st->values.begin() + static_cast<std::ptrdiff_t>(f.base), st->values.end());
    st->values.push_back(std::move(r));
    stack.pop_back();
  }
  return std::move(st->values.back());
}

template <class F>
struct UnFixHolder {
  const LayerOf<F>* operator()(const Fix<F>& v) const { return &v.unFix(); }
};
template <class F>
struct DerefLayer {
  const LayerOf<F>& operator()(const LayerOf<F>* p) const { return *p; }
};
struct SameLayer {
  template <class L>
  const L& operator()(const L& l) const {
    return l;
  }
};

template <class A, class F, class Alg>
A foldFixLazy(const base::Shared<Alg>& alg, const Fix<F>& v) {
  auto layer = base::fmap(
      [alg](const Fix<F>& c) {
        return base::Lazy<A>::defer([alg, c] { return detail::foldFixLazy<A>(alg, c); });
      },
      v.unFix());
  return (*alg)(std::as_const(layer));
}

template <class F, class S, class Coalg>
Fix<F> unfoldFrom(const base::Shared<Coalg>& coalg, S seed) {
  return Fix<F>::defer([coalg, seed = std::move(seed)] {
    return base::fmap([coalg](const S& c) { return detail::unfoldFrom<F>(coalg, c); },
                      (*coalg)(seed));
  });
}

template <class A, class S, class Alg, class Coalg>
A refoldLazy(const base::Shared<std::pair<Alg, Coalg>>& fs, const S& seed) {
  auto layer = base::fmap(
      [fs](const S& c) {
        return base::Lazy<A>::defer([fs, c] { return detail::refoldLazy<A>(fs, c); });
      },
      fs->second(seed));
  return fs->first(std::as_const(layer));
}

// A named type, or (for void) the result type read off an algebra's parameter.
template <class A, class Alg>
struct NamedOrRead {
  using type = A;
};
template <class Alg>
struct NamedOrRead<void, Alg> {
  using type = base::ElementOf<AlgebraLayer<Alg>>;
};
// A named layer kind, or (for void) the one a conversion gives for F.
template <class G, class N, class F>
struct NamedOrConverted {
  using type = G;
};

template <class Coalg, class S>
using CoalgLayer = std::decay_t<std::invoke_result_t<Coalg&, const S&>>;

// The layer kind a conversion gives for F: n applied to F's layer shape.
template <class N, class F>
using ConvertedKind = base::Rebind<std::decay_t<std::invoke_result_t<N&, const F&>>, base::Hole>;

template <class N, class F>
struct NamedOrConverted<void, N, F> {
  using type = ConvertedKind<N, F>;
};

template <class G, class F, class N>
Fix<G> hoistFrom(const base::Shared<N>& n, const Fix<F>& v) {
  return Fix<G>::defer([n, v] {
    return (*n)(base::fmap([n](const Fix<F>& c) { return detail::hoistFrom<G>(n, c); }, v.unFix()));
  });
}
template <class G, class F, class N>
Fix<G> hoistFrom_(const base::Shared<N>& n, const Fix<F>& v) {
  return Fix<G>::defer([n, v] {
    return base::fmap([n](const Fix<F>& c) { return detail::hoistFrom_<G>(n, c); },
                      (*n)(v.unFix()));
  });
}

}  // namespace detail

// ---- Construction ---------------------------------------------------------------------

// The result type A is read off the algebra's parameter unless named (foldFix<A>(alg, v)):
// strict or lazy as the algebra takes F<A> or F<Lazy<A>>.
template <class A = void, class F, class Alg>
auto foldFix(Alg alg, const Fix<F>& v) {
  if constexpr (std::is_void_v<A>) {
    using A2 = typename detail::UnLazy<base::ElementOf<detail::AlgebraLayer<Alg>>>::type;
    return Tarnel::foldFix<A2>(std::move(alg), v);
  } else if constexpr (detail::lazyAlgebra<Alg, F, A>) {
    return detail::foldFixLazy<A>(base::makeShared<Alg>(std::move(alg)), v);
  } else {
    detail::UnFixHolder<F> expand;
    detail::DerefLayer<F> get;
    return detail::walkStrict<A>(expand, get, alg, v);
  }
}

template <class Coalg, class S>
auto unfoldFix(Coalg coalg, S seed) {
  using F = base::Rebind<detail::CoalgLayer<Coalg, S>, base::Hole>;
  return detail::unfoldFrom<F>(base::makeShared<Coalg>(std::move(coalg)), std::move(seed));
}

// refold (the result type read off the algebra unless named); no Fix layer is built.
template <class A = void, class Alg, class Coalg, class S>
auto refold(Alg alg, Coalg coalg, S seed) {
  using F = base::Rebind<detail::CoalgLayer<Coalg, S>, base::Hole>;
  if constexpr (std::is_void_v<A>) {
    using A2 = typename detail::UnLazy<base::ElementOf<detail::AlgebraLayer<Alg>>>::type;
    return Tarnel::refold<A2>(std::move(alg), std::move(coalg), std::move(seed));
  } else if constexpr (detail::lazyAlgebra<Alg, F, A>) {
    auto fs = base::makeShared<std::pair<Alg, Coalg>>(std::move(alg), std::move(coalg));
    return detail::refoldLazy<A>(fs, seed);
  } else {
    detail::SameLayer get;
    return detail::walkStrict<A>(coalg, get, alg, std::move(seed));
  }
}

// Every layer converted by n; the children are mapped in F before n is applied. G, the new
// layer kind, is read off n applied to F's shape unless named.
template <class G = void, class F, class N>
auto hoistFix(N n, const Fix<F>& v) {
  using G2 = typename detail::NamedOrConverted<G, N, F>::type;
  return detail::hoistFrom<G2>(base::makeShared<N>(std::move(n)), v);
}
// As hoistFix, but n is applied first and the children mapped in G.
template <class G = void, class F, class N>
auto hoistFix_(N n, const Fix<F>& v) {
  using G2 = typename detail::NamedOrConverted<G, N, F>::type;
  return detail::hoistFrom_<G2>(base::makeShared<N>(std::move(n)), v);
}

// ---- Sequencing forms -----------------------------------------------------------------

namespace detail {
// The context may keep the continuations and run them after the walk has returned (a reader
// runs everything when it is applied), so they share the caller's functions, never refer to
// the walk's own copies.
template <class MA, class F, class Alg>
MA foldFixMGo(const std::shared_ptr<Alg>& alg, const Fix<F>& v) {
  return base::bind(
      base::traverse([alg](const Fix<F>& c) { return detail::foldFixMGo<MA, F>(alg, c); },
                     v.unFix()),
      [alg](const auto& layer) { return (*alg)(layer); });
}
template <class F, class S, class Coalg, class MFix>
MFix unfoldFixMGo(const std::shared_ptr<Coalg>& coalg, const S& seed) {
  return base::bind((*coalg)(seed), [coalg](const base::Rebind<F, S>& layer) {
    return base::fmap(
        [](const LayerOf<F>& l) { return Fix<F>(l); },
        base::traverse(
            [coalg](const S& c) { return detail::unfoldFixMGo<F, S, Coalg, MFix>(coalg, c); },
            layer));
  });
}
template <class MA, class F, class S, class Alg, class Coalg>
MA refoldMGo(const std::shared_ptr<std::pair<Alg, Coalg>>& fs, const S& seed) {
  return base::bind(fs->second(seed), [fs](const base::Rebind<F, S>& layer) {
    return base::bind(
        base::traverse([fs](const S& c) { return detail::refoldMGo<MA, F>(fs, c); }, layer),
        [fs](const auto& results) { return fs->first(results); });
  });
}
}  // namespace detail

// The fold in a context: alg(const F<A>&) gives M<A>. The result type is read off alg's
// parameter unless A is named.
template <class A = void, class F, class Alg>
auto foldFixM(Alg alg, const Fix<F>& v) {
  using A2 = typename detail::NamedOrRead<A, Alg>::type;
  using MA = std::decay_t<std::invoke_result_t<Alg&, const base::Rebind<F, A2>&>>;
  return detail::foldFixMGo<MA, F>(std::make_shared<Alg>(std::move(alg)), v);
}

template <class Coalg, class S>
auto unfoldFixM(Coalg coalg, const S& seed) {
  using MFS = std::decay_t<std::invoke_result_t<Coalg&, const S&>>;
  using F = base::Rebind<base::ElementOf<MFS>, base::Hole>;
  using MFix = base::Rebind<MFS, Fix<F>>;
  return detail::unfoldFixMGo<F, S, Coalg, MFix>(std::make_shared<Coalg>(std::move(coalg)), seed);
}

template <class Alg, class Coalg, class S>
auto refoldM(Alg alg, Coalg coalg, const S& seed) {
  using MFS = std::decay_t<std::invoke_result_t<Coalg&, const S&>>;
  using F = base::Rebind<base::ElementOf<MFS>, base::Hole>;
  using A = base::ElementOf<detail::AlgebraLayer<Alg>>;
  using MA = std::decay_t<std::invoke_result_t<Alg&, const base::Rebind<F, A>&>>;
  return detail::refoldMGo<MA, F>(
      std::make_shared<std::pair<Alg, Coalg>>(std::move(alg), std::move(coalg)), seed);
}

// ---- The other names ------------------------------------------------------------------

template <class A = void, class F, class Alg>
auto cata(Alg alg, const Fix<F>& v) {
  return Tarnel::foldFix<A>(std::move(alg), v);
}
template <class Coalg, class S>
auto ana(Coalg coalg, S seed) {
  return Tarnel::unfoldFix(std::move(coalg), std::move(seed));
}
template <class A = void, class Alg, class Coalg, class S>
auto hylo(Alg alg, Coalg coalg, S seed) {
  return Tarnel::refold<A>(std::move(alg), std::move(coalg), std::move(seed));
}
template <class F, class Alg>
auto cataM(Alg alg, const Fix<F>& v) {
  return Tarnel::foldFixM(std::move(alg), v);
}
template <class Coalg, class S>
auto anaM(Coalg coalg, const S& seed) {
  return Tarnel::unfoldFixM(std::move(coalg), seed);
}
template <class Alg, class Coalg, class S>
auto hyloM(Alg alg, Coalg coalg, const S& seed) {
  return Tarnel::refoldM(std::move(alg), std::move(coalg), seed);
}

}  // namespace Tarnel
