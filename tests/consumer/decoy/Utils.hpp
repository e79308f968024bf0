// A header of the consumer project's own, named like a generic library file and placed first
// on its include path: no qx header may ever reach it.
#error "a qx header included the consumer's own Utils.hpp"
