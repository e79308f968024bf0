// Byte serialisation: Put writes values (big-endian words, raw bytes, length-prefixed
// sequences), Get reads them back from a ByteString or a LazyByteString, and Binary<T> is the
// serialisation table of a type (put, get, putList).
//
// Layouts: integers are big-endian two's complement of their own width (char32_t as its
// 32-bit value); bool is one byte 0 or 1; a sequence (vector, std::string, ByteString,
// LazyByteString, ShortByteString, Text) is its element count as a big-endian 64-bit
// integer, then its elements (bytes for the string types); a pair is its two members; an
// optional value is the byte 0, or the byte 1 and the value; Integer is the big-integer
// encoding (a 5-byte short form for 32-bit values, else tag, sign, byte count and magnitude
// bytes, least significant first).
//
// A decoder fails by throwing DecodeFailure with its message ("not enough bytes" when the
// input ends before a read); decode() and Get::run() catch it and return a Decoded<T>: a
// base::Result<T> that also tells how many bytes were consumed. A length read from the input
// never reserves more than the bytes still there can hold: elements are appended as they
// arrive. A negative count reads as zero elements.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Builder.hpp"
#include "qxbase/ByteString.hpp"
#include "qxbase/Result.hpp"
#include "qxbase/Text.hpp"

namespace base {

class Integer;
class Put;
class Get;

// The serialisation table of a type: specialise with
//   static void put(Put&, const T&);
//   static T get(Get&);
// and optionally static void putList(Put&, const std::vector<T>&), which must write what the
// default does (the count, then each element) since lists are read back by the default.
template <class T, class Enable = void>
struct Binary;

template <class T>
concept BinaryType = requires(Put& p, Get& g, const T& x) {
  Binary<T>::put(p, x);
  { Binary<T>::get(g) } -> std::same_as<T>;
};

// An output builder with the writers of the serialisation layouts.
// (The byte writers it inherits return the Builder.)
class Put : public Builder {
 public:
  Put& int8(std::int8_t v) {
    word8(static_cast<std::uint8_t>(v));
    return *this;
  }
  Put& int16BE(std::int16_t v) {
    word16BE(static_cast<std::uint16_t>(v));
    return *this;
  }
  Put& int32BE(std::int32_t v) {
    word32BE(static_cast<std::uint32_t>(v));
    return *this;
  }
  Put& int64BE(std::int64_t v) {
    word64BE(static_cast<std::uint64_t>(v));
    return *this;
  }

  // Writes x by its serialisation table.
  template <BinaryType T>
  Put& put(const T& x) {
    Binary<T>::put(*this, x);
    return *this;
  }
};

// A failed decoding, carrying its message. Thrown by Get::fail and caught by Get::run.
class DecodeFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view notEnoughBytes = "not enough bytes";

namespace detail {
// Reads the tag of an optional value; fails with "invalid optional tag" on anything but 0, 1.
bool getOptionalTag(Get& g);
}  // namespace detail

// The outcome of a decoding: a Result (the value, or the failure message) together with the
// number of input bytes consumed, up to the failing read on failure.
template <class T>
class Decoded : public Result<T> {
 public:
  Decoded(Result<T> r, std::uint64_t consumed) : Result<T>(std::move(r)), consumed_(consumed) {}
  std::uint64_t consumed() const noexcept { return consumed_; }

 private:
  std::uint64_t consumed_;
};

// A decoder over bytes held in memory, strict or in chunks; a read that needs more bytes than
// the current chunk holds continues in the next one. Not copyable: it is a cursor.
class Get {
 public:
  explicit Get(ByteString input);
  explicit Get(LazyByteString input);
  Get(const Get&) = delete;
  Get& operator=(const Get&) = delete;

  std::uint8_t word8() {
    if (p_ == end_) need(1);
    const std::uint8_t b = *p_++;
    if (p_ == end_) nextChunk();
    return b;
  }
  std::uint16_t word16BE() { return static_cast<std::uint16_t>(readBE(2)); }
  std::uint32_t word32BE() { return static_cast<std::uint32_t>(readBE(4)); }
  std::uint64_t word64BE() { return readBE(8); }
  std::int8_t int8() { return static_cast<std::int8_t>(word8()); }
  std::int16_t int16BE() { return static_cast<std::int16_t>(word16BE()); }
  std::int32_t int32BE() { return static_cast<std::int32_t>(word32BE()); }
  std::int64_t int64BE() { return static_cast<std::int64_t>(word64BE()); }
  // Exactly n bytes; shared with the input when they lie in one chunk.
  ByteString bytes(std::size_t n);
  void skip(std::size_t n);

