// Builders: Builder appends bytes into growing buffers and yields a ByteString or a
// LazyByteString; TextBuilder does the same for UTF-8 text and yields a Text.
//
// A builder writes into its current buffer and asks for a fresh one when a step does not fit.
// Finished pieces are kept as shared chunks; a large byte string is added as a chunk of its
// own without copying. Producing the result does not change the builder, so it may be
// produced any number of times and the builder may go on growing afterwards: a builder
// only ever writes bytes beyond everything it has handed out.
//
// The size is a size_t. A step that would make it larger than SIZE_MAX (shared chunks
// count their bytes without holding copies, so a builder appended to itself again and again
// gets there) throws std::length_error ("byte string too large") and leaves the builder as
// it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "qxbase/ByteString.hpp"

namespace base {

class Text;

class Builder {
 public:
  Builder() noexcept = default;
  Builder(const Builder& o);
  Builder& operator=(const Builder& o);
  // A moved-from builder is empty.
  Builder(Builder&& o) noexcept;
  Builder& operator=(Builder&& o) noexcept;

  // One byte; big-endian 16-, 32- and 64-bit words.
  Builder& word8(std::uint8_t b);
  Builder& word16BE(std::uint16_t w);
  Builder& word32BE(std::uint32_t w);
  Builder& word64BE(std::uint64_t w);
  // Raw bytes.
  Builder& bytes(const void* data, std::size_t n);
  Builder& bytes(const ByteString& bs);
  Builder& bytes(const ShortByteString& bs);
  Builder& bytes(const LazyByteString& bs);
  // A character string (UTF-8) or a fixed literal, its bytes as they are.
  Builder& string(std::string_view s) { return bytes(s.data(), s.size()); }
  // The UTF-8 encoding of a character; a surrogate or a value above U+10FFFF is written as
  // U+FFFD.
  Builder& character(char32_t c);
  // n copies of a character, as one block.
  Builder& replicate(std::size_t n, char32_t c);
  // The decimal rendering of a 64-bit integer: "-" for negatives, no leading zeros.
  Builder& int64Dec(std::int64_t v);
  // Concatenation: everything o holds, after everything this holds.
  Builder& append(const Builder& o);

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  ByteString toByteString() const;
  LazyByteString toLazyByteString() const;

 private:
  // A pointer to at least n writable bytes at the end of the output; commit(k) keeps k.
  std::uint8_t* ensure(std::size_t n);
  void commit(std::size_t k) noexcept {
    used_ += k;
    size_ += k;
  }
  // Moves the bytes written into the current buffer so far into the chunk list.
  void flush();
  ByteString pending() const noexcept;

  std::vector<ByteString> chunks_;
  Ref<detail::ByteBuffer> cur_;
  std::size_t start_ = 0;  // the current buffer's bytes [start_, used_) are not yet a chunk
  std::size_t used_ = 0;
  std::size_t size_ = 0;
};

// Builds UTF-8 text. Every operation keeps the output well-formed: characters that are not
// Unicode scalar values and ill-formed UTF-8 in a character string become U+FFFD.
class TextBuilder {
 public:
  TextBuilder& character(char32_t c) {
    b_.character(c);
    return *this;
  }
  // A character string in UTF-8; each maximal ill-formed subsequence becomes one U+FFFD.
  TextBuilder& string(std::string_view utf8);
  TextBuilder& text(const Text& t);
  TextBuilder& replicate(std::size_t n, char32_t c) {
    b_.replicate(n, c);
    return *this;
  }
  TextBuilder& int64Dec(std::int64_t v) {
    b_.int64Dec(v);
    return *this;
  }
  TextBuilder& append(const TextBuilder& o) {
    b_.append(o.b_);
    return *this;
  }

  // Size in bytes.
  std::size_t size() const noexcept { return b_.size(); }
  bool empty() const noexcept { return b_.empty(); }
  Text toText() const;

 private:
  Builder b_;
};

}  // namespace base
