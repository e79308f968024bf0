// The functor combinations the functor tests use (tags, compositions, products and sums of
// std::vector and std::optional) and a log effect, shared by functors_test.cpp and
// functors_laws_test.cpp.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/Functors.hpp"

namespace functorstest {

using base::Hole;

struct MyTag {};
struct OtherTag {};

using Opt = std::optional<Hole>;
using Vec = std::vector<Hole>;
using T3 = base::Tagged<MyTag, int>;
using S3 = base::Solo<int>;
using P3 = base::Proxy<int>;
using CVO = base::Compose<Vec, Opt, int>;  // std::vector<std::optional<int>>
using COV = base::Compose<Opt, Vec, int>;  // std::optional<std::vector<int>>
using CVV = base::Compose<Vec, Vec, int>;
using PVO = base::Product<Vec, Opt, int>;
using SOV = base::Sum<Opt, Vec, int>;
using SOO = base::Sum<Opt, Opt, int>;  // the same container on both sides

// A log effect: the pair applicative whose first components concatenate.
inline std::pair<std::string, int> logged(int x) { return {"<" + std::to_string(x) + ">", x * 10}; }

}  // namespace functorstest
