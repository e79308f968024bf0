// base::NoDestroy<T> holds an object of static storage duration that is made like any other
// and never destroyed. The libraries keep every static object they use after first use in one
// (a parser, a table of names, a constant big number): a function-local static is made on first
// use, which may come after a caller's static object was made, so exit would destroy it first,
// and that caller's destructor could then use freed memory. Never destroyed, the object stays
// usable until the process is gone. Its storage lives in the NoDestroy itself, so what it
// points to stays reachable and leak checkers report nothing; reaching it costs no indirection.
//
//   const Parser<char>& get() {
//     static const base::NoDestroy<Parser<char>> p(make<char>(...));
//     return *p;
//   }
//
// clang's -Wexit-time-destructors finds a static object that would be destroyed at exit; the
// sanitizer build of CI fails on one declared in a library's file (scripts/check_exit_time.py).
// An intended exception is declared between QX_EXIT_TIME_DESTRUCTOR_BEGIN and
// QX_EXIT_TIME_DESTRUCTOR_END, with a comment that says why it may be destroyed.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

namespace base {

// The tag of NoDestroy's constructor that makes the object from a function's result.
struct NoDestroyFrom {
  explicit NoDestroyFrom() = default;
};
inline constexpr NoDestroyFrom noDestroyFrom{};

template <class T>
class NoDestroy {
 public:
  // Makes the object from the arguments, as T(args...).
  template <class... A>
    requires(std::is_constructible_v<T, A...> &&
             !(sizeof...(A) == 1 && (std::is_same_v<std::remove_cvref_t<A>, NoDestroy> && ...)))
  explicit NoDestroy(A&&... args) {
    ::new (static_cast<void*>(storage_)) T(std::forward<A>(args)...);
  }
  // Makes the object as the value that `make()` returns, in place (for a type that cannot be
  // moved, or to spare the move): NoDestroy<T> x(base::noDestroyFrom, [] { return T(...); }).
  template <class F>
    requires std::is_same_v<std::invoke_result_t<F&>, T> NoDestroy(NoDestroyFrom, F make) {
      ::new (static_cast<void*>(storage_)) T(make());
    }
  NoDestroy(const NoDestroy&) = delete;
  NoDestroy& operator=(const NoDestroy&) = delete;
  ~NoDestroy() = default;  // trivial: T's destructor never runs

  T& get() noexcept { return *std::launder(reinterpret_cast<T*>(storage_)); }
  const T& get() const noexcept { return *std::launder(reinterpret_cast<const T*>(storage_)); }
  T& operator*() noexcept { return get(); }
  const T& operator*() const noexcept { return get(); }
  T* operator->() noexcept { return &get(); }
  const T* operator->() const noexcept { return &get(); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

// NoDestroy p(expr) holds the type of expr.
template <class T>
NoDestroy(T) -> NoDestroy<T>;

}  // namespace base

// Around the declaration of a static or thread-local object whose destructor is meant to run
// at exit or at a thread's end (say why where it is declared): clang's
// -Wexit-time-destructors then leaves it out. Other compilers have no such warning, and GCC
// is told to let the unknown name pass (-Wpragmas).
#define QX_EXIT_TIME_DESTRUCTOR_BEGIN                                            \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wpragmas\"") \
      _Pragma("GCC diagnostic ignored \"-Wexit-time-destructors\"")
#define QX_EXIT_TIME_DESTRUCTOR_END _Pragma("GCC diagnostic pop")
