// Streams over a sequencing context: StreamM<M, A>, a state and a step function whose step is an
// action of the context M (named with base::Hole, as the base tables name a kind:
// std::pair<Log, base::Hole> for a context that records, std::optional<base::Hole> for one that
// can stop, base::Identity<base::Hole> for none). One step, given a state, is an
// M<Step<A, std::any>>: the action that, when M runs it, produces yield, skip or done. M is
// used only through base's Monad scheme: its Functor maps an action's outcome and its pure
// (return_) makes the action with no effect.
//
// Tables: Pairwick, Align, Zip (no Unzip, no Unalign, no indexed forms). They are those of the
// pure Stream of Vector.hpp, over M:
//   alignWith  the four-field alignment machine. Each step of the combined stream runs exactly
//              one step action of one input stream (the first until it yields or ends, then
//              the second) and is that action mapped with M's Functor to the combined outcome;
//              the transitions are the pure machine's, so the outputs agree with it.
//   zipWith    the three-field zip machine, one input action per step likewise.
//   nil        the stream whose step ignores its state (the unit value) and is pure done.
// Yielded elements stay deferred behind g; the input elements are never read by the machines.
// The pure Stream stays what vectors and bundles use.
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "Data/Pairwick/Internal/Classes.hpp"
#include "Data/Pairwick/Internal/Vector.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Fn.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Types.hpp"

namespace Data::Pairwick::Internal {

// A stream of A over the context M: an initial state and a step function from a state to an
// action of M producing a Step. A value that can be stepped from any state it produced, any
// number of times; the state is held as std::any.
template <class M, class A>
  requires base::MonadType<M>
class StreamM {
 public:
  using value_type = A;
  using Context = M;
  using Outcome = Step<A, std::any>;
  using Action = base::Rebind<M, Outcome>;
  using StepFn = base::Fn<Action(const std::any&)>;

  StreamM(std::any init, StepFn step) : init_(std::move(init)), step_(std::move(step)) {}

  // A stream over a state of type S, stepped by step(const S&) -> M<Step<A, S>>.
  template <class S, class F>
  static StreamM make(S init, F step) {
    return StreamM(std::any(std::move(init)), StepFn([step = std::move(step)](const std::any& s) {
                     return Action(base::fmap(
                         [](const Step<A, S>& r) {
                           if (r.kind == StepKind::Done) return Outcome::done();
                           return Outcome{r.kind, r.value, std::any(*r.next)};
                         },
                         step(std::any_cast<const S&>(s))));
                   }));
  }
  // The stream that is done at once, from the unit state.
  static StreamM empty() {
    return StreamM(std::any(base::Unit{}), StepFn([](const std::any&) {
                     return Action(base::return_<M>(Outcome::done()));
                   }));
  }

  const std::any& initial() const noexcept { return init_; }
  Action step(const std::any& s) const { return step_(s); }

