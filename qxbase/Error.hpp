// Failures shared by every library: broken contracts with their call sites, and
// arithmetic failures (division by zero, overflow).
#pragma once

#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Where a broken contract was raised: the raising function, the library identifier (the
// deliverable's name in lower case), the module, the source file and the source span.
struct CallSite {
  std::string function;
  std::string package;
  std::string module;
  std::string file;
  int startLine = 0;
  int startCol = 0;
  int endLine = 0;
  int endCol = 0;

  bool operator==(const CallSite&) const = default;

  // The site of a caller, from a std::source_location default argument.
  static CallSite from(const std::source_location& loc, std::string_view package = "",
                       std::string_view module = "");
};

// A broken contract: a fatal programming error with a fixed text. what() is the text,
// then one line per call site.
class ContractError : public std::logic_error {
 public:
  explicit ContractError(std::string text, std::vector<CallSite> sites = {});
  const std::string& text() const noexcept { return text_; }
  const std::vector<CallSite>& sites() const noexcept { return sites_; }

 private:
  std::string text_;
  std::vector<CallSite> sites_;
};

// An arithmetic failure: "divide by zero" or "arithmetic overflow".
class ArithmeticError : public std::domain_error {
 public:
  enum class Kind { DivideByZero, Overflow };
  explicit ArithmeticError(Kind k);
  Kind kind() const noexcept { return kind_; }

 private:
  Kind kind_;
};

// Raise a broken contract with a fixed text and fixed sites.
[[noreturn]] void raise(std::string_view text);
[[noreturn]] void raise(std::string_view text, const CallSite& site);
[[noreturn]] void raise(std::string_view text, std::vector<CallSite> sites);
[[noreturn]] void divideByZero();
[[noreturn]] void overflowError();

}  // namespace base
