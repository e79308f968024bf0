// The shared law checks on base's own types: text forms, hashing, ordering, combining,
// mapping, folding, traversal and deep evaluation.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "NumberSupport.hpp"
#include "TextSupport.hpp"
#include "base/Either.hpp"
#include "base/Identity.hpp"
#include "base/Integer.hpp"
#include "base/Lazy.hpp"
#include "base/List.hpp"
#include "base/NonEmpty.hpp"
#include "base/Rational.hpp"
#include "support/Laws.hpp"

namespace {

using base::Integer;
using base::Lazy;
using base::List;
using base::NonEmpty;
using base::Rational;
using namespace testsupport;

// Small elements, so that independently drawn values are often equal.
rc::Gen<int> smallInt() { return rc::gen::inRange(-3, 4); }
rc::Gen<std::vector<int>> smallVector() {
  return rc::gen::resize(4, rc::gen::container<std::vector<int>>(smallInt()));
}
rc::Gen<List<int>> smallList() {
  return rc::gen::map(smallVector(),
                      [](const std::vector<int>& v) { return List<int>::fromRange(v); });
}
rc::Gen<NonEmpty<int>> smallNonEmpty() {
  return rc::gen::map(rc::gen::pair(smallInt(), smallVector()), [](const auto& p) {
    return NonEmpty<int>(p.first, List<int>::fromRange(p.second));
  });
}
rc::Gen<std::optional<int>> smallOptional() {
  return rc::gen::oneOf(rc::gen::just(std::optional<int>()),
                        rc::gen::map(smallInt(), [](int x) { return std::optional<int>(x); }));
}
rc::Gen<Rational> genRational() {
  return rc::gen::map(rc::gen::pair(numtest::genInteger(), numtest::genNonZero()),
                      [](const auto& p) { return Rational(p.first, p.second); });
}
rc::Gen<Integer> integerOrSmall() {
  return rc::gen::oneOf(numtest::genInteger(),
                        rc::gen::map(smallInt(), [](int x) { return Integer(x); }));
}

const auto halve = [](int x) { return x / 2; };
const auto shift = [](int x) { return x % 1000 * 3 - 1; };

TEST(Laws, ShowRead) {
  checkShowRead(numtest::genInteger());
  checkShowRead(genRational());
  checkShowRead(smallList());
  checkShowRead(smallNonEmpty());
  checkShowRead(rc::gen::arbitrary<base::Either<int, std::string>>());
}

TEST(Laws, HashAgreesWithEq) {
  // The same number built from one word and through arithmetic on wide values.
  checkHashAgreesWithEq(integerOrSmall(), rc::gen::map(numtest::genInteger(), [](const Integer& x) {
                          const Integer wide = Integer(1).shiftL(130);
                          return std::make_pair(x, (x + wide) - wide);
                        }));
  // A fraction and the same fraction before reduction.
  checkHashAgreesWithEq(
      genRational(),
      rc::gen::map(rc::gen::pair(genRational(), numtest::genNonZero()), [](const auto& p) {
        const auto& [r, k] = p;
        return std::make_pair(r, Rational(r.numerator() * k, r.denominator() * k));
      }));
  checkHashAgreesWithEq(smallList());
  checkHashAgreesWithEq(smallVector());
  checkHashAgreesWithEq(rc::gen::container<std::string>(rc::gen::element('a', 'b')));
}

TEST(Laws, OrdAgreesWithEq) {
  checkOrdAgreesWithEq(integerOrSmall());
  checkOrdAgreesWithEq(genRational());
  checkOrdAgreesWithEq(smallList());
  checkOrdAgreesWithEq(smallNonEmpty());
  checkOrdAgreesWithEq(smallOptional());
}

TEST(Laws, SemigroupAssoc) {
  checkSemigroupAssoc(rc::gen::arbitrary<std::string>());
  checkSemigroupAssoc(rc::gen::container<std::vector<char>>(rc::gen::arbitrary<char>()));
  checkSemigroupAssoc(smallList());
  checkSemigroupAssoc(smallNonEmpty());
  checkSemigroupAssoc(rc::gen::arbitrary<std::optional<std::string>>());
}

TEST(Laws, Functor) {
  checkFunctorLaws(smallVector(), halve, shift);
  checkFunctorLaws(smallList(), halve, shift);
  checkFunctorLaws(smallNonEmpty(), halve, shift);
  checkFunctorLaws(smallOptional(), halve, shift);
  checkFunctorLaws(rc::gen::map(smallInt(), [](int x) { return base::Identity<int>{x}; }), halve,
                   shift);
  checkFunctorLaws(
      rc::gen::map(smallInt(), [](int x) { return std::pair<std::string, int>("e", x); }), halve,
      shift);
}

TEST(Laws, Foldable) {
  checkFoldableLaws(smallVector());
  checkFoldableLaws(smallList());
  checkFoldableLaws(smallNonEmpty());
  checkFoldableLaws(smallOptional());
}

TEST(Laws, Traversable) {
  checkTraversableLaws(smallVector(), halve);
  checkTraversableLaws(smallList(), halve);
  checkTraversableLaws(smallNonEmpty(), halve);
  checkTraversableLaws(smallOptional(), halve);
}

TEST(Laws, DeepEvaluationForcesAFailingPart) {
  checkRnfForcesFailure([](Lazy<int> part) {
    return List<int>::cons(Lazy<int>(1), List<int>::cons(std::move(part), List<int>{3}));
  });
  checkRnfForcesFailure([](Lazy<int> part) {
    return std::vector<Lazy<int>>{Lazy<int>(1), std::move(part)};
  });
  checkRnfForcesFailure([](Lazy<int> part) { return std::optional<Lazy<int>>(std::move(part)); });
  checkRnfForcesFailure([](Lazy<int> part) { return std::make_pair(std::string("k"), part); });
}

}  // namespace
