#include "qxbase/ByteArray.hpp"

#include "qxbase/Error.hpp"

namespace base {

MutableByteArray::MutableByteArray(std::size_t n) : buf_(detail::ByteBuffer::allocate(n)) {}

void MutableByteArray::shrink(std::size_t n) {
  if (n > size()) raise("MutableByteArray.shrink: new size exceeds the size");
  if (!buf_ || n == buf_->size) return;
  // The block is private to this array, so it may move: take it out of the Ref and put the
  // (possibly moved) block back.
  buf_ = Ref<detail::ByteBuffer>::adopt(detail::ByteBuffer::shrink(buf_.leak(), n));
}

ShortByteString MutableByteArray::freeze() && noexcept { return ShortByteString(std::move(buf_)); }

}  // namespace base
