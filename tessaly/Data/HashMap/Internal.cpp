#include "Data/HashMap/Internal/Core.hpp"

#include "qxbase/Sanitizer.hpp"
#include "qxbase/ThreadEnd.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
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
// Node storage: blocks of fixed sizes (classes of 8 bytes up to poolLimit) cut from 64 KiB
// slabs. Every slab serves one class and belongs to one thread's heap; it keeps its own
// free list, which a fresh slab hands out in address order, so the nodes of a map built
// after others were dropped lie together instead of scattered over the freed ones. A
// thread allocates from the current slab of a class, then from its other slabs with free
// blocks, then from a slab of the shared reserve. A block freed by the slab's own thread
// goes back onto the slab's list; one freed by another thread is queued on the owning heap
// (under that heap's lock) and taken back when the owner next refills. A slab whose blocks
// are all free goes back to the reserve, which keeps the pages of a few wholly empty
// chunks and gives the pages of the others back to the system. Heaps outlive their threads: a
// thread that ends leaves its heap, slabs and all, to the next thread that starts allocating
// (also a heap it took in a thread-local destructor after leaving its first one).
// Builds with the address sanitizer take every block from operator new, so that every node stays
// checked.

namespace {

// The allocator's per-thread words (below) are read on every node allocation and release.
// They are in the general-dynamic model, so that the library can be opened at run time, and
// reached through TLS descriptors: with the library loaded at start, a descriptor gives the
// offset from the thread pointer, where the default dialect called into the dynamic loader
// in each function that reads one (docs/base.md, "Thread-local state").

// What sends this thread's allocations off the fast path: failureArmed while a test has
// asked for an allocation failure.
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

#if !defined(QX_ADDRESS_SANITIZER)

constexpr std::size_t classCount = unpooled;
constexpr std::size_t slabBytes = 64 * 1024;
// Slabs come from the system in chunks of 2 MiB, asked to be backed by huge pages: a
// fault per chunk instead of one per 4 KiB page (page faults are most of the cost of
// building a large map in fresh memory). A chunk's pages go back to the system whole.
constexpr std::size_t slabsPerChunk = 32;
constexpr std::size_t chunkBytes = slabBytes * slabsPerChunk;
constexpr std::uint32_t allSlabs = 0xffffffffu;
// Wholly empty chunks whose pages the reserve keeps, for the next map built (8 MiB).
constexpr std::size_t keptChunks = 4;

struct Block {
  Block* next;
};
struct Heap;

// The header at the start of a slab; its blocks follow.
struct alignas(64) Slab {
  Block* free;       // the owner's free list
  std::byte* fresh;  // the first block never handed out (blocks join the list in batches)
  Heap* owner;
  Slab* prev;  // the owner's list of other slabs of the class that have free blocks
  Slab* next;
  Block* remote;       // blocks freed by other threads (under owner->remoteLock)
  Slab* remoteNext;    // the owner's list of slabs with remote blocks (likewise)
  std::uint16_t used;  // blocks handed out and not yet back on the free list
  std::uint8_t cls;
  bool queued;          // on the owner's list of slabs with remote blocks (likewise)
  std::uint32_t chunk;  // the index of the slab's chunk in the reserve
};
static_assert(sizeof(Slab) == 64);

Slab* slabOf(const void* p) noexcept {
  return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(p) & ~(slabBytes - 1));
}

// The current slab of a class before the first one is taken: it has no free blocks, so
// the first allocation takes the slow path.
Slab noSlab{};

struct Heap {
  Slab* current[classCount];
  Slab* available[classCount] = {};  // other slabs with free blocks, doubly linked
  std::mutex remoteLock;
  Slab* remoteSlabs = nullptr;  // slabs with blocks freed by other threads
  std::atomic<bool> remotePending{false};
  Heap* nextIdle = nullptr;
  Heap() {
    for (auto& c : current) c = &noSlab;
  }
};

