#include "Tarnel.hpp"

#include <cstddef>
#include <new>

#include "qxbase/NoDestroy.hpp"
#include "qxbase/ThreadEnd.hpp"

namespace Tarnel::detail {

int& readDepth() noexcept {
  thread_local int depth = 0;
  return depth;
}

int& walkNesting() noexcept {
  thread_local int depth = 0;
  return depth;
}

namespace {
constexpr std::size_t keptBlocks = (std::size_t{4} << 20) / walkBlockBytes;

// The thread's spare walk blocks (at most keptBlocks), linked through their first words.
// Plain data, so that it stays usable while the thread's thread-local objects (and, on the
// main thread, static objects) are destroyed.
struct SpareBlocks {
  void* first = nullptr;
  std::size_t count = 0;
  bool armed = false;  // the key frees the blocks at the thread's end
  bool ended = false;  // it did: blocks are no longer kept
};
constinit thread_local SpareBlocks spare;

void* nextBlock(void* block) noexcept { return *static_cast<void**>(block); }

// Frees the spare blocks at the thread's end, from the library's key: after the thread's
// thread-local objects, however late its first walk came (in a thread-local destructor, or in
// another key's destructor). Walks that run after it allocate and free their blocks one by
// one. On the main thread, which runs no key destructors, the same end runs from an exit
// handler (qxbase/ThreadEnd.hpp).
void endSpareBlocks(void*) noexcept {
  SpareBlocks& s = spare;
  s.ended = true;
  while (void* b = s.first) {
    s.first = nextBlock(b);
    ::operator delete(b);
  }
  s.count = 0;
}

// Arms the key when the thread first keeps a block; false when no key can be had (the thread
// then keeps no block).
[[gnu::noinline]] bool armSpareBlocksEnd() noexcept {
  static base::detail::ThreadEndKey key(&endSpareBlocks);
  SpareBlocks& s = spare;
  s.armed = key.arm(&s);
  return s.armed;
}
}  // namespace

void* takeWalkBlock() {
  SpareBlocks& s = spare;
  void* b = s.first;
  if (!b) return ::operator new(walkBlockBytes);
  s.first = nextBlock(b);
  --s.count;
  return b;
}

void giveWalkBlock(void* block) noexcept {
  SpareBlocks& s = spare;
  if (s.count < keptBlocks && !s.ended && (s.armed || armSpareBlocksEnd())) {
    *static_cast<void**>(block) = s.first;
    s.first = block;
    ++s.count;
    return;
  }
  ::operator delete(block);
}

const base::DataType& fixDataType() {
  static const base::NoDestroy<base::DataType> dt(
      base::DataType::algebraic("Tarnel.Fix", {base::ConstrSpec{"Fix", {"unFix"}}}));
  return *dt;
}

base::TypeRep fixTypeRep(base::TypeRep layerKind) {
  return base::TypeRep(base::TyCon{"tarnel", "Tarnel", "Fix"}, {std::move(layerKind)});
}

}  // namespace Tarnel::detail

namespace Tarnel::detail {

void eagerMappingNeeded() {
  base::raise(
      "Tarnel: a strict fold needs a layer mapping that calls its function at once for every "
      "element");
}

}  // namespace Tarnel::detail
