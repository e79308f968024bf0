// base::IO<T>: an action that yields a T when it runs, and nothing before. Building an IO
// performs nothing; run() performs the action, once per call. The action is kept in a shared
// function handle (base::Fn), so copying an IO is a pointer copy.
//
//   IO<T>(f)            the action that calls f() when it runs (f's result converts to T);
//   IO<T>::pure(x)      the action that yields a copy of x and does nothing else;
//   io.run()            performs the action and returns its result.
//
// Operations that yield their effect "in any context that can perform actions" build one
// IO and hand it to the context's lift operation: the table MonadIO<M>, with M the context
// type named with base::Hole (MonadIO<IO<Hole>> is the identity, the default context):
//   liftIO<M>(io)       embeds io into the context M.
// A caller's context joins by specialising base::MonadIO<Ctx<Hole>> with a static liftIO.
#pragma once

#include <type_traits>
#include <utility>

#include "qxbase/Fn.hpp"
#include "qxbase/Types.hpp"

namespace base {

template <class T>
class IO {
 public:
  using value_type = T;

  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, IO> && std::is_invocable_r_v<T, F&>)
  explicit IO(F&& f) : action_(std::forward<F>(f)) {}

  static IO pure(T x) {
    return IO([x = std::move(x)]() -> T { return x; });
  }

  T run() const { return action_(); }

  // The node that holds the action; copies of one IO share it.
  const void* id() const noexcept { return action_.id(); }

 private:
  Fn<T()> action_;
};

template <class T>
inline constexpr bool isIO = false;
template <class T>
inline constexpr bool isIO<IO<T>> = true;

// The lift table of a context M (named with Hole): liftIO(IO<T>) embeds an action.
template <class M, class Enable = void>
struct MonadIO;

template <>
struct MonadIO<IO<Hole>> {
  template <class T>
  static IO<T> liftIO(IO<T> a) noexcept {
    return a;
  }
};

template <class M>
concept MonadIOType = requires(IO<Unit> a) {
  MonadIO<M>::liftIO(std::move(a));
};

template <class M = IO<Hole>, class T>
  requires MonadIOType<M>
auto liftIO(IO<T> a) { return MonadIO<M>::liftIO(std::move(a)); }

template <class T>
struct Identical<IO<T>> {
  static bool identical(const IO<T>& a, const IO<T>& b) noexcept { return a.id() == b.id(); }
};

}  // namespace base
