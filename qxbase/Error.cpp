/*
 * Turns failures into exceptions. Each raise overload copies its text, with any call sites, into a
 * ContractError, whose what() string is rendered once at construction while text() and sites()
 * keep the unformatted parts. Arithmetic failures go through a separate type that carries just a
 * kind and the fixed message chosen from it.
 */
#include "qxbase/Error.hpp"

#include <fmt/format.h>

namespace base {

CallSite CallSite::from(const std::source_location& loc, std::string_view package,
                        std::string_view module) {
  CallSite s;
  s.function = loc.function_name();
  s.package = std::string(package);
  s.module = std::string(module);
  s.file = loc.file_name();
  // A source_location names a single point, so the span starts and ends at the same place.
  s.startLine = s.endLine = static_cast<int>(loc.line());
  s.startCol = s.endCol = static_cast<int>(loc.column());
  return s;
}

static std::string describe(const std::string& text, const std::vector<CallSite>& sites) {
  std::string out = text;
  for (const auto& s : sites) {
    out += fmt::format("\n  {}, called at {}:{}:{} in {}:{} ({}:{}-{}:{})", s.function, s.file,
                       s.startLine, s.startCol, s.package, s.module, s.startLine, s.startCol,
                       s.endLine, s.endCol);
  }
  return out;
}

// The base class is initialised before the members, so describe reads both parameters before they
// are moved from.
ContractError::ContractError(std::string text, std::vector<CallSite> sites)
    : std::logic_error(describe(text, sites)), text_(std::move(text)), sites_(std::move(sites)) {}

ArithmeticError::ArithmeticError(Kind k)
    : std::domain_error(k == Kind::DivideByZero ? "divide by zero" : "arithmetic overflow"),
      kind_(k) {}

void raise(std::string_view text) { throw ContractError(std::string(text)); }
void raise(std::string_view text, const CallSite& site) {
  throw ContractError(std::string(text), {site});
}
void raise(std::string_view text, std::vector<CallSite> sites) {
  throw ContractError(std::string(text), std::move(sites));
}
void divideByZero() { throw ArithmeticError(ArithmeticError::Kind::DivideByZero); }
void overflowError() { throw ArithmeticError(ArithmeticError::Kind::Overflow); }

}  // namespace base
