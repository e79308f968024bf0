#include "Data/Brevetta/Internal/Reflect.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "qxbase/Error.hpp"
#include "qxbase/NoDestroy.hpp"

namespace Data::Brevetta::Internal {

const base::DataType& brevettaDataType() {
  static const base::NoDestroy<base::DataType> dt(
      base::DataType::algebraic("Data.Brevetta", {{"fromString"}}));
  return *dt;
}

}  // namespace Data::Brevetta::Internal

namespace base {

TypeRep Generic<Data::Brevetta::Internal::Brevetta>::typeRep() {
  return TypeRep(TyCon{"brevetta", "Data.Brevetta.Internal", "Brevetta"});
}

Data::Brevetta::Internal::Brevetta Generic<Data::Brevetta::Internal::Brevetta>::gunfold(
    const Constructor& c, FieldReader& r) {
  // index() raises for a constructor of a type that is not algebraic.
  if (c.index() != 1)
    raise("gunfold", CallSite{"error", "brevetta", "Data.Brevetta.Internal",
                              "src/Data/Brevetta/Internal", 187, 10, 187, 15});
  const List<char32_t> chars = r.read<List<char32_t>>();
  std::u32string s;
  for (char32_t ch : chars) s.push_back(ch);
  return Data::Brevetta::Internal::fromString(std::u32string_view(s));
}

namespace {

bool isHexDigit(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

}  // namespace

void Lift<Data::Brevetta::Internal::Brevetta>::lift(const Data::Brevetta::Internal::Brevetta& t,
                                                    std::string& out) {
  out += "Data::Brevetta::Internal::fromString(";
  std::string lit = "U\"";
  std::size_t count = 0;
  bool nul = false, afterHex = false;
  static constexpr char kHex[] = "0123456789abcdef";
  for (char32_t c : Data::Brevetta::Internal::toString(t)) {
    ++count;
    nul |= c == 0;
    if (c >= 0x20 && c < 0x7f) {
      // A hex escape would take a following hex digit as its own: end the literal there.
      if (afterHex && isHexDigit(c)) lit += "\" U\"";
      if (c == U'"' || c == U'\\') lit += '\\';
      lit += static_cast<char>(c);
      afterHex = false;
    } else {
      lit += "\\x";
      int shift = 28;
      while (shift > 0 && ((c >> shift) & 0xf) == 0) shift -= 4;
      for (; shift >= 0; shift -= 4) lit += kHex[(c >> shift) & 0xf];
      afterHex = true;
    }
  }
  lit += '"';
  // A literal converted to a view stops at its first NUL unless the length is given.
  if (nul) {
    out += "std::u32string_view(";
    out += lit;
    out += ", ";
    out += std::to_string(count);
    out += ')';
  } else {
    out += lit;
  }
  out += ')';
}

}  // namespace base
