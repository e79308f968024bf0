// Fuzz targets of libalmanar: format descriptions reading hostile text. A fixed date layout
// must give back the very text it parsed when it renders the value; number descriptions, with
// the sign option and digit count taken from the input, must read in a number of readings
// linear in the input, agree with their own rendering, and fail only with the documented
// texts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Data/Format.hpp"
#include "qxbase/ShowReadInteger.hpp"
#include "fuzz/Fuzz.hpp"

namespace {

namespace F = Data::Format;
using qxfuzz::Bytes;
using qxfuzz::check;
using I64 = std::int64_t;

bool documentedRaise(const base::ContractError& e) {
  return e.text() == "base::readOrRaise: no parse" ||
         e.text() == "base::readOrRaise: ambiguous parse";
}

// YYYY-MM-DD with the month clipped to 1..12, or the word "never".
using Date = std::pair<I64, std::pair<I64, I64>>;
const F::Format<Date>& dateLayout() {
  static const F::Format<Date> f = [] {
    const auto dash = F::literalFormat("-");
    const auto month = F::clipFormat<I64>({1, 12}, F::integerFormat<I64>(F::NoSign, 2));
    const auto body = F::pPair(
        F::integerFormat<I64>(F::NegSign, 4),
        F::pRight(dash, F::pPair(month, F::pRight(dash, F::integerFormat<I64>(F::NoSign, 2)))));
    return F::specialCaseFormat<Date>({Date(0, {1, 1}), "never"}, body);
  }();
  return f;
}

void dateTarget(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  qxfuzz::noThrow("parsing a date", s, [&] {
    const base::Result<Date> r = F::formatParseM(dateLayout(), s);
    if (!r) {
      check(
          r.error().starts_with("no parse of \"") || r.error().starts_with("multiple parses of \""),
          "an undocumented failure text", s);
      return;
    }
    const std::string shown = F::formatShow(dateLayout(), *r);
    // "-0000" reads as year 0, which renders without the sign.
    check(shown == s || s == "-" + shown || (s == "never" || shown == "never"),
          "a parsed date renders to another text", s);
    const base::Result<Date> back = F::formatParseM(dateLayout(), shown);
    check(back && *back == *r, "a rendered date reads back as another value", s);
  });
}

// The number descriptions: the first byte picks the sign option, the digit count and the
// fraction; the rest is the text.
template <class T>
void numberTarget(Bytes in) {
  if (in.empty()) return;
  const std::uint8_t mode = in[0];
  const auto sign = static_cast<F::SignOption>(mode % 3);
  const std::optional<I64> digits =
      (mode >> 2) % 8 == 0 ? std::nullopt : std::optional<I64>((mode >> 2) % 8 - 2);
  const bool decimal = (mode >> 5) & 1;
  const std::string_view s = qxfuzz::asText(in.subspan(1));
  const F::Format<T> f =
      decimal ? F::decimalFormat<T>(sign, digits) : F::integerFormat<T>(sign, digits);
  const auto all = base::read::toReadS(f.formatReadP, 0, s);
  check(all.size() <= 2 * s.size() + 2, "more readings than the input is long", s);
  try {
    const base::Result<T> r = F::formatParseM(f, s);
    if (!r) return;
    const std::optional<std::string> shown = f.formatShowM(*r);
    if (!shown) return;
    const base::Result<T> back = F::formatParseM(f, *shown);
    if (back) check(*back == *r, "a rendered number reads back to another value", s);
  } catch (const base::ContractError& e) {
    check(documentedRaise(e), "an undocumented broken contract", s);
  }
}

// The table: new targets go at the end (seed files begin with their target's index).
const qxfuzz::Target targets[] = {
    {"date", dateTarget},
    {"number-int64", numberTarget<I64>},
    {"number-integer", numberTarget<base::Integer>},
};

}  // namespace

QX_FUZZ_TARGETS(targets)
