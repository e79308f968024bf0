#include "Data/Ardentine.hpp"

#include <cstring>
#include <string_view>
#include <vector>

#include "qxbase/Error.hpp"

namespace Data::Ardentine {

namespace {

using base::Integer;

// Inputs below this length accumulate digit by digit; so do chunk counts at or below it.
constexpr std::size_t plainBelow = 40;
constexpr std::int64_t pairAbove = 40;

bool allDigits(const std::uint8_t* p, std::size_t n) noexcept {
  // Eight bytes at a time: a digit is 0x30 to 0x39, so its high nibble is 3 and stays 3 when
  // 6 is added to it (a low nibble of 10 or more carries into the high one).
  constexpr std::uint64_t high = 0xF0F0F0F0F0F0F0F0ULL, threes = 0x3030303030303030ULL;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if ((w & high) != threes || ((w + 0x0606060606060606ULL) & high) != threes) return false;
  }
  for (; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

// The value of ASCII digits only (checked by the caller), by base::Integer's reading of
// decimal text for long input: GMP's subquadratic conversion, into a result sized before GMP
// is called and with GMP's scratch space taken recoverably, so that running out of memory
// throws std::bad_alloc instead of ending the process.
Integer fromDigits(const std::uint8_t* p, std::size_t n) {
  while (n > 0 && *p == '0') ++p, --n;
  if (n <= 19) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
    return Integer(v);
  }
  // A value beyond Integer::maxBits is refused with std::length_error before any work.
  return *Integer::fromString(std::string_view(reinterpret_cast<const char*>(p), n));
}

// Horner's rule over digit values, whatever they are.
template <class Digits>
Integer plain(const Digits& digits) {
  Integer v;
  for (std::int64_t d : digits) v = v * Integer(10) + Integer(d);
  return v;
}

std::int64_t byteDigit(std::uint8_t b) noexcept { return std::int64_t{b} - 48; }
std::int64_t charDigit(char32_t c) noexcept { return static_cast<std::int64_t>(c) - 48; }

// The code points of a character string; an ill-formed sequence reads as U+FFFD.
std::vector<std::int64_t> characterDigits(std::string_view s) {
  std::vector<std::int64_t> out;
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  std::size_t i = 0;
  while (i < s.size()) {
    const base::utf8::Decoded d = base::utf8::decode(p + i, s.size() - i);
    out.push_back(charDigit(d.c));
    i += d.len;
  }
  return out;
}

// The code points of a well-formed text, by its lead bytes: two, three or four leading one
// bits start a sequence of that many bytes; any other byte stands alone.
std::vector<std::int64_t> textDigits(const std::uint8_t* p, std::size_t n) {
  std::vector<std::int64_t> out;
  out.reserve(n);
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t b = p[i];
    std::size_t len = 1;
    char32_t c = b;
    if (b >= 0xF0 && b < 0xF8) {
      len = 4;
      c = b & 0x07;
    } else if (b >= 0xE0 && b < 0xF0) {
      len = 3;
      c = b & 0x0F;
    } else if (b >= 0xC0 && b < 0xE0) {
      len = 2;
      c = b & 0x1F;
    }
    if (len > n - i) len = n - i;  // never past the end, whatever the bytes
    for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (p[i + k] & 0x3F);
    out.push_back(charDigit(c));
    i += len;
  }
  return out;
}

// Two-digit chunks of digit values: the first alone when the count is odd.
std::vector<Integer> pairChunks(const std::vector<std::int64_t>& digits) {
  const std::size_t n = digits.size();
  std::vector<Integer> slots((n + 1) / 2);
  std::size_t slot = 0, i = 0;
  if (n % 2 == 1) slots[slot++] = Integer(digits[i++]);
  for (; i + 1 < n; i += 2) slots[slot++] = Integer(digits[i] * 10 + digits[i + 1]);
  return slots;
}

Integer chunked(std::vector<Integer> slots, std::int64_t n, Integer base) {
  return algorithm(std::span<Integer>(slots), n, std::move(base));
}

Integer byteDigits(const std::uint8_t* p, std::size_t n) {
  if (allDigits(p, n)) return fromDigits(p, n);
  std::vector<std::int64_t> digits(n);
  for (std::size_t i = 0; i < n; ++i) digits[i] = byteDigit(p[i]);
  if (n < plainBelow) return plain(digits);
  std::vector<Integer> slots = pairChunks(digits);
  const auto count = static_cast<std::int64_t>(slots.size());
  return chunked(std::move(slots), count, Integer(100));
}

}  // namespace

