#include "qxbase/RefCount.hpp"

#include <cstddef>

namespace base::detail {

namespace {
// The nodes whose release was asked for while another release was running on this thread,
// kept in a fixed reserve inside the thread's own storage: releasing never allocates, so it
// cannot fail. Trivially destructible, so it stays usable while the thread's other
// thread-local objects (and, in the main thread, static objects) are being destroyed.
struct Pending {
  static constexpr std::size_t capacity = 256;
  bool active = false;
  std::size_t size = 0;
  struct Item {
    void* node;
    Destroyer fn;
  };
  Item items[capacity];
};
thread_local Pending pending;

// Frees queued nodes, newest first, until at most `keep` remain. Freeing a node may queue
// the nodes it held; they are freed by the same loop.
void drain(Pending& q, std::size_t keep) noexcept {
  while (q.size > keep) {
    const Pending::Item it = q.items[--q.size];
    it.fn(it.node);
  }
}
}  // namespace

void destroyIteratively(void* p, Destroyer fn) noexcept {
  Pending& q = pending;
  if (!q.active) {
    q.active = true;
    fn(p);
    drain(q, 0);
    q.active = false;
    return;
  }
  // A node that releases more dying nodes than the reserve holds (a wide node) makes room
  // by freeing the newest half of the queue here. The older half (among it the rest of a
  // long chain) stays queued for the outer loop, so the stack deepens only where wide nodes
  // nest inside wide nodes, never once per element of a chain.
  if (q.size == Pending::capacity) drain(q, Pending::capacity / 2);
  q.items[q.size++] = {p, fn};
}

}  // namespace base::detail
