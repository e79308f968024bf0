#include "Data/HashMap/Internal/Core.hpp"

#include <cstddef>
#include <mutex>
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
// Node storage: free lists of fixed-size blocks, one set per thread, in classes of 8 bytes
// up to poolLimit. A thread takes blocks from its own lists, refilled from the shared lists
// (the leftovers of threads that ended) or from a fresh 64 KiB slab; a freed block goes to
// the freeing thread's list. A thread's list that grows past spillBlocks is handed whole to
// the shared lists, so a thread that frees what others allocate (a consumer of maps built
// elsewhere) does not hoard blocks while the allocating threads cut fresh slabs. Blocks are
// reused, never returned to the system. Builds with
// the address sanitizer take every block from operator new, so that every node stays
// checked.

namespace {

constexpr std::size_t classCount = unpooled;

// What sends this thread's allocations off the fast path, one byte so that the fast path
// tests a single flag: listsGone once the thread's lists are gone (at thread exit; later
// blocks come from operator new and freed ones go to the shared lists), failureArmed while
// a test has asked for an allocation failure.
constexpr std::uint8_t listsGone = 1;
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
constexpr std::size_t slabBytes = 64 * 1024;
constexpr std::uint32_t spillBlocks = 8192;

struct Block {
  Block* next;
};

// The leftovers of ended threads: for each class, whole lists as the threads left them.
struct SharedLists {
  std::mutex lock;
  std::vector<Block*> lists[classCount];
};
SharedLists& shared() {
  static SharedLists* s = new SharedLists;  // outlives every thread's lists
  return *s;
}

struct ThreadLists {
  Block* lists[classCount] = {};
  std::uint32_t counts[classCount] = {};  // blocks freed onto a list since it was last empty
  ~ThreadLists();
};
thread_local ThreadLists threadLists;

ThreadLists::~ThreadLists() {
  poolFlags |= listsGone;
  SharedLists& s = shared();
  std::lock_guard<std::mutex> g(s.lock);
  for (std::size_t cls = 0; cls < classCount; ++cls)
    if (lists[cls]) s.lists[cls].push_back(lists[cls]);
}

// A block of class cls from a list that an ended thread left, or from a fresh slab; the
// rest of that list becomes this thread's list.
[[gnu::noinline, maybe_unused]] void* refill(unsigned cls) {
  Block* b = nullptr;
  {
    SharedLists& s = shared();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.lists[cls].empty()) {
      b = s.lists[cls].back();
      s.lists[cls].pop_back();
    }
  }
  if (!b) {
    const std::size_t size = blockBytes(cls);
    auto* slab = static_cast<std::byte*>(::operator new(slabBytes));
    for (std::size_t i = slabBytes / size; i-- > 0;) {
      auto* x = reinterpret_cast<Block*>(slab + i * size);
      x->next = b;
      b = x;
    }
  }
  threadLists.lists[cls] = b->next;
  threadLists.counts[cls] = 0;
  return b;
}

// Hands this thread's list of class cls to the shared lists.
[[gnu::noinline, maybe_unused]] void spill(unsigned cls) noexcept {
  Block* list = std::exchange(threadLists.lists[cls], nullptr);
  threadLists.counts[cls] = 0;
  SharedLists& s = shared();
  std::lock_guard<std::mutex> g(s.lock);
  s.lists[cls].push_back(list);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
void* poolAllocate(unsigned cls) {
  if (poolFlags & failureArmed) countDownToFailure();
  return ::operator new(blockBytes(cls));
}
void poolFree(void* p, unsigned) noexcept { ::operator delete(p); }
#else
namespace {
// A block from this thread's list of class cls, refilled when empty.
[[gnu::always_inline]] inline void* takeBlock(unsigned cls) {
  Block*& head = threadLists.lists[cls];
  if (Block* b = head) {
    head = b->next;
    std::uint32_t& n = threadLists.counts[cls];
    n -= (n != 0);
    __builtin_prefetch(head);  // the next block of this class, often cold once recycled
    return b;
  }
  return refill(cls);
}

// The allocation path off the fast one: an armed failure, or a thread whose lists are gone.
[[gnu::noinline]] void* poolAllocateSlow(unsigned cls) {
  if (poolFlags & failureArmed) countDownToFailure();
  if (poolFlags & listsGone) return ::operator new(blockBytes(cls));  // a block like any other
  return takeBlock(cls);
}
}  // namespace

void* poolAllocate(unsigned cls) {
  if (poolFlags) [[unlikely]]
    return poolAllocateSlow(cls);
  return takeBlock(cls);
}

void poolFree(void* p, unsigned cls) noexcept {
  auto* b = static_cast<Block*>(p);
  if (poolFlags & listsGone) {
    b->next = nullptr;
    SharedLists& s = shared();
    std::lock_guard<std::mutex> g(s.lock);
    s.lists[cls].push_back(b);
    return;
  }
  Block*& head = threadLists.lists[cls];
  b->next = head;
  head = b;
  if (++threadLists.counts[cls] >= spillBlocks) spill(cls);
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