Integer fromChar(char32_t c) { return Integer(charDigit(c)); }

Integer algorithm(std::span<Integer> chunks, std::int64_t n, Integer base) {
  if (n <= 0) return Integer(0);
  if (static_cast<std::uint64_t>(n) > chunks.size())
    base::raise("Data.Ardentine.algorithm: more slots used than the chunk array holds");
  while (n > pairAbove) {
    const std::int64_t start = n % 2;
    std::int64_t w = start;
    for (std::int64_t j = start; j < n; j += 2, ++w) {
      Integer a = std::move(chunks[j]);
      Integer b = std::move(chunks[j + 1]);
      chunks[j] = Integer(0);
      chunks[j + 1] = Integer(0);
      chunks[w] = a * base + b;
    }
    base = base * base;
    n = n / 2 + n % 2;
  }
  Integer v;
  for (std::int64_t i = 0; i < n; ++i) v = v * base + chunks[i];
  return v;
}

Integer byteStringToInteger(const base::ByteString& digits) {
  return byteDigits(digits.data(), digits.size());
}

Integer byteStringToInteger(std::string_view digits) {
  return byteDigits(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size());
}

Integer stringToInteger(std::string_view digits) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(digits.data());
  if (allDigits(p, digits.size())) return fromDigits(p, digits.size());
  const std::vector<std::int64_t> chars = characterDigits(digits);
  return stringToIntegerWithLen(digits, static_cast<std::int64_t>(chars.size()));
}

Integer stringToIntegerWithLen(std::string_view digits, std::int64_t len) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(digits.data());
  const bool ascii = allDigits(p, digits.size());
  if (ascii && (len < static_cast<std::int64_t>(plainBelow) ||
                len == static_cast<std::int64_t>(digits.size())))
    return fromDigits(p, digits.size());
  const std::vector<std::int64_t> chars = characterDigits(digits);
  if (len < static_cast<std::int64_t>(plainBelow)) return plain(chars);
  // len chunks' worth of slots, of which only those the string fills are kept; the others
  // are zero chunks at the least significant end, a factor of 100 each.
  const std::int64_t slots = len / 2 + len % 2;
  const bool odd = len % 2 == 1;
  if (odd && chars.empty()) return Integer(0);
  std::vector<Integer> filled;
  filled.reserve(std::min<std::size_t>(static_cast<std::size_t>(slots), chars.size()));
  std::size_t i = 0;
  if (odd) filled.push_back(Integer(chars[i++]));
  for (; i + 1 < chars.size() && static_cast<std::int64_t>(filled.size()) < slots; i += 2)
    filled.push_back(Integer(chars[i] * 10 + chars[i + 1]));
  const auto count = static_cast<std::int64_t>(filled.size());
  Integer v = chunked(std::move(filled), count, Integer(100));
  if (count == slots || v.signum() == 0) return v;
  return v * Integer(100).pow(slots - count);
}

Integer textToInteger(const base::Text& digits) {
  const std::uint8_t* p = digits.data();
  const std::size_t n = digits.bytes().size();
  if (allDigits(p, n)) return fromDigits(p, n);
  const std::vector<std::int64_t> chars = textDigits(p, n);
  if (n < plainBelow) return plain(chars);
  std::vector<Integer> slots(n);
  for (std::size_t i = 0; i < chars.size(); ++i) slots[i] = Integer(chars[i]);
  return chunked(std::move(slots), static_cast<std::int64_t>(chars.size()), Integer(10));
}

}  // namespace Data::Ardentine
