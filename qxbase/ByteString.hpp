// Byte strings: ByteString (an immutable shared buffer viewed through an offset and a length;
// slicing shares the buffer), LazyByteString (a sequence of non-empty ByteString chunks that
// compares, orders and hashes as its bytes, whatever the chunking), and ShortByteString (a
// small byte array of its own, its size the buffer's size). All three are immutable values;
// copying one is a pointer copy. Conversions share the buffer wherever no copy is needed.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Interop.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"

namespace base {

class MutableByteArray;
template <std::size_t N>
struct StaticByteArray;

namespace detail {

// A reference-counted block of bytes stored right behind the header. Its bytes are written
// only while it is being filled (by the operation that allocated it, or by a builder beyond
// every byte it has handed out); bytes any value refers to never change.
struct ByteBuffer : RefCounted {
  std::size_t size;

  std::uint8_t* bytes() noexcept { return reinterpret_cast<std::uint8_t*>(this + 1); }
  const std::uint8_t* bytes() const noexcept {
    return reinterpret_cast<const std::uint8_t*>(this + 1);
  }

  // A fresh, unfilled buffer of n bytes; std::length_error when n cannot be held.
  static Ref<ByteBuffer> allocate(std::size_t n);
  static void destroy(ByteBuffer* p) noexcept;

 private:
  friend class base::MutableByteArray;
  template <std::size_t N>
  friend struct base::StaticByteArray;

  constexpr explicit ByteBuffer(std::size_t n) noexcept : size(n) {}
  // Keeps the first n bytes (n <= size) of a block that nothing else refers to yet and gives
  // the rest back to the allocator, in place where it can; returns where the block is now.
  static ByteBuffer* shrink(ByteBuffer* p, std::size_t n) noexcept;
};

// Three-way comparison of two byte ranges as unsigned bytes, shorter prefix first.
std::strong_ordering compareBytes(const std::uint8_t* a, std::size_t na, const std::uint8_t* b,
                                  std::size_t nb) noexcept;

}  // namespace detail

class ShortByteString;

class ByteString {
 public:
  using const_iterator = const std::uint8_t*;

  ByteString() noexcept = default;
  // Copies the bytes.
  ByteString(const void* data, std::size_t n);
  explicit ByteString(std::string_view bytes) : ByteString(bytes.data(), bytes.size()) {}
  explicit ByteString(std::span<const std::uint8_t> bytes)
      : ByteString(bytes.data(), bytes.size()) {}
  ByteString(std::initializer_list<std::uint8_t> bytes) : ByteString(bytes.begin(), bytes.size()) {}
  // n copies of the byte b.
  static ByteString replicate(std::size_t n, std::uint8_t b);
  // Views bytes [offset, offset + n) of a buffer that the caller has finished writing.
  ByteString(Ref<detail::ByteBuffer> buf, std::size_t offset, std::size_t n) noexcept
      : buf_(n ? std::move(buf) : nullptr), ptr_(n ? buf_->bytes() + offset : nullptr), len_(n) {}

  const std::uint8_t* data() const noexcept { return ptr_; }
  std::size_t size() const noexcept { return len_; }
  bool empty() const noexcept { return len_ == 0; }
  // Unchecked: i < size().
  std::uint8_t operator[](std::size_t i) const noexcept { return ptr_[i]; }
  // Checked: a broken contract "ByteString.at: index out of range" when i >= size().
  std::uint8_t at(std::size_t i) const;
  const_iterator begin() const noexcept { return ptr_; }
  const_iterator end() const noexcept { return ptr_ + len_; }

  // Slices share the buffer. Positions past the end are clamped to the end.
  ByteString take(std::size_t n) const noexcept;
  ByteString drop(std::size_t n) const noexcept;
  ByteString slice(std::size_t offset, std::size_t n) const noexcept {
    return drop(offset).take(n);
  }

  std::string_view view() const noexcept { return {reinterpret_cast<const char*>(ptr_), len_}; }
  std::span<const std::uint8_t> span() const noexcept { return {ptr_, len_}; }
  std::string toString() const { return std::string(view()); }
  std::vector<std::uint8_t> toVector() const { return {begin(), end()}; }
  // Shares the buffer when this string covers all of it, copies otherwise.
  ShortByteString toShort() const;

