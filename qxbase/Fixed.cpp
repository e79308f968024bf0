// The text form of fixed-point numbers.
#include "qxbase/Fixed.hpp"

namespace base::detail {

void showFixedCount(bool chopTrailingZeros, const Integer& count, std::int64_t resolution,
                    int digits, std::string& out) {
  // The sign is written first because a whole part of 0 cannot carry it: -5 at resolution 1000
  // gives "-0.005".
  if (count.signum() < 0) {
    out.push_back('-');
    showFixedCount(chopTrailingZeros, -count, resolution, digits, out);
    return;
  }
  auto [whole, fraction] = count.quotRem(Integer(resolution));
  out += whole.toString();
  if (digits == 0 || (chopTrailingZeros && fraction.signum() == 0)) return;
  std::string f = fraction.toString();  // below 10^digits
  // Leading zeros hold place value: 1050 at resolution 1000 leaves 50, padded to "050" and, when
  // chopping, cut to "05".
  std::string text(static_cast<std::size_t>(digits) - f.size(), '0');
  text += f;
  if (chopTrailingZeros) text.erase(text.find_last_not_of('0') + 1);
  out.push_back('.');
  out += text;
}

}  // namespace base::detail
