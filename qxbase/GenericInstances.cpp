/*
 * Builds the type descriptions shared by the Generic specializations in the header, and implements
 * the Integer one. Each description is a function-local static, made on the first call and
 * returned by reference. Most specializations pick a constructor from it by position; Integer
 * carries its value in the constructor's name.
 */
#include "qxbase/GenericInstances.hpp"
#include "qxbase/NoDestroy.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

namespace detail {

const DataType& identityDataType() {
  static const base::NoDestroy<DataType> dt(
      DataType::algebraic("base::Identity", {{"Identity", {"runIdentity"}}}));
  return *dt;
}
const DataType& eitherDataType() {
  // Order matters: toConstr and gunfold use 1 for Left and 2 for Right, so swapping these entries
  // would make a Left report itself as Right.
  static const base::NoDestroy<DataType> dt(
      DataType::algebraic("base::Either", {{"Left"}, {"Right"}}));
  return *dt;
}
const DataType& theseDataType() {
  static const base::NoDestroy<DataType> dt(
      DataType::algebraic("base::These", {{"This"}, {"That"}, {"These"}}));
  return *dt;
}
const DataType& listDataType() {
  static const base::NoDestroy<DataType> dt(
      DataType::algebraic("base::List", {{"[]"}, {"(:)", {}, Fixity::infix(5)}}));
  return *dt;
}
const DataType& nonEmptyDataType() {
  static const base::NoDestroy<DataType> dt(
      DataType::algebraic("base::NonEmpty", {{":|", {}, Fixity::infix(5)}}));
  return *dt;
}
const DataType& integerDataType() {
  static const base::NoDestroy<DataType> dt(DataType::primitive("base::Integer", DataRep::None));
  return *dt;
}
TypeRep baseTypeRep(std::string_view name, std::vector<TypeRep> args) {
  return TypeRep(TyCon{"qxbase", "base", std::string(name)}, std::move(args));
}

}  // namespace detail

TypeRep Generic<Integer>::typeRep() { return detail::baseTypeRep("Integer", {}); }

Constructor Generic<Integer>::toConstr(const Integer& x) {
  return Constructor::opaque(detail::integerDataType(), x.toString());
}

Integer Generic<Integer>::gunfold(const Constructor& c, FieldReader&) {
  // Comparing the type first refuses another type's constructor even if its name reads as a
  // number.
  const auto n =
      c.dataType() == detail::integerDataType() ? Integer::fromString(c.name()) : std::nullopt;
  // This call must not return, since the dereference below needs a value.
  if (!n) detail::gunfoldMismatch(c, detail::integerDataType());
  return *n;
}

}  // namespace base
