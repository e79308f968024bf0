#include "qxbase/RefCount.hpp"

#include <cstddef>
#include <new>
#include <utility>

namespace base::detail {

constinit thread_local ReleaseQueue releaseQueue{};

using Item = ReleaseQueue::Item;

// A segment of the queue taken from the heap, pushed when the segment below it was full (so
// that segment is full again when this one is left). Its entries follow it in one allocation
// of just under a kibibyte: the C library's allocator keeps blocks of that size in its
// per-thread cache, and serves them without first merging the many small nodes that the
// release is freeing meanwhile (a larger request would make it do that at every block).
struct ReleaseBlock {
  Item* belowItems;
  std::size_t belowRoom;
  ReleaseBlock* below;  // the heap block under it, if the segment under it is one
  static constexpr std::size_t entries = 62;
  Item items[entries];
};
static_assert(sizeof(ReleaseBlock) <= 1016);

namespace {
constexpr std::size_t capacity = ReleaseQueue::capacity;

// Frees the queued nodes down to the segment that was on top when it began (`base`), newest
// first. Freeing a node may queue the nodes it held; the same loop frees them next. Each
// destructor runs to its end before the next begins. An emptied heap block is kept as the
// spare (a release that keeps about a block's worth of nodes pending would otherwise take and
// give back one at every crossing); a second emptied block goes back to the heap.
void drain(ReleaseQueue& q, const ReleaseBlock* base) noexcept {
  for (;;) {
    std::size_t n = q.size;
    if (n == 0) {
      ReleaseBlock* const b = q.top;
      if (b == base) return;
      q.items = b->belowItems;
      q.size = n = q.room = b->belowRoom;
      q.top = b->below;
      if (q.spare)
        ::operator delete(b);
      else
        q.spare = b;
    }
    q.size = --n;
    const Item it = q.items[n];
    it.fn(it.node);
  }
}

// A node released while the queue is full and no block could be had for it: it is freed here,
// where its last reference was dropped, with a buffer on this frame as its queue, as a release
// at the top of a thread frees in the reserve. What is queued already stays for the loop that
// queued it: none of it was dropped by the code that runs now, so none of its destructors runs
// inside that code's body. Only here does the stack grow with what a release keeps pending, by
// one frame each time memory runs out again while the buffer above is full.
[[gnu::noinline]] void releaseInOwnBuffer(ReleaseQueue& q, void* p, Destroyer fn) noexcept {
  Item own[capacity];
  Item* const items = q.items;
  const std::size_t room = q.room;
  ReleaseBlock* const top = q.top;
  q.items = own;
  q.room = capacity;
  q.top = nullptr;
  q.size = 0;
  fn(p);
  drain(q, nullptr);
  q.items = items;
  q.size = q.room = room;
  q.top = top;
}

// Queues a node on the full top segment: in a heap block pushed on it (the spare one, or a new
// one), or, where there is no memory for one, not at all (releaseInOwnBuffer).
[[gnu::noinline]] void queueOnFull(ReleaseQueue& q, void* p, Destroyer fn) noexcept {
  ReleaseBlock* b = std::exchange(q.spare, nullptr);
  if (!b) b = static_cast<ReleaseBlock*>(::operator new(sizeof(ReleaseBlock), std::nothrow));
  if (!b) return releaseInOwnBuffer(q, p, fn);
  b->belowItems = q.items;
  b->belowRoom = q.room;
  b->below = q.top;
  q.items = b->items;
  q.room = ReleaseBlock::entries;
  q.top = b;
  q.items[0] = {p, fn};
  q.size = 1;
}

// A release at the top of the thread: fn(p), then everything it queues.
[[gnu::noinline]] void releaseAtTop(ReleaseQueue& q, void* p, Destroyer fn) noexcept {
  q.running = true;
  q.items = q.reserve;
  q.room = capacity;
  q.size = 0;
  fn(p);
  drain(q, nullptr);
  q.running = false;
  if (q.spare) ::operator delete(std::exchange(q.spare, nullptr));
}
}  // namespace

void destroyIteratively(void* p, Destroyer fn) noexcept {
  ReleaseQueue& q = releaseQueue;
  if (!q.running) return releaseAtTop(q, p, fn);
  const std::size_t n = q.size;
  if (n == q.room) [[unlikely]]
    return queueOnFull(q, p, fn);
  q.items[n] = {p, fn};
  q.size = n + 1;
}

}  // namespace base::detail
