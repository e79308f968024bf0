#include "Data/HashMap/Internal.hpp"

#include <stdexcept>

namespace Data::HashMap::Internal::detail {

namespace {
base::CallSite errorSite(int line, int startCol, int endCol) {
  return base::CallSite{
      "error", "tessaly", "Data.HashMap.Internal", "./Data/HashMap/Internal", line, startCol,
      line,    endCol};
}
}  // namespace

void keyNotFound(const std::source_location& caller) {
  base::raise("Data.HashMap.Internal.(!): key not found",
              std::vector<base::CallSite>{errorSite(774, 16, 21), base::CallSite::from(caller)});
}

void hitTestBottom() {
  base::raise("Data.HashMap.alterF internal error: hit test_bottom", errorSite(1349, 15, 20));
}

void hitBogus() {
  base::raise("Data.HashMap.alterF internal error: hit bogus#", errorSite(1354, 12, 17));
}

void nodeTooLong() {
  throw std::length_error("Data.HashMap.Internal: a node array longer than 16777215 entries");
}

}  // namespace Data::HashMap::Internal::detail
