/*
 * Wraps the optional-returning functions of Internal: each accessor calls one, raises through fail
 * when it gives nothing, and otherwise unpacks the result.
 */
#include "Data/Brevetta/Partial.hpp"

#include "qxbase/Error.hpp"

namespace Data::Brevetta::Partial {

namespace {
// Never returns, so the accessors may dereference their optional right after the check.
[[noreturn]] void fail(const char* text, int line, int col) {
  base::raise(text, base::CallSite{"error", "brevetta", "Data.Brevetta.Partial",
                                   "src/Data/Brevetta/Partial", line, col, line, col + 5});
}
}  // namespace

char32_t head(const Brevetta& t) {
  auto r = Internal::uncons(t);
  if (!r) fail("head: empty Brevetta", 45, 15);
  return r->first;
}

Brevetta tail(const Brevetta& t) {
  auto r = Internal::uncons(t);
  if (!r) fail("tail: empty Brevetta", 57, 15);
  // The pair is local, so its text can be moved out.
  return std::move(r->second);
}

Brevetta init(const Brevetta& t) {
  auto r = Internal::unsnoc(t);
  if (!r) fail("init: empty Brevetta", 69, 15);
  return std::move(r->first);
}

char32_t last(const Brevetta& t) {
  auto r = Internal::unsnoc(t);
  if (!r) fail("last: empty Brevetta", 82, 15);
  return r->second;
}

char32_t index(const Brevetta& t, std::int64_t i) {
  auto r = Internal::indexMaybe(t, i);
  // Negative and too large positions both arrive here as nothing and share one message.
  if (!r) fail("index: not within Brevetta", 96, 27);
  return *r;
}

}  // namespace Data::Brevetta::Partial
