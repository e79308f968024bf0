// Alignment of the boxed vector base::Vector<A> and of the fusion forms built here for it: the
// pure stream Stream<A> (a step function and a state) and the bundle Bundle<A> (an element
// stream and a size hint).
//
// Streams and bundles: Pairwick, Align, Zip. Vectors: Pairwick, Align, Zip, Unzip,
// PairwickWithIndex and ZipWithIndex (index = position from 0). No Unalign and no Repeat.
//
// The alignment machine steps the first stream until it yields (the element becomes pending)
// or ends, then the second: both yielded gives These, the second ending with an element
// pending gives This, the first having ended gives That. Its state is (left state, right
// state, pending left element, left ended). After the second stream has ended it is stepped
// again, from its final state, for every further left element. The zip machine is the same
// with three fields and ends as soon as either input ends (a pending left element is dropped).
// Skips of the inputs come out as skips; every yielded element is deferred (f runs when the
// element is read), and the input elements are never evaluated by the machines.
//
// Size hints: Exact n, Max n (at most n) or Unknown. larger (the hint of an alignment, whose
// length is the larger of the two) and smaller (of a zip):
//   larger:  Exact n, Exact m -> Exact max(n, m); Exact or Max with Exact or Max -> Max
//            max(n, m); Unknown with anything -> Unknown.
//   smaller: Exact n, Exact m -> Exact min(n, m); Exact or Max with Exact or Max -> Max
//            min(n, m); Unknown with Exact n or Max n -> Max n; Unknown, Unknown -> Unknown.
// A bundle's chunks are its yielded elements, one place each, so a bundle here keeps only the
// element stream and the hint; building a vector reserves by the hint's bound and appends.
//
// Vectors: the machine over two index streams never skips, so its i-th yield is known by
// position (These below both lengths, then This or That); alignWith, ialignWith and izipWith
// generate the result in one array of max(n, m) (min(n, m)) places, every place pending and
// computed when first read, with no cell per element and no intermediate vector. unzip and
// unzipWith give two deferred halves; unzipWith maps g over the vector once (each element at most
// once), shared by both halves.
#pragma once

#include <algorithm>
#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "Data/Pairwick/Internal/Classes.hpp"
#include "qxbase/Fn.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/These.hpp"
#include "qxbase/Vector.hpp"

namespace Data::Pairwick::Internal {

// ---- Steps, size hints, streams and bundles ---------------------------------------------

enum class StepKind : std::uint8_t { Yield, Skip, Done };

// One step of a stream: yield (an element and the next state), skip (the next state) or done.
template <class A, class S>
struct Step {
  StepKind kind = StepKind::Done;
  std::optional<base::Lazy<A>> value;
  std::optional<S> next;

  static Step yield(base::Lazy<A> x, S s) {
    return Step{StepKind::Yield, std::move(x), std::move(s)};
  }
  static Step skip(S s) { return Step{StepKind::Skip, std::nullopt, std::move(s)}; }
  static Step done() { return Step{}; }
};

struct SizeHint {
  enum class Kind : std::uint8_t { Exact, Max, Unknown };
  Kind kind = Kind::Unknown;
  std::size_t n = 0;

