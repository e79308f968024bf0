#include "System/Random/SplitMix/Common.hpp"

#include "qxbase/Error.hpp"

namespace System::Random::detail {

void emptyBound(const char* text, const char* module, const char* file, int line) {
  base::raise(text, base::CallSite{.function = "error",
                                   .package = "kestrand",
                                   .module = module,
                                   .file = file,
                                   .startLine = line,
                                   .startCol = 28,
                                   .endLine = line,
                                   .endCol = 33});
}

}  // namespace System::Random::detail
