/*
 * Builds the reflection descriptors of the two URI records, and rebuilds a record by checking the
 * given constructor against its descriptor and then reading the fields one by one.
 */
#include "Ostrel/Types.hpp"

#include "qxbase/NoDestroy.hpp"

namespace Ostrel {

const base::DataType& uriDataType() {
  // Built on the first call and shared by later ones; the field names stand in the order in which
  // fieldValues lists the values and gunfold reads them.
  static const base::NoDestroy<base::DataType> dt(base::DataType::algebraic(
      "Ostrel.URI",
      {{"URI", {"uriScheme", "uriAuthority", "uriPath", "uriQuery", "uriFragment"}}}));
  return *dt;
}

const base::DataType& uriAuthDataType() {
  static const base::NoDestroy<base::DataType> dt(base::DataType::algebraic(
      "Ostrel.URIAuth", {{"URIAuth", {"uriUserInfo", "uriRegName", "uriPort"}}}));
  return *dt;
}

}  // namespace Ostrel

namespace base {

Ostrel::URIAuth Generic<Ostrel::URIAuth>::gunfold(const Constructor& c, FieldReader& r) {
  if (!(c.dataType() == Ostrel::uriAuthDataType())) {
    detail::gunfoldMismatch(c, Ostrel::uriAuthDataType());
  }
  detail::gunfoldIndex(c, 1);
  Ostrel::URIAuth a;
  // The reads carry no field name, so their order alone decides which text lands where; swapping
  // two would still compile.
  a.uriUserInfo = r.read<std::string>();
  a.uriRegName = r.read<std::string>();
  a.uriPort = r.read<std::string>();
  return a;
}

Ostrel::URI Generic<Ostrel::URI>::gunfold(const Constructor& c, FieldReader& r) {
  if (!(c.dataType() == Ostrel::uriDataType())) detail::gunfoldMismatch(c, Ostrel::uriDataType());
  detail::gunfoldIndex(c, 1);
  Ostrel::URI u;
  u.uriScheme = r.read<std::string>();
  // Read as an optional, the type fieldValues stores, so an absent authority stays distinct from
  // one with three empty texts.
  u.uriAuthority = r.read<std::optional<Ostrel::URIAuth>>();
  u.uriPath = r.read<std::string>();
  u.uriQuery = r.read<std::string>();
  u.uriFragment = r.read<std::string>();
  return u;
}

}  // namespace base
