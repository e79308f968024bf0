#include "Tarnel.hpp"

#include <cstddef>
#include <new>

#include "qxbase/NoDestroy.hpp"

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
  bool endMade = false;  // the thread's SpareBlocksEnd exists
  bool ended = false;    // it was destroyed: blocks are no longer kept
};
constinit thread_local SpareBlocks spare;

void* nextBlock(void* block) noexcept { return *static_cast<void**>(block); }

// Frees the spare blocks when the thread's thread-local objects are destroyed. It is made when
// the thread first keeps a block, so it is destroyed after the thread-local objects made
// later and before those made earlier. Walks that run after it (in the destructors of
// thread-local objects made earlier, and on the main thread in static destructors) allocate
// and free their blocks one by one. Made on the main thread by a static destructor, after the
// thread's thread-local objects are gone, it is never destroyed: the blocks kept then stay
// reachable from `spare` until the process ends.
struct SpareBlocksEnd {
  ~SpareBlocksEnd() {
    SpareBlocks& s = spare;
    s.ended = true;
    while (void* b = s.first) {
      s.first = nextBlock(b);
      ::operator delete(b);
    }
    s.count = 0;
  }
};

[[gnu::noinline]] void makeSpareBlocksEnd() noexcept {
  thread_local SpareBlocksEnd end;  // its destructor runs with the thread's thread-locals
  spare.endMade = true;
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
  if (s.count < keptBlocks && !s.ended) {
    if (!s.endMade) [[unlikely]]
      makeSpareBlocksEnd();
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
