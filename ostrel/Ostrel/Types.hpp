// The URI records: `URI` (scheme, optional authority, path, query, fragment) and `URIAuth`
// (user information, host, port). Every component is the text the input spelled, with its
// delimiter attached (the scheme ends with ':', the user information with '@', the port
// starts with ':', the query with '?', the fragment with '#'), so rendering is concatenation.
// An absent component is the empty text; only the authority has a separate absent state.
// The records validate nothing: any field values may be put together.
//
// Tables: equality and ordering (field by field in declaration order), the text forms (a URI
// renders as its text, an authority as its record form, both with a password masked), deep
// evaluation, reflection ("Ostrel.URI", "Ostrel.URIAuth"), the sum-of-products representation
// (the same data type, constructor and field names) and compile-time embedding.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "qxbase/Generic.hpp"
#include "qxbase/GenericRep.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Lift.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Show.hpp"

namespace Ostrel {

struct URIAuth {
  std::string uriUserInfo;  // "user:pass@", or empty
  std::string uriRegName;   // host as written; an IP literal keeps its brackets
  std::string uriPort;      // ":80", or empty

  friend bool operator==(const URIAuth&, const URIAuth&) = default;
  friend std::strong_ordering operator<=>(const URIAuth&, const URIAuth&) = default;
};

struct URI {
  std::string uriScheme;                // "foo:", or empty for a relative reference
  std::optional<URIAuth> uriAuthority;  // present exactly when the text had "//"
  std::string uriPath;                  // as written
  std::string uriQuery;                 // "?q", "?" alone for an empty query, or empty
  std::string uriFragment;              // "#f", "#" alone for an empty fragment, or empty

  // Strings compare by character code (bytes as unsigned, which is code-point order for
  // UTF-8), a proper prefix first; an absent authority orders before a present one.
  friend bool operator==(const URI&, const URI&) = default;
  friend std::strong_ordering operator<=>(const URI&, const URI&) = default;
};

// The field accessors as plain operations.
inline const std::string& uriScheme(const URI& u) noexcept { return u.uriScheme; }
inline const std::optional<URIAuth>& uriAuthority(const URI& u) noexcept { return u.uriAuthority; }
inline const std::string& uriPath(const URI& u) noexcept { return u.uriPath; }
inline const std::string& uriQuery(const URI& u) noexcept { return u.uriQuery; }
inline const std::string& uriFragment(const URI& u) noexcept { return u.uriFragment; }
inline const std::string& uriUserInfo(const URIAuth& a) noexcept { return a.uriUserInfo; }
inline const std::string& uriRegName(const URIAuth& a) noexcept { return a.uriRegName; }
inline const std::string& uriPort(const URIAuth& a) noexcept { return a.uriPort; }

namespace detail {
// The objects behind nullURI and nullURIAuth, never destroyed: a static object's destructor
// may still use them at exit.
inline const base::NoDestroy<URI> nullURI;
inline const base::NoDestroy<URIAuth> nullURIAuth;
}  // namespace detail

// No authority and four empty texts; orders before every other URI.
inline const URI& nullURI = *detail::nullURI;
// Three empty texts.
inline const URIAuth& nullURIAuth = *detail::nullURIAuth;

// The data types for reflection: "Ostrel.URI" with the one constructor "URI" and
// "Ostrel.URIAuth" with "URIAuth", fields named as above.
const base::DataType& uriDataType();
const base::DataType& uriAuthDataType();

namespace detail {
// Appends the URI text with the password masked (the rendering of Show<URI>).
void appendURI(const URI& u, std::string& out);
// Appends the authority's record form with the password masked (Show<URIAuth>).
void appendURIAuth(int d, const URIAuth& a, std::string& out);
}  // namespace detail

}  // namespace Ostrel

