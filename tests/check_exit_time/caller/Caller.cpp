// The fixture's caller (scripts/check_exit_time.py --self-test): its own static object is not
// a library's, and its warning is left out. It instantiates the library's template.
#include <cstddef>
#include <string>

#include "library/Statics.hpp"

namespace {
const std::string callerOwn = "the caller's own static object, destroyed at exit";
}  // namespace

std::size_t fixtureSizes() {
  return fixture::name.size() + fixture::perThread.size() + fixture::word().size() +
         fixture::none<int>().size() + fixture::kept().size() + callerOwn.size() +
         static_cast<std::size_t>(fixture::plain) + fixture::destroyed.size();
}
