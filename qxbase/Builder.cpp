#include "qxbase/Builder.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "qxbase/Text.hpp"

namespace base {

namespace {

// Buffers start small and double up to a chunk size; a step larger than that gets a buffer
// of its own size.
constexpr std::size_t firstBufferSize = 128;
constexpr std::size_t chunkSize = 32 * 1024;
// Byte strings at least this long are added as chunks of their own instead of being copied.
constexpr std::size_t shareThreshold = 1024;

// A builder counts its bytes in a size_t; an output longer than that cannot be held.
[[noreturn]] void tooLarge() { throw std::length_error("byte string too large"); }

}  // namespace

Builder::Builder(const Builder& o) : chunks_(o.chunks_), size_(o.size_) {
  // The copy must never write into o's buffer: it keeps o's unfinished bytes as a chunk and
  // starts a buffer of its own on its first write.
  if (auto p = o.pending(); !p.empty()) chunks_.push_back(std::move(p));
}

Builder& Builder::operator=(const Builder& o) {
  if (this != &o) *this = Builder(o);
  return *this;
}

Builder::Builder(Builder&& o) noexcept
    : chunks_(std::move(o.chunks_)),
      cur_(std::move(o.cur_)),
      start_(std::exchange(o.start_, 0)),
      used_(std::exchange(o.used_, 0)),
      size_(std::exchange(o.size_, 0)) {
  o.chunks_.clear();
}

Builder& Builder::operator=(Builder&& o) noexcept {
  if (this != &o) {
    chunks_ = std::move(o.chunks_);
    o.chunks_.clear();
    cur_ = std::move(o.cur_);
    start_ = std::exchange(o.start_, 0);
    used_ = std::exchange(o.used_, 0);
    size_ = std::exchange(o.size_, 0);
  }
  return *this;
}

ByteString Builder::pending() const noexcept { return ByteString(cur_, start_, used_ - start_); }

void Builder::flush() {
  if (used_ > start_) chunks_.push_back(pending());
  start_ = used_;
}

// The count stays exact: size_ plus the room left in the current buffer never exceeds
// SIZE_MAX (a new buffer's room is cut to fit, a shared chunk that leaves the room uncountable
// drops the buffer), so a step that fits the current buffer needs no check.
std::uint8_t* Builder::ensure(std::size_t n) {
  if (cur_ && cur_->size - used_ >= n) return cur_->bytes() + used_;
  if (n > SIZE_MAX - size_) tooLarge();
  flush();
  const std::size_t grown = cur_ ? std::min(cur_->size * 2, chunkSize) : firstBufferSize;
  cur_ = detail::ByteBuffer::allocate(std::min(std::max(n, grown), SIZE_MAX - size_));
  start_ = used_ = 0;
  return cur_->bytes();
}

Builder& Builder::word8(std::uint8_t b) {
  *ensure(1) = b;
  commit(1);
  return *this;
}

namespace {
template <class W>
void storeBE(std::uint8_t* out, W w) noexcept {
  for (std::size_t i = sizeof(W); i-- > 0;) {
    out[i] = static_cast<std::uint8_t>(w);
    w = static_cast<W>(w >> 8);
  }
}
}  // namespace

Builder& Builder::word16BE(std::uint16_t w) {
  storeBE(ensure(2), w);
  commit(2);
  return *this;
}

Builder& Builder::word32BE(std::uint32_t w) {
  storeBE(ensure(4), w);
  commit(4);
  return *this;
}

Builder& Builder::word64BE(std::uint64_t w) {
  storeBE(ensure(8), w);
  commit(8);
  return *this;
}

Builder& Builder::bytes(const void* data, std::size_t n) {
  if (n == 0) return *this;
  std::memcpy(ensure(n), data, n);
  commit(n);
  return *this;
}

Builder& Builder::bytes(const ByteString& bs) {
  if (bs.size() < shareThreshold) return bytes(bs.data(), bs.size());
  if (bs.size() > SIZE_MAX - size_) tooLarge();
  flush();
  chunks_.push_back(bs);
  size_ += bs.size();
  // Everything written so far is a chunk now; a buffer whose room could no longer be counted
  // is let go, and the next write starts a buffer that fits.
  if (cur_ && cur_->size - used_ > SIZE_MAX - size_) {
    cur_ = nullptr;
    start_ = used_ = 0;
  }
  return *this;
}

Builder& Builder::bytes(const ShortByteString& bs) { return bytes(bs.toByteString()); }

Builder& Builder::bytes(const LazyByteString& bs) {
  // Checked once, before the first chunk is added, so that a refusal adds none of them:
  // every chunk below then fits.
  if (bs.size() > SIZE_MAX - size_) tooLarge();
  for (const auto& c : bs.chunks()) bytes(c);
  return *this;
}

Builder& Builder::character(char32_t c) {
  if (cur_ && cur_->size - used_ >= 4) {
    commit(utf8::encode(c, cur_->bytes() + used_));
    return *this;
  }
  // Asks for the encoding's own length, so that the last bytes a builder can count take a
  // character that fits them.
  std::uint8_t enc[4];
  return bytes(enc, utf8::encode(c, enc));
}

Builder& Builder::replicate(std::size_t n, char32_t c) {
  std::uint8_t enc[4];
  const std::size_t k = utf8::encode(c, enc);
  if (n == 0) return *this;
  if (n > (std::size_t(1) << 60) / k) throw std::length_error("Builder.replicate: too long");
  std::uint8_t* out = ensure(n * k);
  if (k == 1) {
    std::memset(out, enc[0], n);
  } else {
    for (std::size_t i = 0; i < n; ++i) std::memcpy(out + i * k, enc, k);
  }
  commit(n * k);
  return *this;
}

Builder& Builder::int64Dec(std::int64_t v) {
  char buf[20];
  char* p = buf + sizeof buf;
  // The magnitude as unsigned, so the most negative value needs no special case.
  std::uint64_t m = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  do {
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  if (v < 0) *--p = '-';
  return bytes(p, std::size_t(buf + sizeof buf - p));
}

Builder& Builder::append(const Builder& o) {
  if (&o == this) return append(Builder(o));
  // Checked once, before anything is added: every step below then fits.
  if (o.size_ > SIZE_MAX - size_) tooLarge();
  for (const auto& c : o.chunks_) bytes(c);
  return bytes(o.pending());
}

ByteString Builder::toByteString() const {
  if (size_ == 0) return {};
  if (chunks_.empty()) {
    // Only the current buffer: share it when the result fills at least half of it, so a
    // small result does not keep a large buffer alive.
    if (2 * (used_ - start_) >= cur_->size) return pending();
  } else if (chunks_.size() == 1 && used_ == start_) {
    return chunks_.front();
  }
  auto buf = detail::ByteBuffer::allocate(size_);
  std::uint8_t* out = buf->bytes();
  for (const auto& c : chunks_) {
    std::memcpy(out, c.data(), c.size());
    out += c.size();
  }
  if (used_ > start_) std::memcpy(out, cur_->bytes() + start_, used_ - start_);
  return ByteString(std::move(buf), 0, size_);
}

LazyByteString Builder::toLazyByteString() const {
  auto cs = chunks_;
  if (used_ > start_) cs.push_back(pending());
  return LazyByteString::fromChunks(std::move(cs));
}

// ---------------------------------------------------------------------------------------
// TextBuilder

TextBuilder& TextBuilder::string(std::string_view s) {
  if (utf8::isValid(s.data(), s.size()))
    b_.string(s);
  else
    b_.string(utf8::repair(s));
  return *this;
}

TextBuilder& TextBuilder::text(const Text& t) {
  b_.bytes(t.bytes());
  return *this;
}

Text TextBuilder::toText() const { return Text::fromUtf8Unchecked(b_.toByteString()); }

}  // namespace base
