// The failures of the numeric tables, raised out of line so that the inline operations stay
// small.
#include "qxbase/Num.hpp"

#include <string>

namespace base::detail {

void numNotFinite(const char* operation) {
  raise(std::string("base::") + operation + ": argument not finite");
}

void numOutOfRange(const char* operation) {
  raise(std::string("base::") + operation + ": argument out of range");
}

void numNoSuccessor() { raise("base::succ: argument is the greatest value"); }

void numNoPredecessor() { raise("base::pred: argument is the least value"); }

}  // namespace base::detail
