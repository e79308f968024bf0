// base::IdentityT<W, A>: the identity transformer, a wrapper around an inner container that
// adds nothing. W names the inner container kind with the placeholder element
// (IdentityT<std::optional<Hole>, int> wraps a std::optional<int>); the wrapped value is
// `value`, read by runIdentityT(). Wrapping and unwrapping cost nothing but the copy of the
// inner value, which shares its contents.
// Every table forwards to the inner container's table of the same interface and exists
// where that one does: Functor, Foldable, Traversable, Applicative, Monad, Alternative,
// Apply, Bind, Alt, Plus, MonadFail; equality, ordering, hashing and deep evaluation are the
// inner value's. Text form: "IdentityT " and the inner value at precedence 11, the whole
// parenthesised above 10 ("IdentityT (Just 1)"); reading accepts the same form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "qxbase/Alt.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Apply.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/MonadFail.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Traversable.hpp"

namespace base {

// An aggregate with no constructors, so the tables below can build one with a braced inner value.
// Adding a constructor or a second member would affect those braced returns.
template <class W, class A>
struct IdentityT {
  using Inner = Rebind<W, A>;
  Inner value;

  // Returns a reference into this wrapper, so it must not outlive the wrapper; copy the result
  // when calling this on a temporary.
  const Inner& runIdentityT() const noexcept { return value; }

