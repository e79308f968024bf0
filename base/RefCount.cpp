#include "base/RefCount.hpp"

#include <vector>

namespace base::detail {

namespace {
struct Pending {
  bool active = false;
  std::vector<std::pair<void*, Destroyer>> queue;
  ~Pending();
};
// Set when this thread's queue has been destroyed: at thread exit, and in the main thread
// before the destructors of static objects run (a static parser or constant releasing its
// nodes then). Being trivially destructible, the flag stays readable after the queue is gone;
// from then on a node is freed at once.
thread_local bool pendingGone = false;
Pending::~Pending() { pendingGone = true; }
thread_local Pending pending;
}  // namespace

void destroyIteratively(void* p, Destroyer fn) noexcept {
  if (pendingGone) {
    fn(p);
    return;
  }
  Pending& q = pending;
  if (q.active) {
    q.queue.emplace_back(p, fn);
    return;
  }
  q.active = true;
  fn(p);
  while (!q.queue.empty()) {
    auto [np, nfn] = q.queue.back();
    q.queue.pop_back();
    nfn(np);
  }
  q.active = false;
}

}  // namespace base::detail
