/*
 * Decodes and encodes values in a big-endian, length-prefixed binary format. Get walks a cursor
 * over one strict string or a list of chunks, and the Binary specialisations build on it to read
 * what their put halves wrote through Put. The reads here first check that enough input remains,
 * then step to the next chunk as soon as the current one is used up, so the next read starts on
 * real data. Bad input ends in fail, which throws DecodeFailure.
 */
#include "qxbase/Serialize.hpp"

#include <cstring>

#include "qxbase/Error.hpp"
#include "qxbase/Integer.hpp"

namespace base {

namespace detail {

bool getOptionalTag(Get& g) {
  switch (g.word8()) {
    case 0:
      return false;
    case 1:
      return true;
    default:
      g.fail("invalid optional tag");
  }
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Get

Get::Get(ByteString input) : strict_(std::move(input)) {
  // The strict string acts as a one-element chunk array, so the same reading code serves both
  // constructors. The pointer refers to a member of this object.
  chunks_ = &strict_;
  nchunks_ = strict_.empty() ? 0 : 1;
  total_ = strict_.size();
  if (nchunks_) {
    begin_ = p_ = strict_.data();
    end_ = p_ + strict_.size();
  }
}

Get::Get(LazyByteString input) : lazy_(std::move(input)) {
  const auto& cs = lazy_.chunks();
  chunks_ = cs.data();
  nchunks_ = cs.size();
  total_ = lazy_.size();
  if (nchunks_) {
    begin_ = p_ = chunks_[0].data();
    end_ = p_ + chunks_[0].size();
  }
}

void Get::fail(std::string message) const { throw DecodeFailure(std::move(message)); }

// Called before the cursor moves, so a read that is too long throws with the position unchanged.
void Get::need(std::size_t n) const {
  if (remaining() < n) fail(std::string(notEnoughBytes));
}

void Get::nextChunk() noexcept {
  // On the last chunk the cursor stays at end_, which marks the end of input. Only one step is
  // taken per call, so the callers' loops rely on chunks not being empty.
  if (p_ != end_ || chunk_ + 1 >= nchunks_) return;
  // consumed_ holds the total size of the chunks before the current one.
  consumed_ += chunks_[chunk_].size();
  ++chunk_;
  begin_ = p_ = chunks_[chunk_].data();
  end_ = p_ + chunks_[chunk_].size();
}

// Builds the value byte by byte, so a word may straddle chunks: 01 at the end of one and 02 at the
// start of the next give 0x0102, or 258. An n above 8 would shift the first bytes out.
std::uint64_t Get::readBESlow(std::size_t n) {
  need(n);
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    v = (v << 8) | *p_++;
    if (p_ == end_) nextChunk();
  }
  return v;
}

ByteString Get::bytes(std::size_t n) {
  need(n);
  // Must come before the chunk lookup, since an empty lazy input has no chunk to index.
  if (n == 0) return {};
  const auto& chunk = chunks_[chunk_];
  // Taken before p_ advances, because nextChunk also resets begin_.
  const std::size_t off = std::size_t(p_ - begin_);
  if (std::size_t(end_ - p_) >= n) {
    p_ += n;
    if (p_ == end_) nextChunk();
    return chunk.slice(off, n);
  }
  // The bytes span several chunks; they are all present (need checked), so copy them.
  auto buf = detail::ByteBuffer::allocate(n);
  std::uint8_t* out = buf->bytes();
  std::size_t left = n;
  // With n = 5 and 2 bytes left in the chunk, this copies 2, moves on, then copies 3.
  while (left > 0) {
    const std::size_t k = std::min(left, std::size_t(end_ - p_));
    std::memcpy(out, p_, k);
    out += k;
    p_ += k;
    left -= k;
    if (p_ == end_) nextChunk();
  }
  return ByteString(std::move(buf), 0, n);
}

void Get::skip(std::size_t n) {
  need(n);
  while (n > 0) {
    const std::size_t k = std::min(n, std::size_t(end_ - p_));
    p_ += k;
    n -= k;
    if (p_ == end_) nextChunk();
  }
}

// Returns the unread input without moving the cursor.
LazyByteString Get::rest() const {
  std::vector<ByteString> cs;
  if (nchunks_ == 0) return {};
  cs.push_back(chunks_[chunk_].drop(std::size_t(p_ - begin_)));
  for (std::size_t i = chunk_ + 1; i < nchunks_; ++i) cs.push_back(chunks_[i]);
  return LazyByteString::fromChunks(std::move(cs));
}

// ---------------------------------------------------------------------------------------
// Tables

bool Binary<bool>::get(Get& g) {
  switch (g.word8()) {
    case 0:
      return false;
    case 1:
      return true;
    default:
      g.fail("invalid Bool byte");
  }
}

namespace {

void putLength(Put& p, std::size_t n) { p.int64BE(static_cast<std::int64_t>(n)); }

// A length prefix read from the input: the bytes must all be there before anything is
// allocated for them.
std::size_t getLength(Get& g) {
  // Compared as 64 bits before the cast, so a huge count cannot be cut down to a small one that
  // passes.
  const std::uint64_t n = g.count();
  if (n > g.remaining()) g.fail(std::string(notEnoughBytes));
  return static_cast<std::size_t>(n);
}

}  // namespace

void Binary<ByteString>::put(Put& p, const ByteString& x) {
  putLength(p, x.size());
  p.bytes(x);
}
ByteString Binary<ByteString>::get(Get& g) { return g.bytes(getLength(g)); }

void Binary<LazyByteString>::put(Put& p, const LazyByteString& x) {
  putLength(p, x.size());
  p.bytes(x);
}
LazyByteString Binary<LazyByteString>::get(Get& g) {
  return LazyByteString::fromStrict(g.bytes(getLength(g)));
}

void Binary<ShortByteString>::put(Put& p, const ShortByteString& x) {
  putLength(p, x.size());
  p.bytes(x.data(), x.size());
}
ShortByteString Binary<ShortByteString>::get(Get& g) { return g.bytes(getLength(g)).toShort(); }

void Binary<std::string>::put(Put& p, const std::string& x) {
  putLength(p, x.size());
  p.string(x);
}
std::string Binary<std::string>::get(Get& g) { return g.bytes(getLength(g)).toString(); }

void Binary<Text>::put(Put& p, const Text& x) {
  putLength(p, x.size());
  p.bytes(x.bytes());
}
Text Binary<Text>::get(Get& g) {
  auto t = Text::fromUtf8(g.bytes(getLength(g)));
  // fail throws, so t is dereferenced only when it holds a value.
  if (!t) g.fail("invalid UTF-8 in Text");
  return std::move(*t);
}

// ---------------------------------------------------------------------------------------
// Big integers

void Binary<Integer>::put(Put& p, const Integer& x) {
  if (x >= INT32_MIN && x <= INT32_MAX) {
    // The short form, written as one 5-byte step.
    const auto v = static_cast<std::uint32_t>(x.toWrapped<std::int32_t>());
    // Tag 0, then the 32 bits highest byte first: 258 becomes 00 00 00 01 02, and -1 becomes 00 FF
    // FF FF FF.
    const std::uint8_t head[5] = {0, std::uint8_t(v >> 24), std::uint8_t(v >> 16),
                                  std::uint8_t(v >> 8), std::uint8_t(v)};
    p.bytes(head, sizeof head);
    return;
  }
  const std::vector<std::uint8_t> mag = x.toMagnitudeBytes(std::endian::little);
  // Tag, sign and byte count as one 10-byte step, then the magnitude.
  std::uint8_t head[10] = {1, std::uint8_t(x.signum() > 0 ? 0x01 : 0xFF)};
  const auto k = static_cast<std::uint64_t>(mag.size());
  // The count goes highest byte first, as getLength reads it back, although the magnitude itself
  // is little-endian. A count of 300 ends in 01 2C.
  for (int i = 0; i < 8; ++i) head[2 + i] = std::uint8_t(k >> (56 - 8 * i));
  p.bytes(head, sizeof head);
  p.bytes(mag.data(), mag.size());
}

Integer Binary<Integer>::get(Get& g) {
  if (g.word8() == 0) return Integer(g.int32BE());
  // Any other tag is the long form; any sign byte but 1 means negative.
  const bool negative = g.word8() != 0x01;
  const ByteString mag = g.bytes(getLength(g));
  // Turns the library's length error into the same DecodeFailure as other bad input.
  try {
    return Integer::fromMagnitudeBytes(mag.span(), negative, std::endian::little);
  } catch (const std::length_error&) {
    g.fail("Integer too large");
  }
}

}  // namespace base