  // Reads a value by its serialisation table.
  template <BinaryType T>
  T get() {
    return Binary<T>::get(*this);
  }
  // Reads a count written as a big-endian 64-bit integer; a negative count is zero.
  std::uint64_t count() {
    const std::int64_t n = int64BE();
    return n < 0 ? 0 : static_cast<std::uint64_t>(n);
  }

  // Fails the decoding with a message.
  [[noreturn]] void fail(std::string message) const;

  std::uint64_t consumed() const noexcept { return consumed_ + std::uint64_t(p_ - begin_); }
  std::uint64_t remaining() const noexcept { return total_ - consumed(); }
  bool atEnd() const noexcept { return remaining() == 0; }
  // The input not consumed yet.
  LazyByteString rest() const;

  // Runs f(*this): its result, or the message it failed with.
  template <class F>
  auto run(F&& f) -> Decoded<std::remove_cvref_t<std::invoke_result_t<F, Get&>>> {
    using R = std::remove_cvref_t<std::invoke_result_t<F, Get&>>;
    try {
      R r = std::forward<F>(f)(*this);
      return Decoded<R>(Result<R>(std::move(r)), consumed());
    } catch (const DecodeFailure& e) {
      return Decoded<R>(Result<R>::failure(e.what()), consumed());
    }
  }

 private:
  // Invariant: the current chunk is used up (p_ == end_) only at the end of the input.
  std::uint64_t readBE(std::size_t n) {
    if (std::size_t(end_ - p_) <= n) return readBESlow(n);
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = (v << 8) | p_[i];
    p_ += n;
    return v;
  }
  std::uint64_t readBESlow(std::size_t n);
  // Fails with "not enough bytes" unless n bytes remain.
  void need(std::size_t n) const;
  // Moves to the next non-empty chunk once the current one is used up.
  void nextChunk() noexcept;

  ByteString strict_;
  LazyByteString lazy_;
  const ByteString* chunks_ = nullptr;
  std::size_t nchunks_ = 0;
  std::size_t chunk_ = 0;  // index of the current chunk
  const std::uint8_t* begin_ = nullptr;
  const std::uint8_t* p_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::uint64_t consumed_ = 0;  // bytes in the chunks before the current one
  std::uint64_t total_ = 0;
};

// Writes x into a fresh output and returns its bytes.
template <BinaryType T>
ByteString encode(const T& x) {
  Put p;
  p.put(x);
  return p.toByteString();
}
template <BinaryType T>
LazyByteString encodeLazy(const T& x) {
  Put p;
  p.put(x);
  return p.toLazyByteString();
}

// Reads a T from the front of the input; bytes after it are left unread.
template <BinaryType T>
Decoded<T> decode(ByteString input) {
  Get g(std::move(input));
  return g.run([](Get& h) { return h.get<T>(); });
}
template <BinaryType T>
Decoded<T> decode(LazyByteString input) {
  Get g(std::move(input));
  return g.run([](Get& h) { return h.get<T>(); });
}

// The list form: the count as a big-endian 64-bit integer, then each element; a type may
// write its lists faster through Binary<T>::putList.
template <BinaryType T>
void putList(Put& p, const std::vector<T>& xs) {
  if constexpr (requires { Binary<T>::putList(p, xs); }) {
    Binary<T>::putList(p, xs);
  } else {
    p.int64BE(static_cast<std::int64_t>(xs.size()));
    for (const auto& x : xs) Binary<T>::put(p, x);
  }
}

namespace detail {
template <class T>
struct IsVectorOrPair : std::false_type {};
template <class T>
struct IsVectorOrPair<std::vector<T>> : std::true_type {};
template <class A, class B>
struct IsVectorOrPair<std::pair<A, B>> : std::true_type {};

// The fewest bytes any value of T encodes in: words their width, sequences their count,
// Integer its short form, pairs both members; one byte for a type not known here.
template <class T>
constexpr std::size_t minEncodedSize() {
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    return sizeof(T);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, ByteString> ||
                       std::is_same_v<T, LazyByteString> || std::is_same_v<T, ShortByteString> ||
                       std::is_same_v<T, Text>) {
    return 8;
  } else if constexpr (std::is_same_v<T, Integer>) {
    return 5;
  } else if constexpr (IsVectorOrPair<T>::value) {
    if constexpr (requires { typename T::first_type; })
      return detail::minEncodedSize<typename T::first_type>() +
             detail::minEncodedSize<typename T::second_type>();
    else
      return 8;
  } else {
    return 1;
  }
}

// How many elements of a list of count n to reserve room for when `remaining` input bytes
// are left: no more than those bytes can encode (the smallest encoding of an element of a
// known type; one byte otherwise), and no more memory than the input bytes themselves, so
// a forged count costs no more than the input that carries it.
template <class T>
std::size_t listReservation(std::uint64_t n, std::uint64_t remaining) noexcept {
  const std::uint64_t byEncoding = remaining / detail::minEncodedSize<T>();
  const std::uint64_t byMemory = remaining / sizeof(T);
  return static_cast<std::size_t>(std::min({n, byEncoding, byMemory}));
}
}  // namespace detail

