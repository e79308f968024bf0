// A folder of the consumer project's own named base/, first on its include path: no qx header
// may ever reach it.
#error "a qx header included the consumer's own base/Show.hpp"
