#include "qxbase/RefCount.hpp"

#include <cstddef>

namespace base::detail {

constinit thread_local ReleaseQueue releaseQueue{};

namespace {
using Item = ReleaseQueue::Item;
constexpr std::size_t capacity = ReleaseQueue::capacity;
// The least room a level releases in: a level opened with less (above the entries of a wide
// node that an enclosing level is freeing) releases in a buffer of its own.
constexpr std::size_t leastRoom = capacity / 2;

Item* itemsOf(ReleaseQueue& q) noexcept { return q.items ? q.items : q.reserve; }

// Frees queued nodes of the current level, newest first, until at most `keep` remain. Freeing
// a node may queue the nodes it held; they are freed by the same loop.
void drain(ReleaseQueue& q, std::size_t keep) noexcept {
  while (q.size > keep) {
    const Item it = itemsOf(q)[--q.size];
    it.fn(it.node);
  }
}

// The outermost release of a level whose room in the thread's reserve is short: it runs in a
// buffer on this frame, as a release at the top of a thread runs in the reserve, and the
// level's later releases come back here while the room stays short.
[[gnu::noinline]] void releaseInOwnBuffer(ReleaseQueue& q, void* p, Destroyer fn) noexcept {
  Item own[capacity];
  Item* const items = q.items;
  const std::size_t base = q.base;
  const std::size_t size = q.size;
  q.items = own;
  q.base = 0;
  q.size = 0;
  q.running = true;
  fn(p);
  drain(q, 0);
  q.running = false;
  q.items = items;
  q.base = base;
  q.size = size;
}
}  // namespace

void destroyIteratively(void* p, Destroyer fn) noexcept {
  ReleaseQueue& q = releaseQueue;
  if (!q.running) {
    if (capacity - q.base < leastRoom) return releaseInOwnBuffer(q, p, fn);
    q.running = true;
    fn(p);
    drain(q, q.base);
    q.running = false;
    return;
  }
  // A node that releases more dying nodes than the level holds (a wide node) makes room by
  // freeing the newest half of the level's entries here. The older half (among it the rest
  // of a long chain) stays queued for the outer loop, so the stack deepens only where wide
  // nodes nest inside wide nodes, never once per element of a chain. Entries of enclosing
  // levels are never freed here: they were released outside the computation that runs now.
  if (q.size == capacity) drain(q, q.base + (capacity - q.base) / 2);
  itemsOf(q)[q.size++] = {p, fn};
}

// Entered while a release runs at the current level: the entries queued so far stay for it,
// and the computation's own releases start afresh above them.
std::size_t openReleaseLevel() noexcept {
  ReleaseQueue& q = releaseQueue;
  const std::size_t saved = q.base;
  q.base = q.size;
  q.running = false;
  return saved;
}

// Left with every release of the level done (each ran to its end before the computation went
// on), so the queue holds just the enclosing levels' entries again.
void closeReleaseLevel(std::size_t saved) noexcept {
  ReleaseQueue& q = releaseQueue;
  q.base = saved;
  q.running = true;
}

}  // namespace base::detail