 private:
  std::any init_;
  StepFn step_;
};

namespace detail {

// The step function of an input that the machine does not step this time: alignStep and
// zipStep call only the side their state selects, which is the side whose outcome is given.
template <class X>
struct NotStepped {
  Step<X, std::any> operator()(const std::any&) const { alignStreamUnmatched(); }
};
// The step function that hands back an outcome already produced by the context.
template <class X>
struct Produced {
  const Step<X, std::any>* outcome;
  const Step<X, std::any>& operator()(const std::any&) const { return *outcome; }
};

}  // namespace detail

// The aligned stream of g over xs and ys: one input action per step, mapped with M's Functor
// through the transitions of the pure machine.
template <class G, class M, class A, class B>
auto alignStreamMWith(G g, const StreamM<M, A>& xs, const StreamM<M, B>& ys) {
  using C = detail::AlignResult<G, A, B>;
  using St = detail::MachineState<std::any, std::any, A>;
  using Action = base::Rebind<M, Step<C, St>>;
  auto gp = base::makeShared<G>(std::move(g));
  auto mk = [gp](const base::Lazy<A>* x, const base::Lazy<B>* y) {
    return detail::alignedElement<C, A, B>(gp, x, y);
  };
  return StreamM<M, C>::make(St{xs.initial(), ys.initial(), std::nullopt, false},
                             [xs, ys, mk](const St& st) -> Action {
                               if (!st.pending && !st.leftEnded)
                                 return Action(base::fmap(
                                     [st, mk](const Step<A, std::any>& oa) {
                                       return detail::alignStep<C>(detail::Produced<A>{&oa},
                                                                   detail::NotStepped<B>{}, mk, st);
                                     },
                                     xs.step(st.left)));
                               return Action(base::fmap(
                                   [st, mk](const Step<B, std::any>& ob) {
                                     return detail::alignStep<C>(detail::NotStepped<A>{},
                                                                 detail::Produced<B>{&ob}, mk, st);
                                   },
                                   ys.step(st.right)));
                             });
}

// The zipped stream: g(x, y) deferred for the positions both have; one input action per step.
template <class G, class M, class A, class B>
auto zipStreamMWith(G g, const StreamM<M, A>& xs, const StreamM<M, B>& ys) {
  using C = std::decay_t<std::invoke_result_t<const G&, const A&, const B&>>;
  using St = detail::MachineState<std::any, std::any, A>;
  using Action = base::Rebind<M, Step<C, St>>;
  auto gp = base::makeShared<G>(std::move(g));
  auto mk = [gp](const base::Lazy<A>& x, const base::Lazy<B>& y) {
    return detail::deferBoth<C>(x, y, [gp](const A& a, const B& b) { return (*gp)(a, b); });
  };
  return StreamM<M, C>::make(
      St{xs.initial(), ys.initial(), std::nullopt, false}, [xs, ys, mk](const St& st) -> Action {
        if (!st.pending)
          return Action(base::fmap(
              [st, mk](const Step<A, std::any>& oa) {
                return detail::zipStep<C>(detail::Produced<A>{&oa}, detail::NotStepped<B>{}, mk,
                                          st);
              },
              xs.step(st.left)));
        return Action(base::fmap(
            [st, mk](const Step<B, std::any>& ob) {
              return detail::zipStep<C>(detail::NotStepped<A>{}, detail::Produced<B>{&ob}, mk, st);
            },
            ys.step(st.right)));
      });
}

}  // namespace Data::Pairwick::Internal

namespace base {
// Mapping of a stream over M: every yielded element deferred behind f, the step actions mapped
// with M's Functor.
template <class M, class A>
struct Functor<Data::Pairwick::Internal::StreamM<M, A>>
    : FunctorDefaults<Data::Pairwick::Internal::StreamM<M, A>> {
  template <class F>
  static auto fmap(F f, const Data::Pairwick::Internal::StreamM<M, A>& xs) {
    namespace PI = Data::Pairwick::Internal;
    using B = std::decay_t<std::invoke_result_t<const F&, const A&>>;
    using Out = typename PI::StreamM<M, B>::Outcome;
    using Action = typename PI::StreamM<M, B>::Action;
    auto fp = base::makeShared<F>(std::move(f));
    using StepFn = typename PI::StreamM<M, B>::StepFn;
    return PI::StreamM<M, B>(xs.initial(), StepFn([xs, fp](const std::any& s) {
                               return Action(base::fmap(
                                   [fp](const PI::Step<A, std::any>& r) {
                                     Out out{r.kind, std::nullopt, r.next};
                                     if (r.value)
                                       out.value = base::Lazy<B>::defer(
                                           [fp, x = *r.value] { return B((*fp)(x.force())); });
                                     return out;
                                   },
                                   xs.step(s)));
                             }));
  }
};
}  // namespace base

namespace Data::Pairwick::Internal {

template <class M, class A>
struct Pairwick<StreamM<M, A>> : PairwickDefaults<StreamM<M, A>> {
  template <class G, class B>
  static auto alignWith(G g, const StreamM<M, A>& a, const StreamM<M, B>& b) {
    return Internal::alignStreamMWith(std::move(g), a, b);
  }
};
template <class M, class A>
struct Align<StreamM<M, A>> : AlignDefaults<StreamM<M, A>> {
  template <class X>
  static StreamM<M, X> nil() {
    return StreamM<M, X>::empty();
  }
};
template <class M, class A>
struct Zip<StreamM<M, A>> : ZipDefaults<StreamM<M, A>> {
  template <class G, class B>
  static auto zipWith(G g, const StreamM<M, A>& a, const StreamM<M, B>& b) {
    return Internal::zipStreamMWith(std::move(g), a, b);
  }
};

}  // namespace Data::Pairwick::Internal
