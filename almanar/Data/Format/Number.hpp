// Number descriptions: signs (optional or mandatory) and numbers with a sign option and an
// optional digit count, written with the type's text rendering and read through its text
// reading.
//
// Reading a number yields every reading: with no digit count every length of the digit run,
// with NegSign the reading with the "-" and the one without, with a fraction (decimalFormat)
// the readings with and without it. The digits (and the fraction, with "," made ".") are
// converted by base::readOrRaise<T> when the value is first used (after a "-", the signed
// text when the type reads it, otherwise the negation of the digits); a text the type rejects
// (a fraction for an integer type, no digits at all for a digit count of zero) is a broken
// contract raised then, not a failed reading. The digit text is kept once per reading
// position and shared by the readings made there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Data/Format/Core.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Num.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"

namespace Data::Format {

enum class SignOption : std::uint8_t { NoSign, NegSign, PosNegSign };
inline constexpr SignOption NoSign = SignOption::NoSign;
inline constexpr SignOption NegSign = SignOption::NegSign;
inline constexpr SignOption PosNegSign = SignOption::PosNegSign;

// u without trailing zeros: "" stays "", "." becomes "", a string ending in "0" loses it and
// is trimmed again; any other string is unchanged.
std::string trimTrailing(std::string u);

namespace detail {
// The number text r (a type's text rendering) with the sign option and digit count applied.
std::optional<std::string> showNumberText(SignOption signOpt, std::optional<std::int64_t> digits,
                                          std::string_view r);

// The text of the readings at one position: the input's digits (and fraction, its separator
// made "."), copied once, on the first request, and shared by the deferred values made there.
class SharedDigits {
 public:
  SharedDigits(std::string_view run, std::size_t separatorAt) noexcept
      : run_(run), separatorAt_(separatorAt) {}
  const std::shared_ptr<const std::string>& get();

 private:
  std::string_view run_;
  std::size_t separatorAt_;  // npos: no separator
  std::shared_ptr<const std::string> made_;
};

// One reading of a number: its text is `text` (the input bytes, digits only unless
// `hasFraction`), the first `text.size()` bytes of shared.get(); the value negated when
// `negative`; `end` is the position after it.
struct NumberReading {
  std::string_view text;
  bool hasFraction;
  bool negative;
  std::size_t end;
  SharedDigits& shared;
};
// Calls k with every reading of a number at pos.
void scanNumber(std::string_view input, std::size_t pos, SignOption signOpt,
                std::optional<std::int64_t> digits, bool fraction,
                base::read::FnRef<void(const NumberReading&)> k);

// The value of a short run of digits (at most 18, no fraction) for the types whose text
// reading surely accepts it and gives exactly this value: the machine integers wide enough
// and base::Integer. Empty otherwise: the text then goes to the type's own reading.
std::optional<std::int64_t> shortDigits(std::string_view digits) noexcept;
template <class T>
std::optional<T> quickNumber(std::string_view digits, bool negative) {
  if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, long long> ||
                std::is_same_v<T, long> || std::is_same_v<T, base::Integer>) {
    if (std::optional<std::int64_t> v = shortDigits(digits)) return T(negative ? -*v : *v);
  }
  return std::nullopt;
}

// The conversion of a reading's text, run when the value is first used.
template <class T>
T convertNumber(std::string_view text, bool negative) {
  if (negative) {
    // The signed text first, so that a least value whose magnitude the type cannot hold
    // (-9223372036854775808 for std::int64_t) reads back.
    std::string signedText = "-";
    signedText += text;
    if (std::optional<T> x = base::readMaybe<T>(signedText)) return std::move(*x);
    return base::negate(base::readOrRaise<T>(text));
  }
  return base::readOrRaise<T>(text);
}

template <class T>
Reader<T> numberReader(SignOption signOpt, std::optional<std::int64_t> digits, bool fraction) {
  return base::read::make<base::Lazy<T>>(
      [=](base::read::Input& in, std::size_t pos, int, base::read::Sink<base::Lazy<T>> k) {
        detail::scanNumber(in.text(), pos, signOpt, digits, fraction, [&](const NumberReading& r) {
          // A short run of digits that the type surely reads is converted at once: the same
          // value the deferred conversion would give, without a cell.
          if (!r.hasFraction) {
            if (std::optional<T> x = detail::quickNumber<T>(r.text, r.negative)) {
              k(base::Lazy<T>(std::move(*x)), r.end);
              return;
            }
          }
          k(base::Lazy<T>::defer([text = r.shared.get(), length = r.text.size(),
                                  negative = r.negative]() -> T {
              return detail::convertNumber<T>(std::string_view(*text).substr(0, length), negative);
            }),
            r.end);
        });
      });
}
}  // namespace detail

// The rendering both number descriptions use: show(t), absent for a negative value with
// NoSign, "+" in front of a non-negative one with PosNegSign, the integer part padded with
// "0" to the digit count (never cut, the sign not counted), the decimal part trimmed.
template <class T>
std::optional<std::string> showNumber(SignOption signOpt, std::optional<std::int64_t> digits,
                                      const T& t) {
  return detail::showNumberText(signOpt, digits, base::show(t));
}

// A number without a fraction.
template <class T>
Format<T> integerFormat(SignOption signOpt, std::optional<std::int64_t> digits) {
  return Format<T>{[=](const T& t) { return Data::Format::showNumber(signOpt, digits, t); },
                   detail::numberReader<T>(signOpt, digits, false)};
}

// A number that may have a fraction after "." or ",".
template <class T>
Format<T> decimalFormat(SignOption signOpt, std::optional<std::int64_t> digits) {
  return Format<T>{[=](const T& t) { return Data::Format::showNumber(signOpt, digits, t); },
                   detail::numberReader<T>(signOpt, digits, true)};
}

// The sign as a number: 1 and 0 render as "", -1 as "-", other values not at all; reads "+"
// as 1, "-" as -1, and otherwise nothing, yielding 1.
template <base::NumType T>
Format<T> optionalSignFormat() {
  const T one = base::fromInteger<T>(1);
  const T zero = base::fromInteger<T>(0);
  const T minusOne = base::negate(one);
  std::vector<std::pair<T, std::string>> table{{one, ""}, {one, "+"}, {zero, ""}, {minusOne, "-"}};
  Format<T> rendering = Data::Format::casesFormat(std::move(table));
  auto read =
      base::read::make<base::Lazy<T>>([one, minusOne](base::read::Input& in, std::size_t pos, int,
                                                      base::read::Sink<base::Lazy<T>> k) {
        const std::string_view s = in.text();
        if (pos < s.size() && s[pos] == '+') return k(base::Lazy<T>(one), pos + 1);
        if (pos < s.size() && s[pos] == '-') return k(base::Lazy<T>(minusOne), pos + 1);
        k(base::Lazy<T>(one), pos);
      });
  return Format<T>{std::move(rendering.formatShowM), std::move(read)};
}

// The sign as a number, always written: casesFormat of (1, "+"), (0, "+"), (-1, "-").
template <base::NumType T>
Format<T> mandatorySignFormat() {
  const T one = base::fromInteger<T>(1);
  return Data::Format::casesFormat(std::vector<std::pair<T, std::string>>{
      {one, "+"}, {base::fromInteger<T>(0), "+"}, {base::negate(one), "-"}});
}

}  // namespace Data::Format