// The reserve of empty slabs and the heaps of ended threads, under one lock.
struct Chunk {
  std::byte* base;
  std::uint32_t empty;  // bit i: slab i is in the reserve
  bool paged;           // its pages are the process's (not given back, or taken again)
};
struct Reserve {
  std::mutex lock;
  std::vector<Chunk> chunks;
  std::size_t emptyPaged = 0;  // chunks wholly empty whose pages are kept
  Heap* idle = nullptr;        // heaps whose threads ended
};
Reserve& reserve() {
  static Reserve* r = new Reserve;  // outlives every thread
  return *r;
}

// Maps a new chunk, all of its slabs empty (called under the lock).
std::size_t growReserve(Reserve& r) {
  r.chunks.reserve(r.chunks.size() + 1);
  void* raw = ::mmap(nullptr, 2 * chunkBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + chunkBytes - 1) & ~(chunkBytes - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  if (const std::size_t tail = start + chunkBytes - aligned)
    ::munmap(reinterpret_cast<void*>(aligned + chunkBytes), tail);
  ::madvise(reinterpret_cast<void*>(aligned), chunkBytes, MADV_HUGEPAGE);
  r.chunks.push_back(Chunk{reinterpret_cast<std::byte*>(aligned), allSlabs, false});
  return r.chunks.size() - 1;
}

// An empty slab of class cls for heap h, its blocks linked in address order. It comes from
// the first chunk with paged memory and an empty slab, else from a chunk whose pages went
// back, else from a new chunk: the lowest chunks fill first and the others can empty.
Slab* takeSlab(Heap* h, unsigned cls) {
  Reserve& r = reserve();
  Slab* s;
  std::uint32_t c;
  {
    std::lock_guard<std::mutex> g(r.lock);
    std::size_t found = r.chunks.size();
    for (std::size_t i = 0; i < r.chunks.size(); ++i) {
      const Chunk& k = r.chunks[i];
      if (k.empty == 0) continue;
      if (k.paged) {
        found = i;
        break;
      }
      if (found == r.chunks.size()) found = i;
    }
    if (found == r.chunks.size()) found = growReserve(r);
    Chunk& k = r.chunks[found];
    if (k.empty == allSlabs && k.paged) --r.emptyPaged;
    k.paged = true;
    const int i = __builtin_ctz(k.empty);
    k.empty &= ~(std::uint32_t{1} << i);
    s = reinterpret_cast<Slab*>(k.base + static_cast<std::size_t>(i) * slabBytes);
    c = static_cast<std::uint32_t>(found);
  }
  *s = Slab{};
  s->fresh = reinterpret_cast<std::byte*>(s) + sizeof(Slab);
  s->cls = static_cast<std::uint8_t>(cls);
  s->owner = h;
  s->chunk = c;
  return s;
}

// Links the next batch of never used blocks of slab s into its (empty) free list, in
// address order; false when none are left. A slab's first batch is short: a slab taken for
// a few blocks (of a class that only a map's short-lived nodes use, taken again each time
// such a map is freed and another one built, as a union's result nodes are) links no more
// blocks than it hands out.
bool extendSlab(Slab* s) noexcept {
  constexpr std::size_t firstBatch = 8, batch = 64;
  const std::size_t size = blockBytes(s->cls);
  std::byte* const start = reinterpret_cast<std::byte*>(s) + sizeof(Slab);
  std::byte* const end = start + (slabBytes - sizeof(Slab)) / size * size;
  const std::size_t count = std::min(s->fresh == start ? firstBatch : batch,
                                     static_cast<std::size_t>(end - s->fresh) / size);
  if (count == 0) return false;
  Block* list = nullptr;
  for (std::size_t i = count; i-- > 0;) {
    auto* b = reinterpret_cast<Block*>(s->fresh + i * size);
    b->next = list;
    list = b;
  }
  s->fresh += count * size;
  s->free = list;
  return true;
}

// Gives an empty slab back to the reserve. When that empties its chunk and more than
// keptChunks empty ones keep their pages, the chunk's pages go back to the system.
void returnSlab(Slab* s) noexcept {
  Reserve& r = reserve();
  const std::uint32_t c = s->chunk;  // the header goes with the chunk's pages
  void* release = nullptr;
  {
    std::lock_guard<std::mutex> g(r.lock);
    Chunk& k = r.chunks[c];
    const auto offset = static_cast<std::size_t>(reinterpret_cast<std::byte*>(s) - k.base);
    k.empty |= std::uint32_t{1} << (offset / slabBytes);
    if (k.empty != allSlabs) return;
    if (r.emptyPaged < keptChunks) {
      ++r.emptyPaged;
      return;
    }
    k.empty = 0;  // none of its slabs is taken while its pages go
    release = k.base;
  }
  ::madvise(release, chunkBytes, MADV_DONTNEED);
  std::lock_guard<std::mutex> g(r.lock);
  Chunk& k = r.chunks[c];
  k.empty = allSlabs;
  k.paged = false;
}

void unlinkAvailable(Heap* h, Slab* s) noexcept {
  (s->prev ? s->prev->next : h->available[s->cls]) = s->next;
  if (s->next) s->next->prev = s->prev;
  s->prev = s->next = nullptr;
}

// After blocks came back to slab s of heap h: a slab that had none free (and is not the
// current one) joins the available ones; one that is all free goes back to the reserve.
[[gnu::noinline]] void settle(Heap* h, Slab* s, bool hadFree) noexcept {
  if (s == h->current[s->cls]) {
    // An empty current slab goes back too, lest it keep its chunk's pages; taking a slab
    // again costs only its first batch of blocks.
    if (s->used == 0) {
      h->current[s->cls] = &noSlab;
      returnSlab(s);
    }
    return;
  }
  if (!hadFree) {
    s->prev = nullptr;
    s->next = h->available[s->cls];
    if (s->next) s->next->prev = s;
    h->available[s->cls] = s;
  }
  if (s->used == 0) {
    unlinkAvailable(h, s);
    returnSlab(s);
  }
}

// Puts block b of slab s back on the slab's list (the caller owns the slab).
inline void freeOwn(Heap* h, Slab* s, Block* b) noexcept {
  Block* head = s->free;
  b->next = head;
  s->free = b;
  if (--s->used == 0 || !head) [[unlikely]]
    settle(h, s, head != nullptr);
}

// Takes back the blocks that other threads freed into h's slabs.
void collectRemote(Heap* h) noexcept {
  Block* blocks = nullptr;
  {
    std::lock_guard<std::mutex> g(h->remoteLock);
    for (Slab* s = h->remoteSlabs; s; s = s->remoteNext) {
      s->queued = false;
      Block* last = s->remote;
      while (last->next) last = last->next;
      last->next = blocks;
      blocks = std::exchange(s->remote, nullptr);
    }
    h->remoteSlabs = nullptr;
    h->remotePending.store(false, std::memory_order_relaxed);
  }
  while (blocks) {
    Block* b = blocks;
    blocks = b->next;
    freeOwn(h, slabOf(b), b);
  }
}

// This thread's heap: null until the thread first allocates a node, and while a test has
// armed an allocation failure (fastHeap); threadHeap keeps it in both cases.
thread_local Heap* fastHeap = nullptr;
thread_local Heap* threadHeap = nullptr;

// Hands this thread's heap h on to a later thread; the thread allocates no more from it.
void handOver(Heap* h) noexcept {
  collectRemote(h);
  fastHeap = threadHeap = nullptr;
  Reserve& r = reserve();
  std::lock_guard<std::mutex> g(r.lock);
  h->nextIdle = r.idle;
  r.idle = h;
}

// Hands the heap h on to a later thread when this one ends, through the library's key: after
// the thread's thread-local objects, however late its first allocation came. A heap taken
// after that (by a later key destructor) arms the key again and is handed on in a later round
// of the keys' destructors. On the main thread, which runs no key destructors, the heap is
// handed over from an exit handler (qxbase/ThreadEnd.hpp). Where no key can be had, the
// thread keeps its heap.
void leaseUntilThreadEnd(Heap* h) noexcept {
  static base::detail::ThreadEndKey key([](void* p) { handOver(static_cast<Heap*>(p)); });
  (void)key.arm(h);
}

// A heap for this thread: one an ended thread left, or a new one.
[[gnu::noinline]] Heap* adoptHeap() {
  Heap* h = nullptr;
  {
    Reserve& r = reserve();
    std::lock_guard<std::mutex> g(r.lock);
    if ((h = r.idle)) r.idle = h->nextIdle;
  }
  if (!h) h = new Heap;
  threadHeap = h;
  leaseUntilThreadEnd(h);
  return h;
}

[[gnu::noinline]] void* allocateSlow(unsigned cls) {
  if (poolFlags & failureArmed) countDownToFailure();
  Heap* h = threadHeap ? threadHeap : adoptHeap();
  if (!(poolFlags & failureArmed)) fastHeap = h;
  if (h->remotePending.load(std::memory_order_relaxed)) collectRemote(h);
  Slab* s = h->current[cls];
  if (!s->free && (s == &noSlab || !extendSlab(s))) {
    // The current slab is used up; it joins the available ones when blocks come back.
    if ((s = h->available[cls]))
      unlinkAvailable(h, s);
    else
      extendSlab(s = takeSlab(h, cls));  // a fresh slab has room for a block of every class
    h->current[cls] = s;
  }
  Block* b = s->free;
  s->free = b->next;
  ++s->used;
  return b;
}

// A block freed by a thread other than its slab's owner, queued on the owning heap.
[[gnu::noinline]] void freeRemote(Slab* s, Block* b) noexcept {
  Heap* h = s->owner;
  std::lock_guard<std::mutex> g(h->remoteLock);
  b->next = s->remote;
  s->remote = b;
  if (!s->queued) {
    s->queued = true;
    s->remoteNext = h->remoteSlabs;
    h->remoteSlabs = s;
    h->remotePending.store(true, std::memory_order_relaxed);
  }
}

#endif

}  // namespace

