// What the matrix results compute, and when: a number type that counts its multiplications
// shows the determinant of an inverse computed once, and entries computed only when read.
#include <gtest/gtest.h>

#include <vector>

#include "Data/Colour/Matrix.hpp"
#include "qxbase/Num.hpp"

namespace {

int multiplications = 0;

struct Counted {
  double v;
  // Only compile-time checks look at it (it is never called), so clang reports it as unneeded.
  [[maybe_unused]] friend bool operator==(const Counted& a, const Counted& b) { return a.v == b.v; }
};

}  // namespace

template <>
struct base::Num<Counted> {
  static Counted plus(const Counted& a, const Counted& b) { return {a.v + b.v}; }
  static Counted minus(const Counted& a, const Counted& b) { return {a.v - b.v}; }
  static Counted times(const Counted& a, const Counted& b) {
    ++multiplications;
    return {a.v * b.v};
  }
  static Counted negate(const Counted& a) { return {-a.v}; }
  static Counted abs(const Counted& a) { return {a.v < 0 ? -a.v : a.v}; }
  static Counted signum(const Counted& a) { return {a.v > 0 ? 1.0 : a.v < 0 ? -1.0 : 0.0}; }
  static Counted fromInteger(const base::Integer& n) { return {n.toDouble()}; }
};
template <>
struct base::Fractional<Counted> {
  static Counted divide(const Counted& a, const Counted& b) { return {a.v / b.v}; }
  static Counted recip(const Counted& a) { return {1 / a.v}; }
  static Counted fromRational(const base::Rational& r) { return {r.toDouble()}; }
};

namespace {

using namespace Data::Colour::Matrix;

Matrix<Counted> sample() {
  return fromRows<Counted>({{{2}, {1}, {0}}, {{1}, {3}, {1}}, {{0}, {1}, {4}}});
}

TEST(MatrixLaziness, InverseComputesTheDeterminantOnce) {
  multiplications = 0;
  const Matrix<Counted> inv = inverse(sample());
  EXPECT_EQ(inv.length(), 3u);
  EXPECT_EQ(multiplications, 0);
  const Counted first = inv.head().head();
  EXPECT_EQ(multiplications, 9 + 2);  // the determinant, then one cofactor
  EXPECT_EQ(first.v, 11.0 / 18.0);
  (void)toRows(inv);
  EXPECT_EQ(multiplications, 9 + 9 * 2);  // the other eight cofactors, no second determinant
  (void)toRows(inv);
  EXPECT_EQ(multiplications, 27);  // entries are kept
}

TEST(MatrixLaziness, MultComputesARowWhenRead) {
  multiplications = 0;
  const Vector<Counted> v = mult(sample(), Vector<Counted>{{1}, {2}, {3}});
  EXPECT_EQ(v.length(), 3u);
  EXPECT_EQ(multiplications, 0);
  EXPECT_EQ(v.tail().head().v, 1 * 1 + 2 * 3 + 3 * 1.0);
  EXPECT_EQ(multiplications, 3);
  EXPECT_EQ(determinant(sample()).v, 18.0);
}

}  // namespace
