// The model generators of MapTestSupport.hpp, compiled once for the map tests that draw from them.
#include "support/MapTestSupport.hpp"

namespace maptest {

rc::Gen<Model> genModel(rc::Gen<std::int64_t> keys) {
  return rc::gen::map(rc::gen::container<std::vector<std::pair<std::int64_t, int>>>(
                          rc::gen::pair(std::move(keys), rc::gen::inRange(-9, 10))),
                      [](const std::vector<std::pair<std::int64_t, int>>& ps) {
                        Model model;
                        for (const auto& [k, v] : ps) model[k] = v;
                        return model;
                      });
}

Model drawModel(const rc::Gen<std::int64_t>& keys) { return *genModel(keys); }

}  // namespace maptest