  static SizeHint exact(std::size_t n) { return SizeHint{Kind::Exact, n}; }
  static SizeHint atMost(std::size_t n) { return SizeHint{Kind::Max, n}; }
  static SizeHint unknown() { return SizeHint{}; }
  // The bound, if any.
  std::optional<std::size_t> upperBound() const {
    if (kind == Kind::Unknown) return std::nullopt;
    return n;
  }
  friend bool operator==(const SizeHint&, const SizeHint&) = default;
};
// The hint of the longer of two inputs, and of the shorter.
SizeHint larger(SizeHint a, SizeHint b);
SizeHint smaller(SizeHint a, SizeHint b);

// The unmatched case of the alignment machine (nothing pending, left not ended, right done):
// the machine never reaches it; a broken contract carrying its location text.
[[noreturn]] void alignStreamUnmatched();

namespace detail {

// The state of the alignment machine, and of the zip machine (leftEnded unused).
template <class SA, class SB, class A>
struct MachineState {
  SA left;
  SB right;
  std::optional<base::Lazy<A>> pending;
  bool leftEnded = false;
};

// One step of the alignment machine. stepA and stepB step the inputs; mk(x, y) makes the
// output element from the pending left element x and the right element y (either may be null).
template <class C, class A, class SA, class SB, class StepA, class StepB, class Mk>
Step<C, MachineState<SA, SB, A>> alignStep(const StepA& stepA, const StepB& stepB, const Mk& mk,
                                           const MachineState<SA, SB, A>& st) {
  using Out = Step<C, MachineState<SA, SB, A>>;
  using St = MachineState<SA, SB, A>;
  if (!st.pending && !st.leftEnded) {
    auto s = stepA(st.left);
    switch (s.kind) {
      case StepKind::Yield:
        return Out::skip(St{std::move(*s.next), st.right, std::move(s.value), false});
      case StepKind::Skip:
        return Out::skip(St{std::move(*s.next), st.right, std::nullopt, false});
      case StepKind::Done:
        return Out::skip(St{st.left, st.right, std::nullopt, true});
    }
  }
  auto s = stepB(st.right);
  switch (s.kind) {
    case StepKind::Yield: {
      const auto* x = st.pending ? &*st.pending : nullptr;
      return Out::yield(mk(x, &*s.value),
                        St{st.left, std::move(*s.next), std::nullopt, st.leftEnded});
    }
    case StepKind::Skip:
      return Out::skip(St{st.left, std::move(*s.next), st.pending, st.leftEnded});
    case StepKind::Done:
      break;
  }
  if (st.pending && !st.leftEnded)
    return Out::yield(mk(&*st.pending, nullptr), St{st.left, st.right, std::nullopt, false});
  if (st.leftEnded) return Out::done();
  alignStreamUnmatched();
}

// One step of the zip machine.
template <class C, class A, class SA, class SB, class StepA, class StepB, class Mk>
Step<C, MachineState<SA, SB, A>> zipStep(const StepA& stepA, const StepB& stepB, const Mk& mk,
                                         const MachineState<SA, SB, A>& st) {
  using Out = Step<C, MachineState<SA, SB, A>>;
  using St = MachineState<SA, SB, A>;
  if (!st.pending) {
    auto s = stepA(st.left);
    if (s.kind == StepKind::Done) return Out::done();
    return Out::skip(St{std::move(*s.next), st.right, std::move(s.value), false});
  }
  auto s = stepB(st.right);
  switch (s.kind) {
    case StepKind::Yield:
      return Out::yield(mk(*st.pending, *s.value), St{st.left, std::move(*s.next), std::nullopt});
    case StepKind::Skip:
      return Out::skip(St{st.left, std::move(*s.next), st.pending});
    case StepKind::Done:
      break;
  }
  return Out::done();
}

// The deferred f(These) of a left element x and a right element y (either may be null).
template <class C, class A, class B, class G>
base::Lazy<C> alignedElement(const base::Shared<G>& g, const base::Lazy<A>* x,
                             const base::Lazy<B>* y) {
  using T = These<A, B>;
  // The elements are prerequisites: a chain of alignments is forced in Lazy's loop.
  if (x && y)
    return detail::deferBoth<C>(*x, *y, [g](const A& a, const B& b) { return (*g)(T(a, b)); });
  if (x)
    return base::Lazy<C>::deferAfter(*x,
                                     [g, x = *x] { return C((*g)(T(base::This<A>(x.force())))); });
  return base::Lazy<C>::deferAfter(*y,
                                   [g, y = *y] { return C((*g)(T(base::That<B>(y.force())))); });
}

template <class G, class A, class B>
using AlignResult = std::decay_t<std::invoke_result_t<const G&, const These<A, B>&>>;

}  // namespace detail

// A pure stream of A: an initial state and a step function; a value that can be stepped from
// any state it produced, any number of times. The state is held as std::any.
template <class A>
class Stream {
 public:
  using value_type = A;
  using State = std::any;
  using StepFn = base::Fn<Step<A, std::any>(const std::any&)>;

  Stream()
      : init_(std::monostate{}), step_([](const std::any&) { return Step<A, std::any>::done(); }) {}
  Stream(std::any init, StepFn step) : init_(std::move(init)), step_(std::move(step)) {}

