// GMP's memory, recoverable. GMP has no way to report a failed allocation: its own allocation
// functions print a message and abort the process. This library installs allocation functions
// of its own when it is loaded, which behave exactly like GMP's outside a recoverable call
// (malloc, and a message and an abort when it fails), and inside one record every block GMP
// allocates on the calling thread. When an allocation inside a recoverable call fails, the
// call is abandoned by a long jump back to its start (GMP's frames are C frames with nothing
// to destroy, and no C++ exception ever passes through them), every block it recorded is
// released, and the caller throws std::bad_alloc.
//
// base::Integer sizes its results before calling GMP wherever the size is known, so most
// operations on values of moderate size never reach GMP's allocation functions at all; the
// recoverable call covers GMP's scratch space for large operands and the few results whose
// size only GMP knows.
#pragma once

#include <new>
#include <type_traits>

namespace base::detail {

// Runs fn(context) as a recoverable call: true when it completed, false when an allocation
// inside it failed, after every block GMP allocated during it has been released. fn calls GMP
// functions only: it throws nothing, calls no C++ code that might, holds no object with a
// destructor and makes no recoverable call itself. Every GMP number fn writes to is either
// initialised inside fn (after a failure it is gone with its limbs: never clear it) or was
// given, before the call, room that GMP never needs to grow (it then stays as it was given).
bool runGmpRecoverably(void (*fn)(void*), void* context) noexcept;

// The same for a callable; a failed allocation throws std::bad_alloc.
template <class F>
void gmpRecoverably(F&& f) {
  using Fn = std::remove_reference_t<F>;
  if (!detail::runGmpRecoverably([](void* c) { (*static_cast<Fn*>(c))(); }, &f))
    throw std::bad_alloc();
}

// Whether a recoverable call is running on this thread: a GMP allocation made while it is not
// would end the process if it failed.
bool inRecoverableGmpCall() noexcept;

}  // namespace base::detail