namespace base {

// The URI text with the password masked, at every precedence: the scheme, "//" and the
// authority when present (user information through defaultUserInfoMap), path, query,
// fragment, each as stored. A list renders as "[a:b,c:d]".
template <>
struct Show<Ostrel::URI> : ShowDefaults<Ostrel::URI> {
  static void showsPrec(int, const Ostrel::URI& u, std::string& out) {
    Ostrel::detail::appendURI(u, out);
  }
};

// "URIAuth {uriUserInfo = "...", uriRegName = "...", uriPort = "..."}", parenthesised at
// precedence 11 and above. The user information is shown as the URI text shows it: a
// password is masked as ":...@" and never appears in the clear.
template <>
struct Show<Ostrel::URIAuth> : ShowDefaults<Ostrel::URIAuth> {
  static void showsPrec(int d, const Ostrel::URIAuth& a, std::string& out) {
    Ostrel::detail::appendURIAuth(d, a, out);
  }
};

// Deep evaluation: the fields are plain strings, evaluated when the record is built; rnf
// visits each of them.
template <>
struct NFData<Ostrel::URIAuth> {
  static void rnf(const Ostrel::URIAuth& a) {
    base::rnf(a.uriUserInfo);
    base::rnf(a.uriRegName);
    base::rnf(a.uriPort);
  }
};
template <>
struct NFData<Ostrel::URI> {
  static void rnf(const Ostrel::URI& u) {
    base::rnf(u.uriScheme);
    base::rnf(u.uriAuthority);
    base::rnf(u.uriPath);
    base::rnf(u.uriQuery);
    base::rnf(u.uriFragment);
  }
};

// Reflection: one prefix constructor applied to the fields in declaration order.
template <>
struct Generic<Ostrel::URIAuth> {
  static TypeRep typeRep() { return TypeRep(TyCon{"ostrel", "Ostrel", "URIAuth"}); }
  static DataType dataTypeOf() { return Ostrel::uriAuthDataType(); }
  static Constructor toConstr(const Ostrel::URIAuth&) { return dataTypeOf().indexConstr(1); }
  static std::vector<AnyData> fieldValues(const Ostrel::URIAuth& a) {
    return {a.uriUserInfo, a.uriRegName, a.uriPort};
  }
  static Ostrel::URIAuth gunfold(const Constructor& c, FieldReader& r);
};
template <>
struct Generic<Ostrel::URI> {
  static TypeRep typeRep() { return TypeRep(TyCon{"ostrel", "Ostrel", "URI"}); }
  static DataType dataTypeOf() { return Ostrel::uriDataType(); }
  static Constructor toConstr(const Ostrel::URI&) { return dataTypeOf().indexConstr(1); }
  static std::vector<AnyData> fieldValues(const Ostrel::URI& u) {
    return {u.uriScheme, u.uriAuthority, u.uriPath, u.uriQuery, u.uriFragment};
  }
  static Ostrel::URI gunfold(const Constructor& c, FieldReader& r);
};

// The sum-of-products representation: the one constructor of each record with its fields in
// declaration order, named as in reflection.
template <>
struct GenericRep<Ostrel::URIAuth> {
  using UserInfo = rep::Named<"uriUserInfo", std::string>;
  using RegName = rep::Named<"uriRegName", std::string>;
  using Port = rep::Named<"uriPort", std::string>;
  using Rep =
      rep::Sum<"Ostrel.URIAuth", rep::Con<"URIAuth", rep::Product<UserInfo, RegName, Port>>>;

  static Rep from(const Ostrel::URIAuth& a) {
    using C = std::variant_alternative_t<0, decltype(Rep::alternative)>;
    return Rep{C{{{UserInfo{{a.uriUserInfo}}, RegName{{a.uriRegName}}, Port{{a.uriPort}}}}}};
  }
  static Ostrel::URIAuth to(const Rep& r) {
    const auto& [userInfo, regName, port] = std::get<0>(r.alternative).product.fields;
    return Ostrel::URIAuth{userInfo.value, regName.value, port.value};
  }
};
template <>
struct GenericRep<Ostrel::URI> {
  using Scheme = rep::Named<"uriScheme", std::string>;
  using Authority = rep::Named<"uriAuthority", std::optional<Ostrel::URIAuth>>;
  using Path = rep::Named<"uriPath", std::string>;
  using Query = rep::Named<"uriQuery", std::string>;
  using Fragment = rep::Named<"uriFragment", std::string>;
  using Rep = rep::Sum<"Ostrel.URI",
                       rep::Con<"URI", rep::Product<Scheme, Authority, Path, Query, Fragment>>>;

  static Rep from(const Ostrel::URI& u) {
    using C = std::variant_alternative_t<0, decltype(Rep::alternative)>;
    return Rep{C{{{Scheme{{u.uriScheme}}, Authority{{u.uriAuthority}}, Path{{u.uriPath}},
                   Query{{u.uriQuery}}, Fragment{{u.uriFragment}}}}}};
  }
  static Ostrel::URI to(const Rep& r) {
    const auto& [scheme, authority, path, query, fragment] =
        std::get<0>(r.alternative).product.fields;
    return Ostrel::URI{scheme.value, authority.value, path.value, query.value, fragment.value};
  }
};

// Compile-time embedding: the constructor with each field given by name,
// "Ostrel::URI{.uriScheme = ..., .uriAuthority = ..., ...}".
template <>
struct Lift<Ostrel::URIAuth> {
  static void lift(const Ostrel::URIAuth& a, std::string& out) {
    liftRecord(out, "Ostrel::URIAuth", liftField("uriUserInfo", a.uriUserInfo),
               liftField("uriRegName", a.uriRegName), liftField("uriPort", a.uriPort));
  }
  static void typeName(std::string& out) { out += "Ostrel::URIAuth"; }
};
template <>
struct Lift<Ostrel::URI> {
  static void lift(const Ostrel::URI& u, std::string& out) {
    liftRecord(out, "Ostrel::URI", liftField("uriScheme", u.uriScheme),
               liftField("uriAuthority", u.uriAuthority), liftField("uriPath", u.uriPath),
               liftField("uriQuery", u.uriQuery), liftField("uriFragment", u.uriFragment));
  }
  static void typeName(std::string& out) { out += "Ostrel::URI"; }
};

template <>
inline constexpr bool enableInterop<Ostrel::URI> = true;
template <>
inline constexpr bool enableInterop<Ostrel::URIAuth> = true;

}  // namespace base

namespace Ostrel {
using base::operator<<;
}  // namespace Ostrel
