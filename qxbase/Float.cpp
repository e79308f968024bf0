// Decoding and encoding of binary floating values, and their shortest decimal digits.
#include "qxbase/Float.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "qxbase/Error.hpp"

namespace base::detail {

namespace {

// The fields of an IEEE binary format stored in the unsigned word W.
template <class W, int fractionBits, int bias>
std::pair<Integer, std::int64_t> decodeBits(W bits, bool finite, const char* name) {
  if (!finite) raise(std::string("base::") + name + ": argument not finite");
  const bool negative = (bits >> (sizeof(W) * 8 - 1)) != 0;
  const W fieldMask = (W{1} << fractionBits) - 1;
  const W fraction = bits & fieldMask;
  const auto biased =
      static_cast<std::int64_t>((bits & ~(W{1} << (sizeof(W) * 8 - 1))) >> fractionBits);
  std::uint64_t m;
  std::int64_t e;
  if (biased == 0) {
    if (fraction == 0) return {Integer(0), 0};
    // A subnormal: shift the mantissa up until its leading one sits where a normal one does.
    const int shift = std::countl_zero(static_cast<std::uint64_t>(fraction)) - (63 - fractionBits);
    m = static_cast<std::uint64_t>(fraction) << shift;
    e = 1 - bias - fractionBits - shift;
  } else {
    m = static_cast<std::uint64_t>(fraction) | (std::uint64_t{1} << fractionBits);
    e = biased - bias - fractionBits;
  }
  const auto sm = static_cast<std::int64_t>(m);
  return {Integer(negative ? -sm : sm), e};
}

template <class F>
std::pair<std::vector<int>, std::int64_t> digitsOf(F x) {
  if (!std::isfinite(x)) raise("base::floatToDigits: argument not finite");
  if (x == F(0)) return {{0}, 0};
  // Shortest round-trip scientific form: "d.ddde+XX" (or "de+XX").
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  std::vector<int> digits;
  const char* p = buf;
  for (; p != r.ptr && *p != 'e'; ++p)
    if (*p != '.') digits.push_back(*p - '0');
  int e10 = 0;
  if (p != r.ptr) {
    ++p;
    if (*p == '+') ++p;
    std::from_chars(p, r.ptr, e10);
  }
  return {std::move(digits), static_cast<std::int64_t>(e10) + 1};
}

}  // namespace

std::pair<Integer, std::int64_t> decodeBinary(double x) {
  return decodeBits<std::uint64_t, 52, 1023>(std::bit_cast<std::uint64_t>(x), std::isfinite(x),
                                             "decodeFloat");
}

std::pair<Integer, std::int64_t> decodeBinary(float x) {
  return decodeBits<std::uint32_t, 23, 127>(std::bit_cast<std::uint32_t>(x), std::isfinite(x),
                                            "decodeFloat");
}

double encodeBinary(const Integer& m, std::int64_t e, BinaryFormat fmt) {
  const int sign = m.signum();
  if (sign == 0) return 0.0;
  const bool negative = sign < 0;
  const Integer mag = m.abs();
  const auto bits = static_cast<std::int64_t>(mag.bitLength());  // at most Integer::maxBits
  // |m| * 2^e lies in [2^(e+bits-1), 2^(e+bits)). Far outside every format's range the
  // answer is known without looking at the digits (and e + bits cannot overflow below).
  constexpr std::int64_t far = 1 << 16;
  if (e > far)
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  if (e < -far - bits) return negative ? -0.0 : 0.0;
  // The 64 leading bits of |m| and whether anything below them is set.
  std::uint64_t top;
  bool sticky = false;
  std::int64_t exp2;
  if (bits <= 64) {
    top = mag.lowWord() << (64 - bits);
    exp2 = e - (64 - bits);
  } else {
    const Integer high = mag.shiftR(bits - 64);
    top = high.lowWord();
    sticky = high.shiftL(bits - 64) != mag;
    exp2 = e + (bits - 64);
  }
  return roundToBinary(top, sticky, exp2, negative, fmt);
}

std::pair<std::vector<int>, std::int64_t> shortestDigits(double x) { return digitsOf(x); }
std::pair<std::vector<int>, std::int64_t> shortestDigits(float x) { return digitsOf(x); }

}  // namespace base::detail
