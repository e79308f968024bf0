// The random small trees of TreeSamples.hpp.
#include "base/TreeSamples.hpp"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace treesamples {

rc::Gen<T> genTree() {
  return rc::gen::map(
      rc::gen::resize(8, rc::gen::container<std::vector<std::pair<int, std::size_t>>>(rc::gen::pair(
                             rc::gen::inRange(-3, 4), rc::gen::arbitrary<std::size_t>()))),
      [](const std::vector<std::pair<int, std::size_t>>& shape) {
        // Node 0 is the root, so an empty shape still gives one node.
        const std::size_t n = shape.size() + 1;
        std::vector<std::vector<std::size_t>> kids(n);
        // The modulus keeps a parent's index below its child's, so no cycle forms: i = 3 with 7
        // drawn gives parent 1.
        for (std::size_t i = 1; i < n; ++i) kids[shape[i - 1].second % i].push_back(i);
        std::vector<std::optional<T>> built(n);
        // Counting down builds children before the parent that dereferences them.
        for (std::size_t i = n; i-- > 0;) {
          std::vector<T> cs;
          for (std::size_t k : kids[i]) cs.push_back(*built[k]);
          built[i].emplace(i == 0 ? 0 : shape[i - 1].first, base::List<T>::fromRange(cs));
        }
        return *built[0];
      });
}
}  // namespace treesamples
