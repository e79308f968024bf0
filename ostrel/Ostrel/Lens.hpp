// Field lenses: one accessor per field of URI and URIAuth that reads the field and rebuilds
// the record around a new value in one step, inside any container type with a Functor table
// (qxbase/Functor.hpp).
//
// A lens is a function object: lens(f, r) applies f to the field of r, giving a container
// F<V> of new values, and maps over it the operation that puts a value back into a copy of
// r; the result is F<R>. The container is chosen by f's result type: base::Identity makes
// the lens an update, base::Const a read, std::optional or std::vector an update that may
// give no record or several. The application of f is handed to the container deferred
// (base::fmapLazy), so f runs only when the container needs its result: never under
// base::Proxy or a Const of an empty type, when the result is first read under base::List,
// and once, during the call, under the other containers. The deferred application and the
// rebuild hold their own copies of f and of the record, so containers that map lazily stay
// valid after the call. The record passed in is never changed, and a lens validates
// nothing: any text (or any optional authority) is stored unchanged.
//
// view, set and over are the plain read, replace and modify forms of a lens; they read and
// write the field directly and agree with the Const and Identity forms.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "Ostrel/Types.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Lazy.hpp"

namespace Ostrel {

// The lens of the field `Field` (a pointer to a data member of R).
template <class R, class V, V R::*Field>
struct FieldLens {
  using Record = R;
  using Value = V;

  static const V& get(const R& r) noexcept { return r.*Field; }
  static R with(const R& r, V v) {
    R out = r;
    out.*Field = std::move(v);
    return out;
  }

  template <class F>
    requires std::invocable<F&, const V&> &&
        base::FunctorType<std::decay_t<std::invoke_result_t<F&, const V&>>>
  auto operator()(F&& f, const R& r) const {
    using FV = std::decay_t<std::invoke_result_t<F&, const V&>>;
    const auto values = base::Lazy<FV>::defer(
        [f = std::forward<F>(f), r]() mutable { return std::invoke(f, r.*Field); });
    return base::fmapLazy([r](const V& v) { return with(r, v); }, values);
  }
};

inline constexpr FieldLens<URI, std::string, &URI::uriScheme> uriSchemeLens{};
inline constexpr FieldLens<URI, std::optional<URIAuth>, &URI::uriAuthority> uriAuthorityLens{};
inline constexpr FieldLens<URI, std::string, &URI::uriPath> uriPathLens{};
inline constexpr FieldLens<URI, std::string, &URI::uriQuery> uriQueryLens{};
inline constexpr FieldLens<URI, std::string, &URI::uriFragment> uriFragmentLens{};
inline constexpr FieldLens<URIAuth, std::string, &URIAuth::uriUserInfo> uriUserInfoLens{};
inline constexpr FieldLens<URIAuth, std::string, &URIAuth::uriRegName> uriRegNameLens{};
inline constexpr FieldLens<URIAuth, std::string, &URIAuth::uriPort> uriPortLens{};

// The field the lens focuses on.
template <class R, class V, V R::*Field>
const V& view(FieldLens<R, V, Field>, const R& r) noexcept {
  return r.*Field;
}
// A copy of r with the field replaced by v.
template <class R, class V, V R::*Field>
R set(FieldLens<R, V, Field>, V v, const R& r) {
  return FieldLens<R, V, Field>::with(r, std::move(v));
}
// A copy of r with f applied to the field.
template <class R, class V, V R::*Field, class F>
  requires std::is_convertible_v<std::invoke_result_t<F&, const V&>, V> R
  over(FieldLens<R, V, Field>, F&& f, const R& r) {
    return FieldLens<R, V, Field>::with(r, std::invoke(f, r.*Field));
  }

}  // namespace Ostrel