  // If the inner type has no equality or ordering, the defaulted operator is deleted rather than
  // an error, so the wrapper is then simply not comparable.
  friend bool operator==(const IdentityT&, const IdentityT&) = default;
  friend auto operator<=>(const IdentityT&, const IdentityT&) = default;
};

// The constraint tests the inner container, not the wrapper. Without it this table would be chosen
// for any inner type and fail inside its body instead of the interface being absent.
template <class W, class A>
  requires FunctorType<Rebind<W, A>>
struct Functor<IdentityT<W, A>> : FunctorDefaults<IdentityT<W, A>> {
  template <class F>
  static auto fmap(F&& f, const IdentityT<W, A>& x) {
    // The new element type is read back from what the inner fmap returned, not worked out from f.
    // Mapping int to std::string over a std::optional<int> makes r a std::optional<std::string>,
    // so the result is IdentityT<W, std::string>.
    auto r = base::fmap(std::forward<F>(f), x.value);
    return IdentityT<W, ElementOf<decltype(r)>>{std::move(r)};
  }
  template <class B>
  static IdentityT<W, B> as(const B& b, const IdentityT<W, A>& x) {
    return {base::as(b, x.value)};
  }
};

template <class W, class A>
  requires FoldableType<Rebind<W, A>>
struct Foldable<IdentityT<W, A>> : FoldableDefaults<IdentityT<W, A>> {
  using I = Foldable<Rebind<W, A>>;
  // The four folds go to the inner members of the same name, so evaluation order and strictness
  // are decided there. The start value is taken by value and moved on.
  template <class B, class F>
  static B foldr(F&& f, B z, const IdentityT<W, A>& x) {
    return I::foldr(std::forward<F>(f), std::move(z), x.value);
  }
  template <class B, class F>
  static B foldr_(F&& f, B z, const IdentityT<W, A>& x) {
    return I::foldr_(std::forward<F>(f), std::move(z), x.value);
  }
  template <class B, class F>
  static B foldl(F&& f, B z, const IdentityT<W, A>& x) {
    return I::foldl(std::forward<F>(f), std::move(z), x.value);
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const IdentityT<W, A>& x) {
    return I::foldl_(std::forward<F>(f), std::move(z), x.value);
  }
  template <class F>
  static auto foldMap(F&& f, const IdentityT<W, A>& x) {
    return I::foldMap(std::forward<F>(f), x.value);
  }
  // These three ask the inner table directly, so they cost what its own versions cost.
  static auto toList(const IdentityT<W, A>& x) { return I::toList(x.value); }
  static bool null(const IdentityT<W, A>& x) { return I::null(x.value); }
  static std::size_t length(const IdentityT<W, A>& x) { return I::length(x.value); }
};

template <class W, class A>
  requires TraversableType<Rebind<W, A>>
struct Traversable<IdentityT<W, A>> : TraversableDefaults<IdentityT<W, A>> {
  template <class F>
  static auto traverse(F&& f, const IdentityT<W, A>& x) {
    // The effects of f run here, inside the inner traversal; what follows only rewraps the result.
    auto r = base::traverse(std::forward<F>(f), x.value);  // G<Inner<B>>
    using IB = ElementOf<decltype(r)>;
    // The wrapper has to go inside G, hence a second fmap. If f takes int to List<std::string> and
    // the value is a std::optional<int>, r is a List<std::optional<std::string>>, IB is
    // std::optional<std::string>, and the result is a List<IdentityT<W, std::string>>.
    return base::fmap([](const IB& i) { return IdentityT<W, ElementOf<IB>>{i}; }, r);
  }
};

template <class W, class A>
  requires ApplicativeType<Rebind<W, A>>
struct Applicative<IdentityT<W, A>> : ApplicativeDefaults<IdentityT<W, A>> {
  using I = Applicative<Rebind<W, A>>;
  // X need not be A: the inner table chosen for A also has to build containers of other element
  // types.
  template <class X>
  static IdentityT<W, X> pure(X x) {
    return {I::pure(std::move(x))};
  }
  template <class F, class X, class Y>
  static auto liftA2(F&& f, const IdentityT<W, X>& a, const IdentityT<W, Y>& b) {
    // The inner table combines the two containers, so the order of their effects and the handling
    // of an empty side are its own.
    auto r = I::liftA2(std::forward<F>(f), a.value, b.value);
    return IdentityT<W, ElementOf<decltype(r)>>{std::move(r)};
  }
  template <class FF, class X>
  static auto ap(const IdentityT<W, FF>& ff, const IdentityT<W, X>& x) {
    auto r = I::ap(ff.value, x.value);
    return IdentityT<W, ElementOf<decltype(r)>>{std::move(r)};
  }
  // The result's element type is already known from the arguments here, so no ElementOf step is
  // needed, unlike in liftA2 and ap.
  template <class X, class Y>
  static IdentityT<W, Y> apRight(const IdentityT<W, X>& a, const IdentityT<W, Y>& b) {
    return {I::apRight(a.value, b.value)};
  }
  template <class X, class Y>
  static IdentityT<W, X> apLeft(const IdentityT<W, X>& a, const IdentityT<W, Y>& b) {
    return {I::apLeft(a.value, b.value)};
  }
};

template <class W, class A>
  requires MonadType<Rebind<W, A>>
struct Monad<IdentityT<W, A>> : MonadDefaults<IdentityT<W, A>> {
  template <class K>
  static auto bind(const IdentityT<W, A>& m, K&& k) {
    using MB = std::decay_t<std::invoke_result_t<const std::decay_t<K>&, const A&>>;
    // k returns a wrapper, but the inner bind expects a function returning an inner container, so
    // the lambda strips each result and MB puts the wrapper back once at the end. With m holding
    // Just 3 and k giving IdentityT (Just (x + 1)), the lambda yields Just 4 and the result is
    // IdentityT (Just 4). The lambda owns k, so an inner bind that defers the call does not refer
    // to a dead argument. Its captured k is const, which is why MB is computed from a const K.
    auto r = Monad<Rebind<W, A>>::bind(
        m.value, [k = std::forward<K>(k)](const A& x) { return std::invoke(k, x).value; });
    return MB{std::move(r)};
  }
};

template <class W, class A>
  requires AlternativeType<Rebind<W, A>>
struct Alternative<IdentityT<W, A>> : AlternativeDefaults<IdentityT<W, A>> {
  using I = Alternative<Rebind<W, A>>;
  static IdentityT<W, A> empty() { return {I::empty()}; }
  static IdentityT<W, A> alt(const IdentityT<W, A>& a, const IdentityT<W, A>& b) {
    return {I::alt(a.value, b.value)};
  }
  // The repetition runs wholly in the inner container; only the element type changes, from A to
  // List<A>.
  static IdentityT<W, List<A>> some(const IdentityT<W, A>& v) { return {I::some(v.value)}; }
  static IdentityT<W, List<A>> many(const IdentityT<W, A>& v) { return {I::many(v.value)}; }
};

template <class W, class A>
  requires ApplyType<Rebind<W, A>>
struct Apply<IdentityT<W, A>> : ApplyDefaults<IdentityT<W, A>> {
  using I = Apply<Rebind<W, A>>;
  // Same shape as Applicative's ap, but it relies on the inner Apply table alone, so an inner
  // container without pure can still have it.
  template <class FF, class X>
  static auto apply(const IdentityT<W, FF>& ff, const IdentityT<W, X>& x) {
    auto r = I::apply(ff.value, x.value);
    return IdentityT<W, ElementOf<decltype(r)>>{std::move(r)};
  }
};

template <class W, class A>
  requires BindType<Rebind<W, A>>
struct Bind<IdentityT<W, A>> : BindDefaults<IdentityT<W, A>> {
  template <class K>
  static auto chain(const IdentityT<W, A>& m, K&& k) {
    using MB = std::decay_t<std::invoke_result_t<const std::decay_t<K>&, const A&>>;
    // Unwraps and rewraps as Monad's bind does, through the inner Bind table, so no Monad table is
    // required.
    auto r = Bind<Rebind<W, A>>::chain(
        m.value, [k = std::forward<K>(k)](const A& x) { return std::invoke(k, x).value; });
    return MB{std::move(r)};
  }
};

template <class W, class A>
  requires AltType<Rebind<W, A>>
struct Alt<IdentityT<W, A>> : AltDefaults<IdentityT<W, A>> {
  static IdentityT<W, A> alt(const IdentityT<W, A>& a, const IdentityT<W, A>& b) {
    return {Alt<Rebind<W, A>>::alt(a.value, b.value)};
  }
};
template <class W, class A>
  requires PlusType<Rebind<W, A>>
struct Plus<IdentityT<W, A>> : PlusDefaults<IdentityT<W, A>> {
  static IdentityT<W, A> zero() { return {Plus<Rebind<W, A>>::zero()}; }
};

template <class W, class A>
  requires MonadFailType<Rebind<W, A>>
struct MonadFail<IdentityT<W, A>> : MonadFailDefaults<IdentityT<W, A>> {
  // The view is passed on without a copy, so the text must stay alive for as long as the inner
  // table uses it.
  static IdentityT<W, A> fail(std::string_view message) {
    return {MonadFail<Rebind<W, A>>::fail(message)};
  }
};

// ---- Value tables ------------------------------------------------------------------------------

template <class W, class A>
  requires ShowType<Rebind<W, A>>
struct Show<IdentityT<W, A>> : ShowDefaults<IdentityT<W, A>> {
  static void showsPrec(int d, const IdentityT<W, A>& x, std::string& out) {
    // Passing d on lets showCon decide on the outer parentheses: at d = 11 the text is "(IdentityT
    // (Just 1))", at d = 10 it has no outer pair.
    base::showCon(d, out, "IdentityT", x.value);
  }
};
template <class W, class A>
  requires ReadType<Rebind<W, A>>
struct Read<IdentityT<W, A>> : ReadDefaults<IdentityT<W, A>> {
  static read::Parser<IdentityT<W, A>> readPrec() {
    // Built once per W and A, on the first call, and copied out afterwards. The inner parser is
    // requested during this initialization, so it must not call back into this same function.
    static const base::NoDestroy p(read::con(
        "IdentityT", [](Rebind<W, A> v) { return IdentityT<W, A>{std::move(v)}; },
        base::readPrec<Rebind<W, A>>()));
    return *p;
  }
};
template <class W, class A>
  requires HashableType<Rebind<W, A>>
struct Hashable<IdentityT<W, A>> {
  // No tag is mixed in for the wrapper, so it hashes exactly as its inner value does under the
  // same salt.
  static std::int64_t hashWithSalt(std::int64_t s, const IdentityT<W, A>& x) {
    return base::hashWithSalt(s, x.value);
  }
};
template <class W, class A>
  requires NFDataType<Rebind<W, A>>
struct NFData<IdentityT<W, A>> {
  static void rnf(const IdentityT<W, A>& x) { base::rnf(x.value); }
};

// Unlike the tables above, this is unconstrained and holds for any W and A.
template <class W, class A>
inline constexpr bool enableInterop<IdentityT<W, A>> = true;

}  // namespace base
