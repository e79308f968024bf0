// base::Rebind<FA, B>: the container type FA with its element type replaced by B, so an
// interface table keyed by a concrete type F<A> can name F<B> without higher-kinded
// parameters. By default the last template argument is the element (std::optional<A>,
// std::pair<E, A>, base::List<A>, base::Const<C, A>); std::vector drops its allocator.
// base::ElementOf<FA> is that element type. Specialise RebindTrait and ElementTrait for a type
// whose element is not its last template argument.
#pragma once

#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

namespace base {

template <class FA, class B>
struct RebindTrait;

template <class FA>
struct ElementTrait;

namespace detail {
template <template <class...> class F, class B, class Args, class Seq>
struct ReplaceLast;
template <template <class...> class F, class B, class... As, std::size_t... I>
struct ReplaceLast<F, B, std::tuple<As...>, std::index_sequence<I...>> {
  using type = F<std::tuple_element_t<I, std::tuple<As...>>..., B>;
};
}  // namespace detail

template <template <class...> class F, class A0, class... As, class B>
struct RebindTrait<F<A0, As...>, B> {
  using type = typename detail::ReplaceLast<F, B, std::tuple<A0, As...>,
                                            std::make_index_sequence<sizeof...(As)>>::type;
};
template <class A, class Alloc, class B>
struct RebindTrait<std::vector<A, Alloc>, B> {
  using type = std::vector<B>;
};

template <template <class...> class F, class A0, class... As>
struct ElementTrait<F<A0, As...>> {
  using type = std::tuple_element_t<sizeof...(As), std::tuple<A0, As...>>;
};
template <class A, class Alloc>
struct ElementTrait<std::vector<A, Alloc>> {
  using type = A;
};

template <class FA, class B>
using Rebind = typename RebindTrait<FA, B>::type;

template <class FA>
using ElementOf = typename ElementTrait<FA>::type;

}  // namespace base
