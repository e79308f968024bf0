// Non-generic pieces of base::Vector: failure sites, the record of the places being
// computed on each thread, and the size check of an array allocation.
#include "qxbase/Vector.hpp"

#include <stdexcept>
#include <string>
#include <thread>

#include <unistd.h>

#include "qxbase/Error.hpp"

namespace base::detail {

void vectorIndexError(const char* operation) {
  raise(std::string(operation) + ": index out of range");
}

void vectorUnwritten(const char* text) { raise(text); }

void vectorSelfDependent() { raise("Vector: an element depends on itself"); }

[[gnu::tls_model("initial-exec")]] constinit thread_local const VectorPlaceFrame* vectorTopPlace =
    nullptr;

void vectorWaitTurn() noexcept { std::this_thread::yield(); }

bool vectorOnFirstThread() noexcept { return gettid() == getpid(); }

std::size_t vectorBytes(std::size_t header, std::size_t n, std::size_t place) {
  // Refuse sizes whose bytes would overflow or that no allocator can serve.
  if (n > ((std::size_t(1) << 60) - header) / place) vectorTooLarge();
  return header + n * place;
}

void vectorTooLarge() { throw std::length_error("vector too large"); }

}  // namespace base::detail
