// Generators and helpers shared by the rendering and reading tests.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qxbase/Either.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/ShowReadInteger.hpp"
#include "qxbase/ShowReadList.hpp"
#include "qxbase/These.hpp"
#include "qxbase/Types.hpp"
#include "support/Laws.hpp"

namespace texttest {

// Every parse of s by p at precedence d, as (value, rest of the text), sorted by the rest.
template <class T>
std::vector<std::pair<T, std::string>> parses(const base::read::Parser<T>& p, std::string_view s,
                                              int d = 0) {
  std::vector<std::pair<T, std::string>> out;
  for (auto& [x, rest] : base::read::toReadS(p, d, s)) {
    out.emplace_back(std::move(x), std::string(rest));
  }
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  return out;
}

// Any double or float, by bit pattern half of the time: NaNs, infinities, subnormals and -0.0
// included. (These generators are compiled once, in TextSupport.cpp.)
rc::Gen<double> genDouble();
rc::Gen<float> genFloat();
// A Unicode scalar value: mostly ASCII, sometimes anything up to 0x10FFFF but a surrogate.
rc::Gen<char32_t> genChar();
// Byte strings: any bytes, so malformed UTF-8 too; digits and escapes are frequent.
rc::Gen<std::string> genBytes();

// A value and the same value: floating values compare by bits, except that every NaN is alike;
// a structure holding a NaN compares by its text.
template <class T>
bool sameValue(const T& a, const T& b) {
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::signbit(a) == std::signbit(b) && a == b;
  } else {
    if (a == b) return true;
    const std::string s = base::show(a);
    return s.find("NaN") != std::string::npos && s == base::show(b);
  }
}

// Reading the rendering back gives the value (testsupport::assertReadsBack), compared with
// sameValue.
template <class T>
void checkRoundTrip(const T& x) {
  testsupport::assertReadsBack(x, [](const T& a, const T& b) { return sameValue(a, b); });
}
// The same on a value drawn from T's arbitrary generator.
template <class T>
void roundTripArbitrary() {
  checkRoundTrip(*rc::gen::arbitrary<T>());
}

// Each text read as a T gives the value beside it, or nothing where that is empty.
template <class T>
void expectReads(const std::vector<std::pair<const char*, std::optional<T>>>& cases) {
  for (const auto& [text, want] : cases) {
    const auto got = base::readMaybe<T>(text);
    EXPECT_EQ(got.has_value(), want.has_value()) << text;
    if (got && want) {
      EXPECT_TRUE(sameValue(*got, *want)) << text << " gave " << base::show(*got);
    }
  }
}

}  // namespace texttest

namespace rc {

template <class T>
struct Arbitrary<std::optional<T>> {
  static Gen<std::optional<T>> arbitrary() {
    return gen::oneOf(gen::just(std::optional<T>()), gen::map(gen::arbitrary<T>(), [](T x) {
                        return std::optional<T>(std::move(x));
                      }));
  }
};

template <>
struct Arbitrary<base::Unit> {
  static Gen<base::Unit> arbitrary() { return gen::just(base::Unit{}); }
};

template <class A, class B>
struct Arbitrary<base::Either<A, B>> {
  static Gen<base::Either<A, B>> arbitrary() {
    using E = base::Either<A, B>;
    return gen::oneOf(
        gen::map(gen::arbitrary<A>(), [](A a) { return E(base::Left<A>(std::move(a))); }),
        gen::map(gen::arbitrary<B>(), [](B b) { return E(base::Right<B>(std::move(b))); }));
  }
};

template <class A, class B>
struct Arbitrary<base::These<A, B>> {
  static Gen<base::These<A, B>> arbitrary() {
    using T = base::These<A, B>;
    return gen::oneOf(
        gen::map(gen::arbitrary<A>(), [](A a) { return T(base::This<A>(std::move(a))); }),
        gen::map(gen::arbitrary<B>(), [](B b) { return T(base::That<B>(std::move(b))); }),
        gen::map(gen::pair(gen::arbitrary<A>(), gen::arbitrary<B>()),
                 [](std::pair<A, B> p) { return T(std::move(p.first), std::move(p.second)); }));
  }
};

template <class A>
struct Arbitrary<base::List<A>> {
  static Gen<base::List<A>> arbitrary() {
    return gen::map(gen::arbitrary<std::vector<A>>(),
                    [](std::vector<A> v) { return base::List<A>::fromRange(v); });
  }
};

template <class A>
struct Arbitrary<base::NonEmpty<A>> {
  static Gen<base::NonEmpty<A>> arbitrary() {
    return gen::map(gen::pair(gen::arbitrary<A>(), gen::arbitrary<std::vector<A>>()),
                    [](std::pair<A, std::vector<A>> p) {
                      return base::NonEmpty<A>(std::move(p.first),
                                               base::List<A>::fromRange(p.second));
                    });
  }
};

}  // namespace rc
