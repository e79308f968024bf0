// The shared law checks on Zippy over lists: text form, ordering, position-wise combining
// (with the endless identity), mapping, and the position-wise applicative with its unit-free
// forms.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <string>
#include <vector>

#include "Data/Zip.hpp"
#include "qxbase/ShowReadList.hpp"
#include "support/Laws.hpp"
#include "support/MoreLaws.hpp"
#include "support/SmallGenerators.hpp"

namespace {

using base::List;
using Data::Zip::Zippy;
using ZI = Zippy<List<int>>;
using ZS = Zippy<List<std::string>>;

rc::Gen<ZI> ints() {
  return rc::gen::map(lawgen::smallVector(),
                      [](const std::vector<int>& v) { return ZI{List<int>::fromRange(v)}; });
}
rc::Gen<ZS> strings() {
  return rc::gen::map(
      rc::gen::resize(4, rc::gen::container<std::vector<std::string>>(
                             rc::gen::element<std::string>("", "a", "bc"))),
      [](const std::vector<std::string>& v) { return ZS{List<std::string>::fromRange(v)}; });
}

TEST(ZippyLaws, TextOrderingAndCombining) {
  testsupport::checkShowRead(ints());
  testsupport::checkOrdAgreesWithEq(ints());
  testsupport::checkSemigroupAssoc(strings());
}

TEST(ZippyLaws, MappingAndApplicative) {
  testsupport::checkFunctorLaws(
      ints(), [](int x) { return x / 2; }, [](int x) { return x * 3 - 1; });
  // pure is endless: the homomorphism law compares the first positions.
  testsupport::checkApplicativeLaws(ints(),
                                    [](const ZI& z) { return z.getZippy().take(8).toVector(); });
  static_assert(base::ApplyType<ZI>);
}

}  // namespace