// Reads the list form, appending elements as they arrive: the room reserved up front never
// runs ahead of what the bytes actually present can hold.
template <BinaryType T>
std::vector<T> getList(Get& g) {
  const std::uint64_t n = g.count();
  std::vector<T> xs;
  xs.reserve(detail::listReservation<T>(n, g.remaining()));
  for (std::uint64_t i = 0; i < n; ++i) xs.push_back(Binary<T>::get(g));
  return xs;
}

// ---------------------------------------------------------------------------------------
// Tables for the basic types

template <class T>
struct Binary<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  using U = std::make_unsigned_t<T>;
  static void put(Put& p, T x) {
    const auto u = static_cast<U>(x);
    if constexpr (sizeof(T) == 1)
      p.word8(static_cast<std::uint8_t>(u));
    else if constexpr (sizeof(T) == 2)
      p.word16BE(static_cast<std::uint16_t>(u));
    else if constexpr (sizeof(T) == 4)
      p.word32BE(static_cast<std::uint32_t>(u));
    else
      p.word64BE(static_cast<std::uint64_t>(u));
  }
  static T get(Get& g) {
    if constexpr (sizeof(T) == 1)
      return static_cast<T>(g.word8());
    else if constexpr (sizeof(T) == 2)
      return static_cast<T>(g.word16BE());
    else if constexpr (sizeof(T) == 4)
      return static_cast<T>(g.word32BE());
    else
      return static_cast<T>(g.word64BE());
  }
};

template <>
struct Binary<bool> {
  static void put(Put& p, bool x) { p.word8(x ? 1 : 0); }
  static bool get(Get& g);  // fails with "invalid Bool byte" on anything but 0 and 1
};

template <>
struct Binary<ByteString> {
  static void put(Put& p, const ByteString& x);
  static ByteString get(Get& g);
};
template <>
struct Binary<LazyByteString> {
  static void put(Put& p, const LazyByteString& x);
  static LazyByteString get(Get& g);
};
template <>
struct Binary<ShortByteString> {
  static void put(Put& p, const ShortByteString& x);
  static ShortByteString get(Get& g);
};
template <>
struct Binary<std::string> {
  static void put(Put& p, const std::string& x);
  static std::string get(Get& g);
};
// Reading fails with "invalid UTF-8 in Text" on bytes that are not well-formed UTF-8.
template <>
struct Binary<Text> {
  static void put(Put& p, const Text& x);
  static Text get(Get& g);
};

// The big-integer encoding: a value in the signed 32-bit range as the byte 0 and its four
// bytes; any other as the byte 1, the sign (1 positive, 0xFF negative), the number k of
// magnitude bytes as a big-endian 64-bit integer and the k bytes, least significant first.
// Reading takes any non-zero tag as the long form and any sign byte other than 1 as negative,
// and accepts redundant forms (a long form of a small value, zero bytes at the top); it fails
// with "Integer too large" for a magnitude beyond Integer::maxBits.
template <>
struct Binary<Integer> {
  static void put(Put& p, const Integer& x);
  static Integer get(Get& g);
};

// The std types below have a table only where each part has one, so that BinaryType answers
// for the whole type.
template <BinaryType T>
struct Binary<std::vector<T>> {
  static void put(Put& p, const std::vector<T>& xs) { base::putList(p, xs); }
  static std::vector<T> get(Get& g) { return base::getList<T>(g); }
};

template <BinaryType A, BinaryType B>
struct Binary<std::pair<A, B>> {
  static void put(Put& p, const std::pair<A, B>& x) {
    p.put(x.first);
    p.put(x.second);
  }
  static std::pair<A, B> get(Get& g) {
    A a = g.get<A>();
    B b = g.get<B>();
    return {std::move(a), std::move(b)};
  }
};

template <BinaryType T>
struct Binary<std::optional<T>> {
  static void put(Put& p, const std::optional<T>& x) {
    p.word8(x ? 1 : 0);
    if (x) p.put(*x);
  }
  static std::optional<T> get(Get& g) {
    if (!detail::getOptionalTag(g)) return std::nullopt;
    return g.get<T>();
  }
};

}  // namespace base
