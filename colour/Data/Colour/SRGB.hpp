// Gamma-encoded sRGB: the encoding and decoding curves, colours to and from encoded
// components in the colour's number type or in a bounded integer type (8-bit above all), and
// the text form "#rrggbb" and the sRGB space.
//
// The curves' constants are exact rationals (0.0031308, 12.92, 0.055, 2.4, 0.04045)
// converted into the number type; the converted constants and the values derived from them
// (1 + 0.055, 1 / 2.4) are formed once per number type, on first use, in that type's own
// arithmetic. The curves map 1 to exactly 1 and 0 to 0; values outside 0..1 pass through
// (the linear segment continues below 0, the power segment above 1) and only the bounded
// conversions clamp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Data/Colour/Internal.hpp"
#include "Data/Colour/RGB.hpp"
#include "Data/Colour/RGBSpace.hpp"
#include "Data/Colour/SRGB/Linear.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Num.hpp"

namespace Data::Colour::SRGB {

using Internal::Colour;
using Linear::rgb;
using Linear::sRGBGamut;
using Linear::toRGB;

// What the curves need of a number type.
template <class A>
concept SRGBNumber = base::FloatingType<A> && std::totally_ordered<A>;

namespace detail {
template <class A>
struct Curve {
  A one;
  A encodeThreshold;  // 0.0031308
  A slope;            // 12.92
  A offset;           // 0.055
  A onePlusOffset;    // 1 + 0.055
  A encodeExponent;   // 1 / 2.4
  A decodeExponent;   // 2.4
  A decodeThreshold;  // 0.04045
};

template <class A>
Curve<A> makeCurve() {
  using base::Rational;
  const A one = base::fromInteger<A>(base::Integer(1));
  const A offset = base::fromRational<A>(Rational(11, 200));
  const A exponent = base::fromRational<A>(Rational(12, 5));
  return Curve<A>{one,
                  base::fromRational<A>(Rational(7827, 2500000)),
                  base::fromRational<A>(Rational(323, 25)),
                  offset,
                  base::plus(one, offset),
                  base::divide(one, exponent),
                  exponent,
                  base::fromRational<A>(Rational(809, 20000))};
}

template <class A>
const Curve<A>& curve() {
  static const base::NoDestroy<Curve<A>> c(detail::makeCurve<A>());
  return *c;
}

// The two hexadecimal digits of a byte (either case) and their value, or nothing.
std::optional<std::uint8_t> hexPair(char hi, char lo) noexcept;
// "#" and two lower-case hexadecimal digits per component.
void showHex24(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::string& out);
[[noreturn]] void readNoParse();
}  // namespace detail

// The sRGB encoding of a linear value: 1 for exactly 1; 12.92 × x at or below 0.0031308
// (negative values too); otherwise (1 + 0.055) × x ** (1 / 2.4) - 0.055.
template <SRGBNumber A>
A transferFunction(const A& x) {
  const detail::Curve<A>& k = detail::curve<A>();
  if (x == k.one) return k.one;
  if (x <= k.encodeThreshold) return base::times(k.slope, x);
  return base::minus(base::times(k.onePlusOffset, base::pow(x, k.encodeExponent)), k.offset);
}

// The linear value of an encoded one: 1 for exactly 1; y / 12.92 at or below 0.04045;
// otherwise ((y + 0.055) / (1 + 0.055)) ** 2.4.
template <SRGBNumber A>
A invTransferFunction(const A& y) {
  const detail::Curve<A>& k = detail::curve<A>();
  if (y == k.one) return k.one;
  if (y <= k.decodeThreshold) return base::divide(y, k.slope);
  return base::pow(base::divide(base::plus(y, k.offset), k.onePlusOffset), k.decodeExponent);
}

// The encoded channels, red, green, blue.
template <SRGBNumber A>
RGB::RGB<A> toSRGB(const Colour<A>& c) {
  A r = SRGB::transferFunction(c.red.value);
  A g = SRGB::transferFunction(c.green.value);
  A b = SRGB::transferFunction(c.blue.value);
  return RGB::RGB<A>{std::move(r), std::move(g), std::move(b)};
}

// The colour of encoded components.
template <SRGBNumber A>
Colour<A> sRGB(const A& r, const A& g, const A& b) {
  A lr = SRGB::invTransferFunction(r);
  A lg = SRGB::invTransferFunction(g);
  A lb = SRGB::invTransferFunction(b);
  return Internal::colourOf(std::move(lr), std::move(lg), std::move(lb));
}

// The encoded channels scaled by the greatest value m of I and quantised: quantize(m × v).
template <base::IntegralType I, class A>
  requires SRGBNumber<A> && base::RealFracType<A> && base::BoundedType<I> RGB::RGB<I> toSRGBBounded(
      const Colour<A>& c) {
    const RGB::RGB<A> e = SRGB::toSRGB(c);
    const A m = base::fromInteger<A>(base::toInteger(base::maxBound<I>()));
    I r = Internal::quantize<I>(base::times(m, e.channelRed));
    I g = Internal::quantize<I>(base::times(m, e.channelGreen));
    I b = Internal::quantize<I>(base::times(m, e.channelBlue));
    return RGB::RGB<I>{r, g, b};
  }

template <class A>
  requires SRGBNumber<A> && base::RealFracType<A> RGB::RGB<std::uint8_t> toSRGB24(
      const Colour<A>& c) {
    return SRGB::toSRGBBounded<std::uint8_t>(c);
  }

// The colour of components of a bounded integer type I: each divided by the greatest value
// of I (both in the number type), then decoded.
template <SRGBNumber A, base::IntegralType I>
  requires base::BoundedType<I> Colour<A> sRGBBounded(const I& r, const I& g, const I& b) {
    const A m = base::fromInteger<A>(base::toInteger(base::maxBound<I>()));
    auto scaled = [&m](const I& v) {
      return base::divide(base::fromInteger<A>(base::toInteger(v)), m);
    };
    const A sr = scaled(r);
    const A sg = scaled(g);
    const A sb = scaled(b);
    return SRGB::sRGB(sr, sg, sb);
  }

template <SRGBNumber A>
Colour<A> sRGB24(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return SRGB::sRGBBounded<A, std::uint8_t>(r, g, b);
}

// "#rrggbb" of toSRGB24 (lower case), then the tail.
template <class A>
  requires SRGBNumber<A> && base::RealFracType<A> std::string sRGB24shows(const Colour<A>& c,
                                                                          std::string_view tail) {
    const RGB::RGB<std::uint8_t> q = SRGB::toSRGB24(c);
    std::string out;
    out.reserve(7 + tail.size());
    detail::showHex24(q.channelRed, q.channelGreen, q.channelBlue, out);
    out.append(tail);
    return out;
  }

template <class A>
  requires SRGBNumber<A> && base::RealFracType<A> std::string sRGB24show(const Colour<A>& c) {
    return SRGB::sRGB24shows(c, {});
  }

// An optional "#" and three pairs of hexadecimal digits (either case) at the very start of s:
// one (colour, rest) pair, or none. Nothing is skipped; the rest is the text after the sixth
// digit.
template <SRGBNumber A>
std::vector<std::pair<Colour<A>, std::string_view>> sRGB24reads(std::string_view s) {
  std::vector<std::pair<Colour<A>, std::string_view>> out;
  std::size_t i = 0;
  if (!s.empty() && s[0] == '#') i = 1;
  if (s.size() < i + 6) return out;
  std::uint8_t v[3];
  for (int k = 0; k < 3; ++k, i += 2) {
    const std::optional<std::uint8_t> p = detail::hexPair(s[i], s[i + 1]);
    if (!p) return out;
    v[k] = *p;
  }
  out.emplace_back(SRGB::sRGB24<A>(v[0], v[1], v[2]), s.substr(i));
  return out;
}

// The colour of a text that sRGB24reads accepts whole; any other text is a broken contract
// ("Data.Colour.SRGB.sRGB24read: no parse").
template <SRGBNumber A>
Colour<A> sRGB24read(std::string_view s) {
  auto parses = SRGB::sRGB24reads<A>(s);
  if (parses.size() != 1 || !parses[0].second.empty()) detail::readNoParse();
  return parses[0].first;
}

// The sRGB space: the sRGB gamut with the encoding curve, its inverse and gamma 1 / (11/5).
template <SRGBNumber A>
RGBSpace::RGBSpace<A> sRGBSpace() {
  const A gamma = base::divide(base::fromInteger<A>(base::Integer(1)),
                               base::fromRational<A>(base::Rational(11, 5)));
  return RGBSpace::RGBSpace<A>{
      sRGBGamut(),
      RGBSpace::TransferFunction<A>{[](const A& x) { return SRGB::transferFunction(x); },
                                    [](const A& y) { return SRGB::invTransferFunction(y); },
                                    base::Lazy<A>(gamma)}};
}

}  // namespace Data::Colour::SRGB