  // The buffer and the offset into it (for "is this the whole buffer" and identity tests).
  const Ref<detail::ByteBuffer>& buffer() const noexcept { return buf_; }
  std::size_t offset() const noexcept { return buf_ ? std::size_t(ptr_ - buf_->bytes()) : 0; }

  friend bool operator==(const ByteString& a, const ByteString& b) noexcept;
  friend std::strong_ordering operator<=>(const ByteString& a, const ByteString& b) noexcept {
    return detail::compareBytes(a.ptr_, a.len_, b.ptr_, b.len_);
  }

 private:
  Ref<detail::ByteBuffer> buf_;
  const std::uint8_t* ptr_ = nullptr;
  std::size_t len_ = 0;
};

// A small byte array of its own: the whole buffer is the value. The empty value holds no
// buffer, so every empty ShortByteString is the same one.
class ShortByteString {
 public:
  using const_iterator = const std::uint8_t*;

  ShortByteString() noexcept = default;
  ShortByteString(const void* data, std::size_t n);
  explicit ShortByteString(std::string_view bytes) : ShortByteString(bytes.data(), bytes.size()) {}
  ShortByteString(std::initializer_list<std::uint8_t> bytes)
      : ShortByteString(bytes.begin(), bytes.size()) {}
  // Takes a whole, fully written buffer.
  explicit ShortByteString(Ref<detail::ByteBuffer> buf) noexcept
      : buf_(buf && buf->size ? std::move(buf) : nullptr) {}

  const std::uint8_t* data() const noexcept { return buf_ ? buf_->bytes() : nullptr; }
  std::size_t size() const noexcept { return buf_ ? buf_->size : 0; }
  bool empty() const noexcept { return !buf_; }
  std::uint8_t operator[](std::size_t i) const noexcept { return data()[i]; }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + size(); }
  std::string_view view() const noexcept { return {reinterpret_cast<const char*>(data()), size()}; }
  std::string toString() const { return std::string(view()); }
  // Shares the buffer.
  ByteString toByteString() const noexcept { return ByteString(buf_, 0, size()); }
  const Ref<detail::ByteBuffer>& buffer() const noexcept { return buf_; }

  friend bool operator==(const ShortByteString& a, const ShortByteString& b) noexcept {
    return a.view() == b.view();
  }
  friend std::strong_ordering operator<=>(const ShortByteString& a,
                                          const ShortByteString& b) noexcept {
    return detail::compareBytes(a.data(), a.size(), b.data(), b.size());
  }

 private:
  Ref<detail::ByteBuffer> buf_;
};

// A sequence of non-empty strict chunks. Equality, ordering and hashing see only the bytes.
class LazyByteString {
 public:
  LazyByteString() noexcept = default;
  // Empty chunks are dropped. std::length_error when the chunks together hold more than
  // SIZE_MAX bytes.
  static LazyByteString fromChunks(std::vector<ByteString> chunks);
  static LazyByteString fromStrict(ByteString bs);
  explicit LazyByteString(std::string_view bytes) : LazyByteString(fromStrict(ByteString(bytes))) {}

  const std::vector<ByteString>& chunks() const noexcept;
  std::size_t size() const noexcept { return node_ ? node_->size : 0; }
  bool empty() const noexcept { return !node_; }
  // One chunk is returned as it is; several are copied into one buffer.
  ByteString toStrict() const;
  std::string toString() const;

  friend bool operator==(const LazyByteString& a, const LazyByteString& b) noexcept;
  friend std::strong_ordering operator<=>(const LazyByteString& a,
                                          const LazyByteString& b) noexcept;

 private:
  struct Node : RefCounted {
    std::vector<ByteString> chunks;
    std::size_t size = 0;
  };
  Ref<Node> node_;  // null when empty
};

// Hashing: the bytes, XXH3 seeded with the salt; a lazy string hashes as its concatenation.
template <>
struct Hashable<ByteString> {
  static std::int64_t hashWithSalt(std::int64_t s, const ByteString& x) noexcept {
    return hashBytes(s, x.data(), x.size());
  }
};
template <>
struct Hashable<ShortByteString> {
  static std::int64_t hashWithSalt(std::int64_t s, const ShortByteString& x) noexcept {
    return hashBytes(s, x.data(), x.size());
  }
};
template <>
struct Hashable<LazyByteString> {
  static std::int64_t hashWithSalt(std::int64_t s, const LazyByteString& x) noexcept;
};