#if defined(QX_ADDRESS_SANITIZER)
void* poolAllocate(unsigned cls) {
  if (poolFlags & failureArmed) countDownToFailure();
  return ::operator new(blockBytes(cls));
}
void poolFree(void* p, unsigned) noexcept { ::operator delete(p); }
#else
void* poolAllocate(unsigned cls) {
  if (Heap* h = fastHeap) [[likely]] {
    Slab* s = h->current[cls];
    if (Block* b = s->free) [[likely]] {
      s->free = b->next;
      ++s->used;
      return b;
    }
  }
  return allocateSlow(cls);
}

void poolFree(void* p, unsigned) noexcept {
  auto* b = static_cast<Block*>(p);
  Slab* s = slabOf(p);
  Heap* h = threadHeap;
  if (s->owner != h) [[unlikely]]
    return freeRemote(s, b);  // another thread's slab, or no heap of this thread's
  freeOwn(h, s, b);
}
#endif

#if defined(QX_ADDRESS_SANITIZER)
std::size_t pooledBytes() noexcept { return 0; }
#else
std::size_t pooledBytes() noexcept {
  Reserve& r = reserve();
  std::lock_guard<std::mutex> g(r.lock);
  std::size_t paged = 0;
  for (const Chunk& k : r.chunks) paged += k.paged;
  return paged * chunkBytes;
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
#if !defined(QX_ADDRESS_SANITIZER)
  fastHeap = nullptr;
#endif
}
bool disarmNodeAllocationFailure() noexcept {
  const bool armed = (poolFlags & failureArmed) != 0;
  poolFlags &= static_cast<std::uint8_t>(~failureArmed);
  allocationsBeforeFailure = 0;
#if !defined(QX_ADDRESS_SANITIZER)
  fastHeap = threadHeap;
#endif
  return armed;
}

void nodeTooLong() {
  throw std::length_error("Data.HashMap.Internal: a node array longer than " +
                          std::to_string(maxNodeLength) + " entries");
}

}  // namespace Data::HashMap::Internal::detail
