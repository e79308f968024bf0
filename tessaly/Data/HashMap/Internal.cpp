#include "Data/HashMap/Internal/Core.hpp"

#include <mimalloc.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

namespace Data::HashMap::Internal::detail {

namespace {
base::CallSite errorSite(int line, int startCol, int endCol) {
  return base::CallSite{
      "error", "tessaly", "Data.HashMap.Internal", "./Data/HashMap/Internal", line, startCol,
      line,    endCol};
}
}  // namespace

void keyNotFound(const std::source_location& caller) {
  base::raise("Data.HashMap.Internal.(!): key not found",
              std::vector<base::CallSite>{errorSite(774, 16, 21), base::CallSite::from(caller)});
}

void hitTestBottom() {
  base::raise("Data.HashMap.alterF internal error: hit test_bottom", errorSite(1349, 15, 20));
}

void hitBogus() {
  base::raise("Data.HashMap.alterF internal error: hit bogus#", errorSite(1354, 12, 17));
}

// ---------------------------------------------------------------------------------------
// Node storage: blocks of up to poolLimit bytes come from mimalloc's thread-local heaps.
// They keep the blocks of one size together in pages of their own, hand out a page's free
// blocks in address order (so a trie built after another was dropped is laid out as densely
// as one built in a fresh process), take blocks freed by other threads back to their
// owner's page, and give pages and segments that become empty back to the system. Builds
// with a sanitizer take every block from operator new, so that every node stays checked and
// every hand-over between threads is seen.

namespace {

// What sends an allocation off the fast path, one byte so that the fast path tests a single
// flag: failureArmed while a test has asked for an allocation failure.
constexpr std::uint8_t failureArmed = 2;
thread_local std::uint8_t poolFlags = 0;
// Node allocations that still succeed before the armed failure.
thread_local std::uint64_t allocationsBeforeFailure = 0;

// Counts down an armed failure; throws std::bad_alloc (and disarms) when it runs out.
[[gnu::noinline]] void countDownToFailure() {
  if (allocationsBeforeFailure > 0) {
    --allocationsBeforeFailure;
    return;
  }
  poolFlags &= static_cast<std::uint8_t>(~failureArmed);
  throw std::bad_alloc();
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
void* poolAllocate(unsigned cls) {
  if (poolFlags & failureArmed) countDownToFailure();
  return ::operator new(blockBytes(cls));
}
void poolFree(void* p, unsigned) noexcept { ::operator delete(p); }
void releaseEnded() noexcept {}
std::size_t usableBytes(const void*, unsigned cls) noexcept { return blockBytes(cls); }
#else
namespace {
[[gnu::noinline, noreturn]] void outOfMemory() { throw std::bad_alloc(); }
// The allocation path off the fast one: an armed failure.
[[gnu::noinline]] void* poolAllocateSlow(unsigned cls) {
  if (poolFlags & failureArmed) countDownToFailure();
  void* p = mi_malloc_small(blockBytes(cls));
  if (!p) outOfMemory();
  return p;
}
}  // namespace

static_assert(poolLimit <= MI_SMALL_SIZE_MAX);

void* poolAllocate(unsigned cls) {
  if (poolFlags) [[unlikely]]
    return poolAllocateSlow(cls);
  void* p = mi_malloc_small(blockBytes(cls));
  if (!p) [[unlikely]]
    outOfMemory();
  return p;
}

// Freed pages go back to the system when mimalloc's collection runs. A trie freed in one
// release frees its blocks in trie order, scattered over the pages, so pages fall empty
// only towards its end: the collection runs when a release ends, once the thread has freed
// returnBytes of node storage since the last one. A large map dropped gives its memory
// back, and the cost is spread thin over the frees.
constexpr std::size_t returnBytes = std::size_t{16} << 20;
thread_local std::size_t freedSinceCollect = 0;

void poolFree(void* p, unsigned cls) noexcept {
  mi_free(p);
  freedSinceCollect += blockBytes(cls);
}

std::size_t usableBytes(const void* p, unsigned) noexcept { return mi_usable_size(p); }

void releaseEnded() noexcept {
  if (freedSinceCollect >= returnBytes) [[unlikely]] {
    freedSinceCollect = 0;
    mi_collect(true);
  }
}
#endif

void* allocateUnpooled(std::size_t bytes, std::size_t align) {
  if (poolFlags & failureArmed) countDownToFailure();
  if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
    return ::operator new(bytes, std::align_val_t(align));
  return ::operator new(bytes);
}

void failNodeAllocationAfter(std::uint64_t n) noexcept {
  allocationsBeforeFailure = n;
  poolFlags |= failureArmed;
}
bool disarmNodeAllocationFailure() noexcept {
  const bool armed = (poolFlags & failureArmed) != 0;
  poolFlags &= static_cast<std::uint8_t>(~failureArmed);
  allocationsBeforeFailure = 0;
  return armed;
}

void nodeTooLong() {
  throw std::length_error("Data.HashMap.Internal: a node array longer than 16777215 entries");
}

}  // namespace Data::HashMap::Internal::detail
