// Failure with a message (MonadFail: fail). MonadFail<MA> is the table of a sequencing
// container M<A>; base::fail<M<A>>(message) dispatches to it and names the whole container
// type, since there is no value to take the element type from. A table derives from
// MonadFailDefaults (the marker) and writes fail.
// Instances: std::optional, std::vector, base::List: the message is dropped and the result
// is the empty container.
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/List.hpp"

namespace base {

template <class MA, class Enable = void>
struct MonadFail;

template <class MA>
concept MonadFailType = MonadType<MA> && requires {
  MonadFail<std::remove_cvref_t<MA>>::isMonadFailTable;
};

template <class MA, class Self = MonadFail<MA>>
struct MonadFailDefaults {
  static constexpr bool isMonadFailTable = true;
};

template <class MA>
  requires MonadFailType<MA> MA fail(std::string_view message) {
    return MonadFail<MA>::fail(message);
  }

template <class A>
struct MonadFail<std::optional<A>> : MonadFailDefaults<std::optional<A>> {
  static std::optional<A> fail(std::string_view) { return std::nullopt; }
};
template <class A, class Alloc>
struct MonadFail<std::vector<A, Alloc>> : MonadFailDefaults<std::vector<A, Alloc>> {
  static std::vector<A, Alloc> fail(std::string_view) { return {}; }
};
template <class A>
struct MonadFail<List<A>> : MonadFailDefaults<List<A>> {
  static List<A> fail(std::string_view) { return {}; }
};

}  // namespace base
