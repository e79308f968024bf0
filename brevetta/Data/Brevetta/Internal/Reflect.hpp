// Reflection and compile-time embedding of Brevetta. Both go through the character string of
// the text: reflection presents a text as the prefix constructor "fromString" (of the data type
// "Data.Brevetta") applied to one field, its characters as a base::List<char32_t>; embedding
// writes the call of fromString on a char32_t string literal of the characters.
#pragma once

#include <string>
#include <vector>

#include "Data/Brevetta/Internal/Core.hpp"
#include "qxbase/Generic.hpp"
#include "qxbase/GenericInstances.hpp"
#include "qxbase/Lift.hpp"
#include "qxbase/List.hpp"

namespace Data::Brevetta::Internal {

// The algebraic data type "Data.Brevetta" with its one constructor "fromString" (prefix, no
// field names); built once and shared.
const base::DataType& brevettaDataType();

}  // namespace Data::Brevetta::Internal

namespace base {

// The field is toString t (reflected as a list of characters). gunfold takes any constructor
// with index 1 and reads that field back through fromString; another index is the broken
// contract "gunfold", a constructor of a type that is not algebraic fails as Constructor::index
// does. Rebuilding from a changed field goes through fromString as well, so a surrogate placed
// in the field comes back as U+FFFD.
template <>
struct Generic<Data::Brevetta::Internal::Brevetta> {
  static TypeRep typeRep();
  static DataType dataTypeOf() { return Data::Brevetta::Internal::brevettaDataType(); }
  static Constructor toConstr(const Data::Brevetta::Internal::Brevetta&) {
    return Data::Brevetta::Internal::brevettaDataType().indexConstr(1);
  }
  static std::vector<AnyData> fieldValues(const Data::Brevetta::Internal::Brevetta& t) {
    return {AnyData(Data::Brevetta::Internal::toString(t))};
  }
  static Data::Brevetta::Internal::Brevetta gunfold(const Constructor& c, FieldReader& r);
};

// `Data::Brevetta::Internal::fromString(U"h\xe9llo")`: printable ASCII as itself, every other
// character as a hex escape (the literal is split where a hex digit follows one), and the
// length given when the characters hold a NUL. The code using it includes
// "Data/Brevetta/Internal.hpp" (or "Data/Brevetta.hpp") and <string_view>.
template <>
struct Lift<Data::Brevetta::Internal::Brevetta> {
  static void lift(const Data::Brevetta::Internal::Brevetta& t, std::string& out);
  static void typeName(std::string& out) { out += "Data::Brevetta::Internal::Brevetta"; }
};

}  // namespace base
