// compose and decompose for base::Compose keep the very same contents.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Data/Functor/Composition.hpp"
#include "support/TestTypes.hpp"

namespace DC = Data::Functor::Composition;
using base::Hole;
using testsupport::Handle;

TEST(Composition, ComposeAndDecomposeShareTheContents) {
  using H = Handle<int>;
  // The middle element is empty so that the round trip has to keep both the filled and the missing
  // inner values.
  std::vector<std::optional<H>> v{H(1), std::nullopt, H(3)};
  auto c = DC::compose<base::Compose>(v);
  static_assert(
      std::is_same_v<decltype(c), base::Compose<std::vector<Hole>, std::optional<Hole>, H>>);
  const auto& back = DC::decompose(c);
  // Comparing addresses shows that decompose hands back the wrapper's own field; back must stay a
  // reference, since a copy of the vector would sit elsewhere and fail here.
  EXPECT_EQ(&back, &c.value);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_TRUE(base::identical(*back[0], *v[0]));
  EXPECT_TRUE(base::identical(*back[2], *v[2]));
  EXPECT_FALSE(back[1].has_value());
  // compose of decompose holds the same objects again.
  auto again = DC::compose<base::Compose>(DC::decompose(c));
  EXPECT_TRUE(base::identical(*again.value[0], *v[0]));
  EXPECT_EQ(again, c);
}
