#include "qxbase/GmpMemory.hpp"

#include <gmp.h>
#include <setjmp.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace base::detail {

namespace {

// The state of this thread's recoverable call: plain data, so that a thread needs neither an
// initialisation before its first call nor a destructor at its end.
struct Recovery {
  void** blocks;         // the blocks GMP allocated during the call and has not freed (malloc'd)
  std::size_t count;     // records in use
  std::size_t capacity;  // records allocated
  jmp_buf start;
};
constinit thread_local Recovery recovery{};
// The running recoverable call of this thread, or null; read on every GMP allocation.
constinit thread_local Recovery* running = nullptr;

// What GMP's own allocation functions do when the system has no memory left.
[[noreturn]] void unrecoverable() noexcept {
  std::fputs("base: GMP could not allocate memory outside a recoverable call\n", stderr);
  std::abort();
}

// Back to the start of the recoverable call, leaving GMP's frames behind.
[[noreturn]] void abandon(Recovery& r) noexcept { _longjmp(r.start, 1); }

// Room for one more record; failing to make it is a failed allocation like any other.
void reserveRecord(Recovery& r) noexcept {
  if (r.count < r.capacity) return;
  const std::size_t capacity = r.capacity == 0 ? 16 : 2 * r.capacity;
  void* grown = std::realloc(static_cast<void*>(r.blocks), capacity * sizeof(void*));
  if (!grown) abandon(r);
  r.blocks = static_cast<void**>(grown);
  r.capacity = capacity;
}

// The record of p, or count when p was not allocated during the call. GMP frees its scratch
// space last in, first out, so the search starts at the newest record.
std::size_t recordOf(const Recovery& r, void* p) noexcept {
  for (std::size_t i = r.count; i-- > 0;)
    if (r.blocks[i] == p) return i;
  return r.count;
}

void* allocate(std::size_t n) noexcept {
  Recovery* r = running;
  if (!r) {
    if (void* p = std::malloc(n)) return p;
    unrecoverable();
  }
  reserveRecord(*r);
  void* p = std::malloc(n);
  if (!p) abandon(*r);
  r->blocks[r->count++] = p;
  return p;
}

void* reallocate(void* p, std::size_t, std::size_t n) noexcept {
  Recovery* r = running;
  if (!r) {
    if (void* q = std::realloc(p, n)) return q;
    unrecoverable();
  }
  const std::size_t i = recordOf(*r, p);
  void* q = std::realloc(p, n);
  if (!q) abandon(*r);  // p is still allocated, and still recorded when it was
  // A block allocated before the call stays with its owner.
  if (i < r->count) r->blocks[i] = q;
  return q;
}

void release(void* p, std::size_t) noexcept {
  if (Recovery* r = running) {
    const std::size_t i = recordOf(*r, p);
    if (i < r->count) r->blocks[i] = r->blocks[--r->count];
  }
  std::free(p);
}

void dropRecords(Recovery& r) noexcept {
  std::free(static_cast<void*>(r.blocks));
  r.blocks = nullptr;
  r.count = 0;
  r.capacity = 0;
}

// GMP allocates through these from the moment the library is loaded. Blocks GMP allocated
// before (with its own functions) are malloc'd too, so either set frees the other's blocks.
const bool installed = [] {
  mp_set_memory_functions(allocate, reallocate, release);
  return true;
}();

}  // namespace

bool inRecoverableGmpCall() noexcept { return running != nullptr; }

bool runGmpRecoverably(void (*fn)(void*), void* context) noexcept {
  Recovery& r = recovery;
  r.count = 0;
  running = &r;
  if (_setjmp(r.start) != 0) {
    running = nullptr;
    for (std::size_t i = 0; i < r.count; ++i) std::free(r.blocks[i]);
    dropRecords(r);
    return false;
  }
  fn(context);
  running = nullptr;
  dropRecords(r);
  return true;
}

}  // namespace base::detail
