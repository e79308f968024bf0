#include "qxbase/RefCount.hpp"

#include <cstddef>

namespace base::detail {

constinit thread_local ReleaseQueue releaseQueue{};

namespace {
using Item = ReleaseQueue::Item;
constexpr std::size_t capacity = ReleaseQueue::capacity;

Item* itemsOf(ReleaseQueue& q) noexcept { return q.items ? q.items : q.reserve; }

// Frees the queued nodes, newest first. Freeing a node may queue the nodes it held; the same
// loop frees them next. Each destructor runs to its end before the next begins.
void drain(ReleaseQueue& q) noexcept {
  while (q.size > 0) {
    const Item it = itemsOf(q)[--q.size];
    it.fn(it.node);
  }
}

// A node released while the queue is full (a wide node is being freed, or a destructor or a
// computation inside one drops many values): it is freed here, where its last reference was
// dropped, with a buffer on this frame as its queue, as a release at the top of a thread frees
// in the reserve. What is queued already stays for the loop that queued it: none of it was
// dropped by the code that runs now, so none of its destructors runs inside that code's body
// (a caller's lock held there, a transaction, a deferred value or a vector place being
// computed). A chain below the node finds a whole buffer of room, so the stack deepens by
// one frame only where the buffer fills up again: where wide nodes nest inside wide nodes.
[[gnu::noinline]] void releaseInOwnBuffer(ReleaseQueue& q, void* p, Destroyer fn) noexcept {
  Item own[capacity];
  Item* const items = q.items;
  q.items = own;
  q.size = 0;
  fn(p);
  drain(q);
  q.items = items;
  q.size = capacity;
}
}  // namespace

void destroyIteratively(void* p, Destroyer fn) noexcept {
  ReleaseQueue& q = releaseQueue;
  if (!q.running) {
    q.running = true;
    fn(p);
    drain(q);
    q.running = false;
    return;
  }
  if (q.size == capacity) [[unlikely]]
    return releaseInOwnBuffer(q, p, fn);
  itemsOf(q)[q.size++] = {p, fn};
}

}  // namespace base::detail
