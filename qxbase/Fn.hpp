// base::Fn<R(Args...)>: the shared, immutable function handle that every function stored in
// a value uses. The closure lives in one reference-counted node: copying a handle is one
// atomic increment (no allocation, no copy of what the closure captured), calling it is
// const, and a handle is never empty. A closure that holds other handles (a composition
// chain) is released through the iterative release of qxbase/RefCount.hpp, so dropping a
// million-long chain uses constant stack. No std::function is involved: composing handles
// shares the inner ones instead of deep-copying them.
//
//   Fn<R(Args...)>(f)        wraps any callable f (moved or copied once into the node);
//   fn(args...)              calls it;
//   compose(g, f)            the handle of x -> g(f(x)) (f runs first), sharing f and g;
//   constFn<E>(x)            the handle of e -> x.
// Fn<A(E)> is a container of its results for the container tables: Rebind<Fn<A(E)>, B> is
// Fn<B(E)> and ElementOf<Fn<A(E)>> is A (its tables are in qxbase/FnInstances.hpp).
// base::identical compares the nodes.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "qxbase/Identical.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/RefCount.hpp"

namespace base {

template <class Sig>
class Fn;

template <class T>
inline constexpr bool isFn = false;
template <class Sig>
inline constexpr bool isFn<Fn<Sig>> = true;

template <class R, class... Args>
class Fn<R(Args...)> {
  struct Node : RefCounted {
    virtual ~Node() = default;
    virtual R call(Args... args) const = 0;
  };
  template <class F>
  struct Impl final : Node {
    template <class G>
    explicit Impl(G&& g) : f(std::forward<G>(g)) {}
    R call(Args... args) const override {
      if constexpr (std::is_void_v<R>)
        std::invoke(f, std::forward<Args>(args)...);
      else
        return std::invoke(f, std::forward<Args>(args)...);
    }
    F f;
  };

 public:
  using result_type = R;

  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Fn> &&
             std::is_invocable_r_v<R, const std::decay_t<F>&, Args...>)
  Fn(F&& f)  // NOLINT(google-explicit-constructor): a closure converts to its handle
      : node_(Ref<Node>::adopt(new Impl<std::decay_t<F>>(std::forward<F>(f)))) {}

  R operator()(Args... args) const { return node_->call(std::forward<Args>(args)...); }

  // The node that holds the closure; handles with the same node are the very same function.
  const void* id() const noexcept { return node_.get(); }

 private:
  Ref<Node> node_;
};

// x -> g(f(x)): f runs first. Both handles are shared, not copied.
template <class C, class B, class A>
Fn<C(A)> compose(const Fn<C(B)>& g, const Fn<B(A)>& f) {
  return Fn<C(A)>([g, f](A x) -> C { return g(f(std::forward<A>(x))); });
}

// The function that ignores its argument and returns x.
template <class E, class X>
Fn<std::decay_t<X>(E)> constFn(X&& x) {
  using B = std::decay_t<X>;
  return Fn<B(E)>([x = B(std::forward<X>(x))](E) -> B { return x; });
}

template <class A, class E, class B>
struct RebindTrait<Fn<A(E)>, B> {
  using type = Fn<B(E)>;
};
template <class A, class E>
struct ElementTrait<Fn<A(E)>> {
  using type = A;
};

template <class Sig>
struct Identical<Fn<Sig>> {
  static bool identical(const Fn<Sig>& a, const Fn<Sig>& b) noexcept { return a.id() == b.id(); }
};

}  // namespace base
