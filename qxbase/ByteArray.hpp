// Byte arrays on their way to becoming values. MutableByteArray is allocated once, filled by
// the operation that made it, shrunk in place to the bytes it actually wrote, and frozen into
// the immutable reference-counted block of a ShortByteString without a copy. StaticByteArray
// is such a block in static storage, laid down at compile time (literals): values share it
// like any other block, and it is never freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "qxbase/ByteString.hpp"
#include "qxbase/RefCount.hpp"

namespace base {

// A byte array that only its owner can see. Move-only; once frozen (or moved from) it is
// empty. Its bytes start out unset.
class MutableByteArray {
 public:
  MutableByteArray() noexcept = default;
  // n bytes; std::length_error when n cannot be held, std::bad_alloc when memory runs out.
  explicit MutableByteArray(std::size_t n);

  MutableByteArray(MutableByteArray&& o) noexcept : buf_(std::move(o.buf_)) {}
  MutableByteArray& operator=(MutableByteArray&& o) noexcept {
    buf_ = std::move(o.buf_);
    return *this;
  }
  MutableByteArray(const MutableByteArray&) = delete;
  MutableByteArray& operator=(const MutableByteArray&) = delete;

  std::uint8_t* data() noexcept { return buf_ ? buf_->bytes() : nullptr; }
  const std::uint8_t* data() const noexcept { return buf_ ? buf_->bytes() : nullptr; }
  std::size_t size() const noexcept { return buf_ ? buf_->size : 0; }
  std::span<std::uint8_t> span() noexcept { return {data(), size()}; }

  // Keeps the first n bytes and gives the rest of the allocation back (in place where the
  // allocator can). A broken contract "MutableByteArray.shrink: new size exceeds the size"
  // when n > size(). The bytes kept are unchanged; data() may move.
  void shrink(std::size_t n);

  // The bytes as an immutable value, sharing the block (no copy). Size 0 gives the empty
  // ShortByteString. This array is empty afterwards.
  ShortByteString freeze() && noexcept;

 private:
  Ref<detail::ByteBuffer> buf_;
};

// An immutable block of N > 0 bytes in static storage, for constinit variables. The block
// holds a reference to itself that is never given up, so sharing it never frees it.
template <std::size_t N>
struct StaticByteArray {
  static_assert(N > 0, "the empty value needs no block");

  detail::ByteBuffer header;
  std::uint8_t bytes[N];

  template <class Byte>
  constexpr explicit StaticByteArray(const Byte* src) noexcept : header(N), bytes{} {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<std::uint8_t>(src[i]);
  }

  // A value sharing the block.
  ShortByteString share() noexcept {
    // The bytes must sit right behind the header, where ByteBuffer::bytes() looks.
    static_assert(sizeof(detail::ByteBuffer) % alignof(detail::ByteBuffer) == 0);
    return ShortByteString(Ref<detail::ByteBuffer>::share(&header));
  }
};

}  // namespace base