// Identity: the same bytes of the same buffer.
template <>
struct Identical<ByteString> {
  static bool identical(const ByteString& a, const ByteString& b) noexcept {
    return a.data() == b.data() && a.size() == b.size();
  }
};
template <>
struct Identical<ShortByteString> {
  static bool identical(const ShortByteString& a, const ShortByteString& b) noexcept {
    return a.buffer() == b.buffer();
  }
};
template <>
struct Identical<LazyByteString> {
  static bool identical(const LazyByteString& a, const LazyByteString& b) noexcept {
    return &a.chunks() == &b.chunks();
  }
};

// Deep evaluation: the bytes are there already.
template <>
struct NFData<ByteString> : NFDataNothing<ByteString> {};
template <>
struct NFData<ShortByteString> : NFDataNothing<ShortByteString> {};
template <>
struct NFData<LazyByteString> : NFDataNothing<LazyByteString> {};

namespace detail {
// The bytes of the pieces one after another in one fresh buffer; a sole non-empty piece is
// returned as it is. std::length_error when the total cannot be held.
ShortByteString concatShort(const std::vector<const ShortByteString*>& pieces);
// n copies of the bytes of x in one fresh buffer (empty when n or x is); std::length_error
// when the total cannot be held.
ShortByteString replicateShort(const ShortByteString& x, std::size_t n);

// A non-negative count of any integral type (a fixed-width integer or base::Integer) as a
// size_t, saturated at SIZE_MAX. Looks at no more than the count's low 65 bits.
template <class N>
std::size_t saturatingCount(const N& n) {
  if constexpr (std::is_integral_v<N>) {
    if constexpr (std::numeric_limits<N>::digits <= std::numeric_limits<std::size_t>::digits)
      return static_cast<std::size_t>(n);
    else
      return n > static_cast<N>(SIZE_MAX) ? SIZE_MAX : static_cast<std::size_t>(n);
  } else {
    std::size_t count = 0;
    N k = n;
    for (int bit = 0; k != N(0); ++bit) {
      if (bit == 64) return SIZE_MAX;
      if (k % N(2) != N(0)) count |= std::size_t(1) << bit;
      k = k / N(2);
    }
    return count;
  }
}
}  // namespace detail

// Combining is byte concatenation, the identity the empty string. sconcat and mconcat copy
// every piece once into one buffer of the total size. stimes follows the monoid repetition
// rule (base::stimesMonoid): the empty string for 0, n copies of the bytes for n > 0 (made in
// one buffer), and a negative count is the broken contract "stimesMonoid: negative multiplier".
template <>
struct Semigroup<ShortByteString> : SemigroupDefaults<ShortByteString> {
  static ShortByteString sappend(const ShortByteString& a, const ShortByteString& b) {
    return detail::concatShort({&a, &b});
  }
  static ShortByteString sconcat(const NonEmpty<ShortByteString>& xs) {
    std::vector<const ShortByteString*> pieces;
    for (const ShortByteString& x : xs) pieces.push_back(&x);
    return detail::concatShort(pieces);
  }
  template <class N>
  static ShortByteString stimes(const N& n, const ShortByteString& x) {
    if (n < N(0)) raise("stimesMonoid: negative multiplier");
    return detail::replicateShort(x, detail::saturatingCount(n));
  }
};
template <>
struct Monoid<ShortByteString> : MonoidDefaults<ShortByteString> {
  static ShortByteString mempty() noexcept { return {}; }
  static ShortByteString mconcat(const List<ShortByteString>& xs) {
    std::vector<const ShortByteString*> pieces;
    for (const ShortByteString& x : xs) pieces.push_back(&x);
    return detail::concatShort(pieces);
  }
};

// The C++ spellings of their tables (qxbase/Interop.hpp).
template <>
inline constexpr bool enableInterop<ByteString> = true;
template <>
inline constexpr bool enableInterop<ShortByteString> = true;
template <>
inline constexpr bool enableInterop<LazyByteString> = true;

}  // namespace base
