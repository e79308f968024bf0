/*
 * Allocates zeroed, aligned memory and hands it to a reference-counted owner whose destructor
 * frees it.
 */
#include "qxbase/ForeignPtr.hpp"

#include <cstring>
#include <new>

namespace base::detail {

namespace {
class AllocatedOwner final : public MemoryOwner {
 public:
  AllocatedOwner(void* memory, std::size_t align) noexcept : memory_(memory), align_(align) {}
  // Must pass the alignment given to operator new, since aligned blocks need the matching delete.
  ~AllocatedOwner() override { ::operator delete(memory_, std::align_val_t(align_)); }

 private:
  void* memory_;
  std::size_t align_;
};
}  // namespace

Ref<MemoryOwner> allocateOwned(std::size_t n, std::size_t align, void** address) {
  if (n == 0) n = 1;
  void* memory = ::operator new(n, std::align_val_t(align));
  std::memset(memory, 0, n);
  try {
    // If creating the owner throws, *address stays unset and the handler frees the block.
    Ref<MemoryOwner> owner = Ref<MemoryOwner>::adopt(new AllocatedOwner(memory, align));
    *address = memory;
    return owner;
  } catch (...) {
    ::operator delete(memory, std::align_val_t(align));
    throw;
  }
}

}  // namespace base::detail