  // A stream over a state of type S, stepped by step(const S&) -> Step<A, S>.
  template <class S, class F>
  static Stream make(S init, F step) {
    return Stream(std::any(std::move(init)), [step = std::move(step)](const std::any& s) {
      auto r = step(std::any_cast<const S&>(s));
      if (r.kind == StepKind::Done) return Step<A, std::any>::done();
      Step<A, std::any> out;
      out.kind = r.kind;
      out.value = std::move(r.value);
      out.next = std::any(std::move(*r.next));
      return out;
    });
  }
  // The elements of a vector, read without evaluating them.
  static Stream fromVector(const base::Vector<A>& v) {
    return make(std::size_t{0}, [v](std::size_t i) {
      if (i >= v.length()) return Step<A, std::size_t>::done();
      return Step<A, std::size_t>::yield(v.lazyAt(i), i + 1);
    });
  }

  const std::any& initial() const noexcept { return init_; }
  Step<A, std::any> step(const std::any& s) const { return step_(s); }

  // Every element, evaluated, in order (a finite stream).
  std::vector<A> toStdVector() const {
    std::vector<A> out;
    for (auto s = step(init_); s.kind != StepKind::Done; s = step(*s.next))
      if (s.kind == StepKind::Yield) out.push_back(s.value->force());
    return out;
  }

 private:
  std::any init_;
  StepFn step_;
};

// A bundle: an element stream and a size hint.
template <class A>
struct Bundle {
  using value_type = A;
  Stream<A> elements;
  SizeHint size = SizeHint::exact(0);

  static Bundle fromVector(const base::Vector<A>& v) {
    return Bundle{Stream<A>::fromVector(v), SizeHint::exact(v.length())};
  }
  // The vector of the elements: room for the hint's bound at once, growing if needed.
  base::Vector<A> toVector() const {
    typename base::Vector<A>::Builder b;
    if (auto n = size.upperBound()) b.reserve(*n);
    for (auto s = elements.step(elements.initial()); s.kind != StepKind::Done;
         s = elements.step(*s.next))
      if (s.kind == StepKind::Yield) b.push(*s.value);
    return std::move(b).freeze();
  }
};

}  // namespace Data::Pairwick::Internal

namespace base {
// Mapping of streams and bundles: every element deferred behind f.
template <class A>
struct Functor<Data::Pairwick::Internal::Stream<A>>
    : FunctorDefaults<Data::Pairwick::Internal::Stream<A>> {
  template <class F>
  static auto fmap(F f, const Data::Pairwick::Internal::Stream<A>& xs) {
    namespace PI = Data::Pairwick::Internal;
    using B = std::decay_t<std::invoke_result_t<const F&, const A&>>;
    auto fp = base::makeShared<F>(std::move(f));
    return PI::Stream<B>(xs.initial(), [xs, fp](const std::any& s) {
      auto r = xs.step(s);
      PI::Step<B, std::any> out;
      out.kind = r.kind;
      out.next = std::move(r.next);
      if (r.value)
        out.value =
            base::Lazy<B>::deferAfter(*r.value, [fp, x = *r.value] { return B((*fp)(x.force())); });
      return out;
    });
  }
};
template <class A>
struct Functor<Data::Pairwick::Internal::Bundle<A>>
    : FunctorDefaults<Data::Pairwick::Internal::Bundle<A>> {
  template <class F>
  static auto fmap(F f, const Data::Pairwick::Internal::Bundle<A>& xs) {
    auto ys = Functor<Data::Pairwick::Internal::Stream<A>>::fmap(std::move(f), xs.elements);
    return Data::Pairwick::Internal::Bundle<base::ElementOf<decltype(ys)>>{std::move(ys), xs.size};
  }
};
}  // namespace base

