/*
 * Makes, slices, joins, compares and hashes immutable byte strings backed by reference-counted
 * blocks. A function here fills a block while it is still private to it, then hands it to a value;
 * slices and conversions share that block where they can. Empty values carry no block, which is
 * why length zero is dealt with ahead of memcpy and memcmp. Lazy strings hold only non-empty
 * chunks, and comparing two of them walks both chunk lists in step without joining them.
 */
#include "qxbase/ByteString.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "qxbase/Error.hpp"
#include "qxbase/NoDestroy.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace base {

namespace detail {

Ref<ByteBuffer> ByteBuffer::allocate(std::size_t n) {
  // Refuse sizes whose header plus bytes would overflow or that no allocator can serve.
  if (n > (std::size_t(1) << 62)) throw std::length_error("byte buffer too large");
  // malloc rather than operator new, so that a block filled short of its size can be shrunk.
  void* mem = std::malloc(sizeof(ByteBuffer) + n);
  if (!mem) throw std::bad_alloc();
  return Ref<ByteBuffer>::adopt(new (mem) ByteBuffer(n));
}

// n must not exceed p->size, or the subtraction wraps. The caller must go on with the returned
// pointer alone, since realloc may have released p. Going from 100 bytes to 40 frees 60 and leaves
// the allocation as it is; going to 30 frees 70 and reaches realloc.
ByteBuffer* ByteBuffer::shrink(ByteBuffer* p, std::size_t n) noexcept {
  const std::size_t freed = p->size - n;
  p->size = n;
  // Small tails are not worth an allocator call. Shrinking a heap block splits it where it
  // is; only a block of its own mapping may be remapped elsewhere, its pages moved, not copied.
  if (freed < 64) return p;
  void* mem = std::realloc(static_cast<void*>(p), sizeof(ByteBuffer) + n);
  // A failed realloc leaves the old block valid, and its size field already says n, so p is still
  // a correct result.
  return mem ? static_cast<ByteBuffer*>(mem) : p;
}

// The header was built in place inside malloc's memory, so the destructor runs by hand and the
// memory goes back through free; delete would not match.
void ByteBuffer::destroy(ByteBuffer* p) noexcept {
  p->~ByteBuffer();
  std::free(p);
}

std::strong_ordering compareBytes(const std::uint8_t* a, std::size_t na, const std::uint8_t* b,
                                  std::size_t nb) noexcept {
  const std::size_t n = std::min(na, nb);
  // Skipping n == 0 keeps null pointers of empty strings out of memcmp. When the common prefix is
  // equal the lengths decide: {1,2} against {1,2,0} compares two equal bytes, then 2 against 3,
  // and is less.
  if (n != 0 && a != b) {
    const int c = std::memcmp(a, b, n);
    if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  return na <=> nb;
}

}  // namespace detail

namespace {

Ref<detail::ByteBuffer> copyToBuffer(const void* data, std::size_t n) {
  if (n == 0) return nullptr;
  auto buf = detail::ByteBuffer::allocate(n);
  std::memcpy(buf->bytes(), data, n);
  return buf;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// ByteString

ByteString::ByteString(const void* data, std::size_t n) : ByteString(copyToBuffer(data, n), 0, n) {}

ByteString ByteString::replicate(std::size_t n, std::uint8_t b) {
  if (n == 0) return {};
  auto buf = detail::ByteBuffer::allocate(n);
  std::memset(buf->bytes(), b, n);
  return ByteString(std::move(buf), 0, n);
}

std::uint8_t ByteString::at(std::size_t i) const {
  if (i >= len_) raise("ByteString.at: index out of range");
  return ptr_[i];
}

ByteString ByteString::take(std::size_t n) const noexcept {
  if (n >= len_) return *this;
  return ByteString(buf_, offset(), n);
}

ByteString ByteString::drop(std::size_t n) const noexcept {
  if (n >= len_) return {};
  // The new offset counts from the start of the buffer, not of this view: dropping 2 from a view
  // at offset 3 with length 5 gives offset 5 and length 3.
  return ByteString(buf_, offset() + n, len_ - n);
}

// A short string takes its size from the buffer, so a view of only part of the buffer has to be
// copied. Otherwise the result would show the bytes outside the view too.
ShortByteString ByteString::toShort() const {
  if (buf_ && ptr_ == buf_->bytes() && len_ == buf_->size) return ShortByteString(buf_);
  return ShortByteString(ptr_, len_);
}

bool operator==(const ByteString& a, const ByteString& b) noexcept {
  if (a.len_ != b.len_) return false;
  return a.ptr_ == b.ptr_ || a.len_ == 0 || std::memcmp(a.ptr_, b.ptr_, a.len_) == 0;
}

// ---------------------------------------------------------------------------------------
// ShortByteString

ShortByteString::ShortByteString(const void* data, std::size_t n) : buf_(copyToBuffer(data, n)) {}

namespace detail {

// The first pass sums the sizes and remembers the last non-empty piece, so that a sole one can be
// returned by sharing its block; the second pass copies.
ShortByteString concatShort(const std::vector<const ShortByteString*>& pieces) {
  std::size_t total = 0;
  std::size_t nonEmpty = 0;
  const ShortByteString* last = nullptr;
  for (const ShortByteString* p : pieces) {
    if (p->empty()) continue;
    // Comparing with the room left, before adding, keeps total from ever wrapping.
    if (p->size() > SIZE_MAX - total) throw std::length_error("byte string too large");
    total += p->size();
    ++nonEmpty;
    last = p;
  }
  if (nonEmpty == 0) return {};
  if (nonEmpty == 1) return *last;
  auto buf = ByteBuffer::allocate(total);
  std::uint8_t* out = buf->bytes();
  for (const ShortByteString* p : pieces) {
    if (p->empty()) continue;
    std::memcpy(out, p->data(), p->size());
    out += p->size();
  }
  return ShortByteString(std::move(buf));
}

ShortByteString replicateShort(const ShortByteString& x, std::size_t n) {
  if (n == 0 || x.empty()) return {};
  if (n == 1) return x;
  const std::size_t size = x.size();
  if (n > SIZE_MAX / size) throw std::length_error("byte string too large");
  const std::size_t total = n * size;
  auto buf = ByteBuffer::allocate(total);
  std::uint8_t* out = buf->bytes();
  std::memcpy(out, x.data(), size);
  // Doubling: each copy takes the whole prefix written so far.
  for (std::size_t done = size; done < total;) {
    const std::size_t step = std::min(done, total - done);
    std::memcpy(out + done, out, step);
    done += step;
  }
  return ShortByteString(std::move(buf));
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// LazyByteString

LazyByteString LazyByteString::fromChunks(std::vector<ByteString> chunks) {
  std::size_t total = 0;
  for (const auto& c : chunks)
    if (__builtin_add_overflow(total, c.size(), &total))
      throw std::length_error("byte string too large");
  // ChunkCursor relies on this: an empty chunk would give a run of length 0 and stall the
  // comparison. If nothing remains, the node stays null, which is what empty() tests.
  std::erase_if(chunks, [](const ByteString& c) { return c.empty(); });
  LazyByteString r;
  if (chunks.empty()) return r;
  auto node = Ref<Node>::make();
  node->size = total;
  node->chunks = std::move(chunks);
  r.node_ = std::move(node);
  return r;
}

LazyByteString LazyByteString::fromStrict(ByteString bs) {
  std::vector<ByteString> one;
  one.push_back(std::move(bs));
  return fromChunks(std::move(one));
}

const std::vector<ByteString>& LazyByteString::chunks() const noexcept {
  // All empty values return this one vector, so the reference is valid without a node and two
  // empties have the same address, which Identical compares.
  static const base::NoDestroy<std::vector<ByteString>> none;
  return node_ ? node_->chunks : *none;
}

ByteString LazyByteString::toStrict() const {
  if (!node_) return {};
  if (node_->chunks.size() == 1) return node_->chunks.front();
  auto buf = detail::ByteBuffer::allocate(node_->size);
  std::uint8_t* out = buf->bytes();
  for (const auto& c : node_->chunks) {
    std::memcpy(out, c.data(), c.size());
    out += c.size();
  }
  return ByteString(std::move(buf), 0, node_->size);
}

std::string LazyByteString::toString() const {
  std::string s;
  s.reserve(size());
  for (const auto& c : chunks()) s.append(c.view());
  return s;
}

namespace {

// Walks the bytes of a chunk sequence a contiguous run at a time.
class ChunkCursor {
 public:
  // data() and avail() may be called only while done() is false, and advance() takes at most
  // avail(). A finished chunk is left at once, so done() turns true with the last byte.
  explicit ChunkCursor(const std::vector<ByteString>& cs) : it_(cs.begin()), end_(cs.end()) {}
  bool done() const noexcept { return it_ == end_; }
  const std::uint8_t* data() const noexcept { return it_->data() + pos_; }
  std::size_t avail() const noexcept { return it_->size() - pos_; }
  void advance(std::size_t n) noexcept {
    pos_ += n;
    if (pos_ == it_->size()) {
      ++it_;
      pos_ = 0;
    }
  }

 private:
  std::vector<ByteString>::const_iterator it_, end_;
  std::size_t pos_ = 0;
};

}  // namespace

std::strong_ordering operator<=>(const LazyByteString& a, const LazyByteString& b) noexcept {
  if (a.node_ == b.node_) return std::strong_ordering::equal;
  ChunkCursor x(a.chunks()), y(b.chunks());
  while (!x.done() && !y.done()) {
    // The shorter of the two current runs sets the step, so chunk borders need not line up:
    // "ab","c" against "a","bc" is compared as three runs of one byte.
    const std::size_t n = std::min(x.avail(), y.avail());
    const int c = std::memcmp(x.data(), y.data(), n);
    if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    x.advance(n);
    y.advance(n);
  }
  // One side has run out and everything before was equal, so the shorter string is a prefix of the
  // other and sorts first.
  return a.size() <=> b.size();
}

bool operator==(const LazyByteString& a, const LazyByteString& b) noexcept {
  return a.size() == b.size() && (a <=> b) == 0;
}

std::int64_t Hashable<LazyByteString>::hashWithSalt(std::int64_t s,
                                                    const LazyByteString& x) noexcept {
  const auto& cs = x.chunks();
  if (cs.empty()) return hashBytes(s, nullptr, 0);
  if (cs.size() == 1) return hashBytes(s, cs[0].data(), cs[0].size());
  // Equal strings must hash alike however they are chunked. XXH3 fed piece by piece gives the same
  // digest as one call over the joined bytes with the same seed, so no copy is needed.
  XXH3_state_t state;
  XXH3_64bits_reset_withSeed(&state, static_cast<XXH64_hash_t>(s));
  for (const auto& c : cs) XXH3_64bits_update(&state, c.data(), c.size());
  return static_cast<std::int64_t>(XXH3_64bits_digest(&state));
}

}  // namespace base
