// Shared helpers of the URI tests: running one grammar rule from the start of a text, and
// building records briefly.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "Ostrel.hpp"

namespace Ostrel {
// GoogleTest prints records as their fields, password included, so a failure shows all.
inline void PrintTo(const URIAuth& a, std::ostream* os) {
  *os << "URIAuth{" << a.uriUserInfo << "|" << a.uriRegName << "|" << a.uriPort << "}";
}
inline void PrintTo(const URI& u, std::ostream* os) {
  *os << "URI{" << u.uriScheme << "|";
  if (u.uriAuthority) {
    PrintTo(*u.uriAuthority, os);
  } else {
    *os << "-";
  }
  *os << "|" << u.uriPath << "|" << u.uriQuery << "|" << u.uriFragment << "}";
}
}  // namespace Ostrel

namespace ostrel_test {

using Ostrel::grammar::Outcome;
using Ostrel::grammar::Step;

// The outcome of a rule run at the start of s, and on success the text it read.
struct Run {
  Outcome outcome;
  std::string text;
  friend bool operator==(const Run&, const Run&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Run& r) {
    const char* names[] = {"Ok", "Empty", "Consumed"};
    return os << names[static_cast<int>(r.outcome)] << " \"" << r.text << "\"";
  }
};

template <class Rule>
Run run(Rule rule, std::string_view s) {
  const Step st = rule(s, 0);
  return {st.outcome, st.ok() ? std::string(s.substr(0, st.pos)) : std::string()};
}

inline Run ok(std::string text) { return {Outcome::Ok, std::move(text)}; }
inline const Run empty{Outcome::Empty, ""};
inline const Run consumed{Outcome::Consumed, ""};

inline Ostrel::URI uri(std::string scheme, std::optional<Ostrel::URIAuth> auth, std::string path,
                       std::string query = "", std::string fragment = "") {
  return Ostrel::URI{std::move(scheme), std::move(auth), std::move(path), std::move(query),
                     std::move(fragment)};
}
inline Ostrel::URIAuth auth(std::string ui, std::string host, std::string port) {
  return Ostrel::URIAuth{std::move(ui), std::move(host), std::move(port)};
}

}  // namespace ostrel_test
