// The persistent ordered map (qxbase/Map.hpp): random walks through its operations checked
// against a std::map model, with the invariant checker after every step and every earlier
// version checked unchanged at the end.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>

#include "qxbase/Map.hpp"
#include "support/MapTestSupport.hpp"
#include "support/Property.hpp"

namespace {

QX_PROPERTY(MapModel, AgreesWithStdMap) {
  maptest::runModel<base::Map<std::int64_t, int>>(rc::gen::inRange<std::int64_t>(-25, 26));
}

}  // namespace