namespace Data::Pairwick::Internal {

// The aligned stream of g over xs and ys.
template <class G, class A, class B>
auto alignStreamWith(G g, const Stream<A>& xs, const Stream<B>& ys) {
  using C = detail::AlignResult<G, A, B>;
  using St = detail::MachineState<std::any, std::any, A>;
  auto gp = base::makeShared<G>(std::move(g));
  auto mk = [gp](const base::Lazy<A>* x, const base::Lazy<B>* y) {
    return detail::alignedElement<C, A, B>(gp, x, y);
  };
  auto sa = [xs](const std::any& s) { return xs.step(s); };
  auto sb = [ys](const std::any& s) { return ys.step(s); };
  return Stream<C>::make(
      St{xs.initial(), ys.initial(), std::nullopt, false},
      [sa, sb, mk](const St& st) { return detail::alignStep<C>(sa, sb, mk, st); });
}
// The zipped stream: g(x, y) deferred for positions both have.
template <class G, class A, class B>
auto zipStreamWith(G g, const Stream<A>& xs, const Stream<B>& ys) {
  using C = std::decay_t<std::invoke_result_t<const G&, const A&, const B&>>;
  using St = detail::MachineState<std::any, std::any, A>;
  auto gp = base::makeShared<G>(std::move(g));
  auto mk = [gp](const base::Lazy<A>& x, const base::Lazy<B>& y) {
    return detail::deferBoth<C>(x, y, [gp](const A& a, const B& b) { return (*gp)(a, b); });
  };
  auto sa = [xs](const std::any& s) { return xs.step(s); };
  auto sb = [ys](const std::any& s) { return ys.step(s); };
  return Stream<C>::make(St{xs.initial(), ys.initial(), std::nullopt, false},
                         [sa, sb, mk](const St& st) { return detail::zipStep<C>(sa, sb, mk, st); });
}

// ---- Vectors ------------------------------------------------------------------------------

namespace detail {
// The i-th yield of the machine over the index streams of va and vb (i < max(n, m)).
template <class A, class B>
These<A, B> alignedAt(const base::Vector<A>& va, const base::Vector<B>& vb, std::size_t i) {
  using T = These<A, B>;
  if (i < va.length() && i < vb.length()) return T(va[i], vb[i]);
  if (i < va.length()) return T(base::This<A>(va[i]));
  return T(base::That<B>(vb[i]));
}
}  // namespace detail

// The vector of g over the alignment of va and vb: max(n, m) elements, each a deferred g(These).
// The machine over two index streams never skips and yields, at position i, These for i below
// both lengths, then This or That: so the result is generated by that rule, one array with
// every place pending (the vector's own deferral, no cell per element), allocated once at the
// larger hint, Exact max(n, m).
template <class G, class A, class B>
auto alignVectorWith(G g, const base::Vector<A>& va, const base::Vector<B>& vb) {
  using C = detail::AlignResult<G, A, B>;
  const std::size_t n =
      *Internal::larger(SizeHint::exact(va.length()), SizeHint::exact(vb.length())).upperBound();
  return base::detail::VectorInternals::generatedOver<C>(
      n, [va, vb, g = std::move(g)](std::size_t i) -> C { return g(detail::alignedAt(va, vb, i)); },
      va, vb);
}

template <class A>
struct VectorPairwick : PairwickDefaults<base::Vector<A>> {
  template <class G, class B>
  static auto alignWith(G g, const base::Vector<A>& a, const base::Vector<B>& b) {
    return Internal::alignVectorWith(std::move(g), a, b);
  }
};
template <class A>
struct VectorAlign : AlignDefaults<base::Vector<A>> {
  template <class X>
  static base::Vector<X> nil() {
    static const base::NoDestroy<base::Vector<X>> none;
    return *none;
  }
};
template <class A>
struct VectorZip : ZipDefaults<base::Vector<A>> {
  template <class B>
  static auto zip(const base::Vector<A>& a, const base::Vector<B>& b) {
    return a.zip(b);
  }
  template <class G, class B>
  static auto zipWith(G g, const base::Vector<A>& a, const base::Vector<B>& b) {
    return a.zipWith(std::move(g), b);
  }
};
template <class A>
struct VectorUnzip : UnzipDefaults<base::Vector<A>> {
  // The two halves of a deferred vector of pairs, each mapped when first forced.
  template <class VP>
  static auto halves(const base::Lazy<VP>& zs) {
    using P = base::ElementOf<VP>;
    using X = typename P::first_type;
    using Y = typename P::second_type;
    return Halves<base::Vector<X>, base::Vector<Y>>(
        base::Lazy<base::Vector<X>>::deferAfter(
            zs, [zs] { return zs.force().map([](const P& p) { return p.first; }); }),
        base::Lazy<base::Vector<Y>>::deferAfter(
            zs, [zs] { return zs.force().map([](const P& p) { return p.second; }); }));
  }
  static auto unzip(const base::Vector<A>& zs) { return halves(base::Lazy<base::Vector<A>>(zs)); }
  template <class G>
  static auto unzipWith(G g, const base::Vector<A>& zs) {
    using VP = decltype(zs.map(g));
    return halves(base::Lazy<VP>::defer([g = std::move(g), zs] { return zs.map(g); }));
  }
};
template <class A>
struct VectorPairwickWithIndex : PairwickWithIndexDefaults<base::Vector<A>> {
  // g(position, These), positions from 0 in yield order.
  template <class G, class B>
  static auto ialignWith(G g, const base::Vector<A>& a, const base::Vector<B>& b) {
    using C = std::decay_t<std::invoke_result_t<const G&, std::size_t, const These<A, B>&>>;
    const std::size_t n = std::max(a.length(), b.length());
    return base::detail::VectorInternals::generatedOver<C>(
        n,
        [a, b, g = std::move(g)](std::size_t i) -> C { return g(i, detail::alignedAt(a, b, i)); },
        a, b);
  }
};

template <class A>
struct VectorZipWithIndex : ZipWithIndexDefaults<base::Vector<A>> {
  template <class G, class B>
  static auto izipWith(G g, const base::Vector<A>& a, const base::Vector<B>& b) {
    using C = std::decay_t<std::invoke_result_t<const G&, std::size_t, const A&, const B&>>;
    return base::detail::VectorInternals::generatedOver<C>(
        std::min(a.length(), b.length()),
        [a, b, g = std::move(g)](std::size_t i) -> C { return g(i, a[i], b[i]); }, a, b);
  }
};

template <class A>
struct Pairwick<base::Vector<A>> : VectorPairwick<A> {};
template <class A>
struct Align<base::Vector<A>> : VectorAlign<A> {};
template <class A>
struct Zip<base::Vector<A>> : VectorZip<A> {};
template <class A>
struct Unzip<base::Vector<A>> : VectorUnzip<A> {};
template <class A>
struct PairwickWithIndex<base::Vector<A>> : VectorPairwickWithIndex<A> {};
template <class A>
struct ZipWithIndex<base::Vector<A>> : VectorZipWithIndex<A> {};

// ---- Stream and bundle tables ---------------------------------------------------------------

template <class A>
struct Pairwick<Stream<A>> : PairwickDefaults<Stream<A>> {
  template <class G, class B>
  static auto alignWith(G g, const Stream<A>& a, const Stream<B>& b) {
    return Internal::alignStreamWith(std::move(g), a, b);
  }
};
template <class A>
struct Align<Stream<A>> : AlignDefaults<Stream<A>> {
  template <class X>
  static Stream<X> nil() {
    return Stream<X>();
  }
};
template <class A>
struct Zip<Stream<A>> : ZipDefaults<Stream<A>> {
  template <class G, class B>
  static auto zipWith(G g, const Stream<A>& a, const Stream<B>& b) {
    return Internal::zipStreamWith(std::move(g), a, b);
  }
};
template <class A>
struct Pairwick<Bundle<A>> : PairwickDefaults<Bundle<A>> {
  template <class G, class B>
  static auto alignWith(G g, const Bundle<A>& a, const Bundle<B>& b) {
    using C = detail::AlignResult<G, A, B>;
    return Bundle<C>{Internal::alignStreamWith(std::move(g), a.elements, b.elements),
                     Internal::larger(a.size, b.size)};
  }
};
template <class A>
struct Align<Bundle<A>> : AlignDefaults<Bundle<A>> {
  template <class X>
  static Bundle<X> nil() {
    return Bundle<X>{Stream<X>(), SizeHint::exact(0)};
  }
};
template <class A>
struct Zip<Bundle<A>> : ZipDefaults<Bundle<A>> {
  template <class G, class B>
  static auto zipWith(G g, const Bundle<A>& a, const Bundle<B>& b) {
    using C = std::decay_t<std::invoke_result_t<const G&, const A&, const B&>>;
    return Bundle<C>{Internal::zipStreamWith(std::move(g), a.elements, b.elements),
                     Internal::smaller(a.size, b.size)};
  }
};

}  // namespace Data::Pairwick::Internal
