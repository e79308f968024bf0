/*
 * Writes finished text under already parsed string options, for formatAsString.
 */
#include "qxbase/Interop.hpp"

#include <fmt/format.h>

namespace base::detail {

fmt::format_context::iterator formatText(const fmt::formatter<fmt::string_view, char>& spec,
                                         std::string_view text, fmt::format_context& ctx) {
  // Passing the length means text needs no terminating null.
  return spec.format(fmt::string_view(text.data(), text.size()), ctx);
}

}  // namespace base::detail
