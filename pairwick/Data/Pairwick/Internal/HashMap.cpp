/*
 * Raises the module's internal errors, all reported with one shared call site: oops joins a fixed
 * prefix to its message on each call, while alignHashMapMerge reuses a text built on first use.
 */
#include "Data/Pairwick/Internal/HashMap.hpp"

#include <string>

#include "qxbase/Error.hpp"
#include "qxbase/NoDestroy.hpp"

namespace Data::Pairwick::Internal {

namespace {
const base::CallSite& oopsSite() {
  static const base::NoDestroy<base::CallSite> site(base::CallSite{
      "error", "pairwick", "Data.Pairwick.Internal", "src/Data/Pairwick/Internal", 67, 8, 67, 13});
  return *site;
}
}  // namespace

// Declared noreturn, so base::raise must never come back here.
void oops(std::string_view message) {
  std::string text = "Data.Align: internal error: ";
  text += message;
  base::raise(text, oopsSite());
}

namespace detail {
void alignHashMapMerge() {
  static const base::NoDestroy<std::string> text(
      "Data.Align: internal error: Align HashMap: merge");
  base::raise(*text, oopsSite());
}
}  // namespace detail

}  // namespace Data::Pairwick::Internal
