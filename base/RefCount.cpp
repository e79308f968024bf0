#include "base/RefCount.hpp"

#include <vector>

namespace base::detail {

namespace {
struct Pending {
  bool active = false;
  std::vector<std::pair<void*, Destroyer>> queue;
};
thread_local Pending pending;
}  // namespace

void destroyIteratively(void* p, Destroyer fn) noexcept {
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
