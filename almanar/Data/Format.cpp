// The compiled part of the format descriptions: the failure texts, the literal reader, and
// the rendering and scanning of numbers.
#include "Data/Format.hpp"

#include <string>

#include "qxbase/Error.hpp"
#include "qxbase/Show.hpp"

namespace Data::Format {

namespace detail {

void formatShowBadValue() {
  // formatShow dereferences its optional right after this call and the declaration is
  // [[noreturn]], so raise must not come back here.
  base::raise("formatShow: bad value",
              base::CallSite{"error", "almanar", "Data.Format", "src/Data/Format", 72, 16, 72, 21});
}

std::string noParseMessage(std::string_view input) {
  std::string out = "no parse of ";
  base::showLitString(input, out);
  return out;
}

std::string multipleParsesMessage(std::string_view input) {
  std::string out = "multiple parses of ";
  base::showLitString(input, out);
  return out;
}

Reader<base::Unit> literalReader(std::string s) {
  return base::read::make<base::Lazy<base::Unit>>(
      [s = std::move(s)](base::read::Input& in, std::size_t pos, int,
                         base::read::Sink<base::Lazy<base::Unit>> k) {
        // Near the end of the input substr yields fewer bytes than s, so the comparison fails
        // without a length check. An empty s matches at every position and consumes nothing.
        if (in.text().substr(pos, s.size()) == s) k(base::Lazy<base::Unit>(), pos + s.size());
      });
}

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The padded form of u: "0"s before the integer part up to the digit count, then the
// decimal part trimmed.
std::string padded(std::optional<std::int64_t> digits, std::string_view u) {
  const std::size_t dot = u.find('.');
  const std::string_view intPart = u.substr(0, dot);
  // The dot stays with the decimal part, so ".00" trims to "." and then to nothing, while ".50"
  // becomes ".5".
  const std::string_view decPart = dot == std::string_view::npos ? "" : u.substr(dot);
  std::string out;
  // Comparing as signed numbers first keeps the difference positive before the cast; a negative or
  // small count pads nothing. With a count of 3, "7.50" gives "00", "7" and ".5".
  if (digits && *digits > static_cast<std::int64_t>(intPart.size()))
    out.assign(static_cast<std::size_t>(*digits - static_cast<std::int64_t>(intPart.size())), '0');
  out += intPart;
  out += trimTrailing(std::string(decPart));
  return out;
}
}  // namespace

std::optional<std::string> showNumberText(SignOption signOpt, std::optional<std::int64_t> digits,
                                          std::string_view r) {
  if (!r.empty() && r.front() == '-') {
    if (signOpt == SignOption::NoSign) return std::nullopt;
    // The sign is cut off before padding and so takes no digit place: "-5" with a count of 3
    // becomes "-005".
    return "-" + padded(digits, r.substr(1));
  }
  if (signOpt == SignOption::PosNegSign) return "+" + padded(digits, r);
  return padded(digits, r);
}

const std::shared_ptr<const std::string>& SharedDigits::get() {
  if (!made_) {
    std::string text(run_);
    // One byte replaces another, so lengths measured on the input still select the right prefix of
    // this copy.
    if (separatorAt_ != std::string_view::npos) text[separatorAt_] = '.';
    made_ = std::make_shared<const std::string>(std::move(text));
  }
  return made_;
}

std::optional<std::int64_t> shortDigits(std::string_view digits) noexcept {
  // Eighteen nines still fit in std::int64_t, so the loop below cannot overflow.
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  std::int64_t v = 0;
  for (char c : digits) {
    if (!isDigit(c)) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

void scanNumber(std::string_view input, std::size_t pos, SignOption signOpt,
                std::optional<std::int64_t> digits, bool fraction,
                base::read::FnRef<void(const NumberReading&)> k) {
  // The readings after the sign, from position at.
  auto unsigned_ = [&](std::size_t at, bool negative) {
    std::size_t run = at;
    while (run < input.size() && isDigit(input[run])) ++run;
    const std::size_t longest = run - at;
    std::size_t count = longest;  // the digits of the readings that may take a fraction
    if (digits) {
      // A negative count is treated as zero, which keeps the cast from producing a huge length.
      count = *digits > 0 ? static_cast<std::size_t>(*digits) : 0;
      if (count > longest) return;
    } else if (longest == 0) {
      return;
    }
    const std::size_t end = at + count;
    // A fraction can follow only the digits that end at a separator.
    std::size_t fracRun = end;
    // With a digit count of 2, "1234.5" has a "3" at end, so no fraction is tried.
    if (fraction && end < input.size() && (input[end] == '.' || input[end] == ',')) {
      fracRun = end + 1;
      while (fracRun < input.size() && isDigit(input[fracRun])) ++fracRun;
    }
    SharedDigits shared(input.substr(at, fracRun - at),
                        fracRun > end ? count : std::string_view::npos);
    // A given count allows one length only, even zero, which yields an empty text. Without a
    // count, "123" yields "1", "12" and "123".
    const std::size_t first = digits ? count : 1;
    for (std::size_t l = first; l <= count; ++l)
      k(NumberReading{input.substr(at, l), false, negative, at + l, shared});
    // Starting at end + 2 demands a digit after the separator: "12,34" adds "12,3" and "12,34",
    // but "12," adds nothing.
    for (std::size_t f = end + 2; f <= fracRun; ++f)
      k(NumberReading{input.substr(at, f - at), true, negative, f, shared});
  };
  const bool minus = pos < input.size() && input[pos] == '-';
  const bool plus = pos < input.size() && input[pos] == '+';
  switch (signOpt) {
    case SignOption::NoSign:
      unsigned_(pos, false);
      break;
    case SignOption::NegSign:
      if (minus) unsigned_(pos + 1, true);
      // On a "-" this finds no digits and yields nothing, unless the digit count is zero or less.
      unsigned_(pos, false);
      break;
    case SignOption::PosNegSign:
      if (minus || plus) unsigned_(pos + 1, minus);
      break;
  }
}

}  // namespace detail

std::string trimTrailing(std::string u) {
  while (!u.empty()) {
    // A lone dot does not end in "0", so it needs its own test.
    if (u == ".") return std::string();
    if (u.back() != '0') break;
    u.pop_back();
  }
  return u;
}

Format<base::Unit> literalFormat(std::string s) {
  // The reader takes its copy before s is moved into the renderer below.
  Reader<base::Unit> read = detail::literalReader(s);
  return Format<base::Unit>{
      [s = std::move(s)](const base::Unit&) { return std::optional<std::string>(s); },
      std::move(read)};
}

}  // namespace Data::Format
