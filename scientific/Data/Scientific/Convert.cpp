// Conversions to and from binary floating point: the parts that are not generic.
#include "Data/Scientific/Convert.hpp"

#include <string>

#include "qxbase/Error.hpp"

namespace Data::Scientific::detail {

Scientific fromDigits(const std::vector<int>& ds, std::int64_t e, bool negative) {
  std::string text;
  text.reserve(ds.size() + 1);
  if (negative) text.push_back('-');
  for (int d : ds) text.push_back(static_cast<char>('0' + d));
  return Scientific(*base::Integer::fromString(text), e - static_cast<std::int64_t>(ds.size()));
}

void notFinite() { base::raise("Data.Scientific.fromFloatDigits: argument not finite"); }

}  // namespace Data::Scientific::detail
