#include "qxbase/RefCount.hpp"

#include <cstddef>
#include <new>

namespace base::detail {

constinit thread_local ReleaseQueue releaseQueue{};

using Item = ReleaseQueue::Item;

// A segment of the queue taken from the heap, pushed when the segment below it was full (so
// that segment is full again when this one is left). Its entries follow it in one allocation.
struct ReleaseBlock {
  static constexpr std::size_t entries = 1024;  // 16 KiB of entries
  Item* belowItems;
  std::size_t belowRoom;
  ReleaseBlock* below;  // the heap block under it, if the segment under it is one
  Item items[entries];
};

namespace {
constexpr std::size_t capacity = ReleaseQueue::capacity;

Item* itemsOf(ReleaseQueue& q) noexcept { return q.items ? q.items : q.reserve; }
std::size_t roomOf(const ReleaseQueue& q) noexcept { return q.items ? q.room : capacity; }

// Pushes a heap block on the full top segment: the spare one, or a new one. False when there
// is no memory for one.
bool pushBlock(ReleaseQueue& q) noexcept {
  ReleaseBlock* b = q.spare;
  if (b) {
    q.spare = nullptr;
  } else {
    b = static_cast<ReleaseBlock*>(::operator new(sizeof(ReleaseBlock), std::nothrow));
    if (!b) return false;
  }
  b->belowItems = q.items;
  b->belowRoom = q.room;
  b->below = q.top;
  q.items = b->items;
  q.room = ReleaseBlock::entries;
  q.top = b;
  q.size = 0;
  return true;
}

// Leaves the emptied heap block on top for the full segment under it. The block is kept as
// the spare (a release that keeps about a block's worth of nodes pending would otherwise take
// and give back one at every crossing); a second emptied block goes back to the heap.
void popBlock(ReleaseQueue& q) noexcept {
  ReleaseBlock* b = q.top;
  q.items = b->belowItems;
  q.room = b->belowRoom;
  q.top = b->below;
  q.size = roomOf(q);
  if (q.spare)
    ::operator delete(b);
  else
    q.spare = b;
}

// Frees the queued nodes down to the segment that was on top when it began (`base`), newest
// first. Freeing a node may queue the nodes it held; the same loop frees them next. Each
// destructor runs to its end before the next begins.
void drain(ReleaseQueue& q, const ReleaseBlock* base) noexcept {
  for (;;) {
    if (q.size == 0) {
      if (q.top == base) return;
      popBlock(q);
    }
    const Item it = itemsOf(q)[--q.size];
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
  q.room = room;
  q.top = top;
  q.size = roomOf(q);
}
}  // namespace

void destroyIteratively(void* p, Destroyer fn) noexcept {
  ReleaseQueue& q = releaseQueue;
  if (!q.running) {
    q.running = true;
    fn(p);
    drain(q, nullptr);
    q.running = false;
    if (q.spare) ::operator delete(std::exchange(q.spare, nullptr));
    return;
  }
  if (q.size == roomOf(q)) [[unlikely]] {
    if (!pushBlock(q)) return releaseInOwnBuffer(q, p, fn);
  }
  itemsOf(q)[q.size++] = {p, fn};
}

}  // namespace base::detail
