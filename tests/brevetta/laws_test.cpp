// The shared law checks on the compact text: text form, hashing, ordering and concatenation
// as a monoid.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <string>

#include "Data/Brevetta.hpp"
#include "brevetta/Support.hpp"
#include "support/Laws.hpp"

namespace {

using namespace brevetta_test;
namespace I = Data::Brevetta::Internal;

// Texts of every encoded length, and short texts over three characters of different
// lengths, so that independently drawn texts are often equal.
rc::Gen<Brevetta> texts() {
  return rc::gen::map(
      rc::gen::oneOf(genChars(), rc::gen::resize(4, rc::gen::container<std::u32string>(
                                                        rc::gen::element<char32_t>(
                                                            U'a', U'\u00E9', U'\U0001F600')))),
      text);
}

TEST(BrevettaLaws, TextHashingOrderingAndConcatenation) {
  testsupport::checkShowRead(texts());
  testsupport::checkHashAgreesWithEq(texts());
  testsupport::checkOrdAgreesWithEq(texts());
  testsupport::checkSemigroupAssoc(texts());
}

}  // namespace
