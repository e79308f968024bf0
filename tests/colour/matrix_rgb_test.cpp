// 3x3 matrix helpers, RGB triples and their text forms, gamuts and their matrices, and the
// hue, saturation, lightness and value of a triple.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "Data/Colour/Matrix.hpp"
#include "Data/Colour/RGB.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"
#include "colour/Support.hpp"
#include "support/Property.hpp"

using namespace Data::Colour::Matrix;
using namespace Data::Colour::RGB;
using colour_test::q;
using colour_test::Rational;
using Data::Colour::CIE::Chromaticity::Chroma;
using Data::Colour::CIE::Chromaticity::Chromaticity;

namespace {

// Nested braces do not let A be deduced, so callers with literal rows name the type, as in
// m3<double>. Rows of unequal length are accepted here; the shape matters only to the functions
// that later use the matrix.
template <class A>
Matrix<A> m3(std::vector<std::vector<A>> rows) {
  return fromRows<A>(rows);
}

const std::vector<std::vector<Rational>> identity = {
    {q(1), q(0), q(0)}, {q(0), q(1), q(0)}, {q(0), q(0), q(1)}};

TEST(Matrix, Determinant) {
  EXPECT_EQ(determinant(m3(identity)), q(1));
  EXPECT_EQ(determinant(m3<double>({{2, 0, 0}, {0, 3, 0}, {0, 0, 4}})), 24.0);
  // Expanding along the first row gives 1 × 2 - 2 × (-2) + 3 × (-3) = -3. The last entry is 10
  // because 9 would make the matrix singular.
  EXPECT_EQ(determinant(m3<double>({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}})), -3.0);
}

TEST(Matrix, ShapeFailures) {
  // The shapes are two by two, a short middle row, a fourth row, an overlong first row and no rows
  // at all. Rows that are too many or too long must fail just like missing ones, not be ignored.
  const std::vector<Matrix<double>> bad = {
      m3<double>({{1, 2}, {3, 4}}), m3<double>({{1, 2, 3}, {4, 5}, {7, 8, 9}}),
      m3<double>({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}}),
      m3<double>({{1, 2, 3, 4}, {4, 5, 6}, {7, 8, 9}}), Matrix<double>()};
  for (const auto& m : bad) {
    // The whole message is compared, including the position text, so that text is part of the
    // expected behaviour.
    EXPECT_EQ(colour_test::contractText([&] { determinant(m); }),
              "Data/Colour/Matrix:(35,1)-(36,41)|function determinant");
    // inverse fails only when its result is inspected.
    const Matrix<double> inv = inverse(m);
    EXPECT_EQ(colour_test::contractText([&] { inv.null(); }),
              "Data/Colour/Matrix:(29,1)-(34,21)|function inverse");
  }
}

TEST(Matrix, Inverse) {
  EXPECT_EQ(toRows(inverse(m3(identity))), identity);
  // A zero quotient negated is -0.0 at the four negated positions.
  const auto inv = toRows(inverse(m3<double>({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})));
  // The negated positions are those where row plus column is odd, the usual cofactor signs.
  // Ordinary equality cannot see this, since -0.0 == 0.0, hence the signbit test.
  const bool negative[3][3] = {{false, true, false}, {true, false, true}, {false, true, false}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(std::signbit(inv[r][c]), negative[r][c]) << r << "," << c;
  const Matrix<Rational> m =
      m3<Rational>({{q(2), q(1), q(0)}, {q(1, 3), q(5), q(-1)}, {q(0), q(7, 2), q(4)}});
  // Multiplying from both sides checks a left and a right inverse. The matrix is not symmetric, so
  // cofactors left untransposed would not give the identity.
  EXPECT_EQ(toRows(matrixMult(inverse(m), m)), identity);
  EXPECT_EQ(toRows(matrixMult(m, inverse(m))), identity);
  // A singular matrix fails entry by entry, when read.
  const Matrix<Rational> s =
      m3<Rational>({{q(1), q(2), q(3)}, {q(2), q(4), q(6)}, {q(0), q(0), q(1)}});
  const Matrix<Rational> si = inverse(s);
  // The second row is twice the first, so the determinant is 0. Counting the rows still works;
  // only reading an entry performs the division that throws.
  EXPECT_EQ(si.length(), 3u);
  colour_test::expectDivideByZero([&] { si.head().head(); });
  const auto sd = toRows(inverse(m3<double>({{1, 2, 3}, {2, 4, 6}, {0, 0, 1}})));
  // With doubles the same division does not throw: the first cofactor is 4 × 1 - 6 × 0 = 4, and 4
  // / 0 is infinite.
  EXPECT_FALSE(std::isfinite(sd[0][0]));
}

TEST(Matrix, Mult) {
  const auto l = m3<double>({{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(mult(l, Vector<double>{1, 0, 1}).toVector(), (std::vector<double>{4, 10}));
  // A row and a vector of different lengths are paired up to the shorter one, so the third column
  // is ignored: 1 + 2 = 3 and 4 + 5 = 9.
  EXPECT_EQ(mult(l, Vector<double>{1, 1}).toVector(), (std::vector<double>{3, 9}));
  // An empty row sums to 0, and the row {1} uses only the first element of the vector.
  EXPECT_EQ(mult(m3<double>({{}, {1}}), Vector<double>{2, 3}).toVector(),
            (std::vector<double>{0, 2}));
  EXPECT_TRUE(mult(Matrix<double>(), Vector<double>{1}).null());
  // 0 + (-0.0) is +0.0: the sum starts from 0.
  EXPECT_FALSE(std::signbit(mult(m3<double>({{-0.0}}), Vector<double>{1}).head()));
  const auto m = m3<double>({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  const auto id = m3<double>({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  EXPECT_EQ(toRows(matrixMult(m, id)), toRows(m));
  EXPECT_EQ(toRows(matrixMult(m3<double>({{1, 2}}), m3<double>({{3}, {4}}))),
            (std::vector<std::vector<double>>{{11}}));
}

TEST(RGB, TripleOperations) {
  const RGB<int> t{1, 2, 3};
  EXPECT_EQ(curryRGB([](const RGB<int>& x) { return channelGreen(x); }, 1, 2, 3), 2);
  std::vector<int> order;
  // The lambda returns nothing and records its arguments, which shows that the channels arrive in
  // the order red, green, blue.
  uncurryRGB([&](int r, int g, int b) { order = {r, g, b}; }, t);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(base::fmap([](int x) { return x * 10; }, t), (RGB<int>{10, 20, 30}));
  EXPECT_EQ(base::as(7, t), (RGB<int>{7, 7, 7}));
  EXPECT_EQ((base::Applicative<RGB<int>>::pure(4)), (RGB<int>{4, 4, 4}));
  // Subtraction depends on the order of its operands, so the test fixes that the first triple
  // supplies the left one: 1 - 10 = -9.
  EXPECT_EQ(base::liftA2([](int a, int b) { return a - b; }, t, RGB<int>{10, 20, 30}),
            (RGB<int>{-9, -18, -27}));
  const RGB<std::function<int(int)>> fs{[](int x) { return x + 1; }, [](int x) { return x * 2; },
                                        [](int x) { return -x; }};
  EXPECT_EQ(base::ap(fs, t), (RGB<int>{2, 4, -3}));
  EXPECT_EQ(base::apRight(t, RGB<char>{'a', 'b', 'c'}), (RGB<char>{'a', 'b', 'c'}));
  EXPECT_EQ(base::apLeft(t, RGB<char>{'a', 'b', 'c'}), t);
}

TEST(RGB, TextForms) {
  const RGB<double> t{0.5, 0.25, 1.0};
  EXPECT_EQ(base::show(t), "RGB {channelRed = 0.5, channelGreen = 0.25, channelBlue = 1.0}");
  std::string at11;
  base::showsPrec(11, t, at11);
  // showsPrec adds parentheses at precedence 11, yet reading at 11 also accepts the record without
  // them; only from 12 on are they required, as the last three checks show.
  EXPECT_EQ(at11, "(RGB {channelRed = 0.5, channelGreen = 0.25, channelBlue = 1.0})");
  EXPECT_EQ(base::show(RGB<double>{-1.0, 0, 0}),
            "RGB {channelRed = -1.0, channelGreen = 0.0, channelBlue = 0.0}");
  EXPECT_EQ(base::readMaybe<RGB<double>>(base::show(t)), t);
  EXPECT_EQ(base::readMaybe<RGB<double>>(at11), t);
  // Reading tolerates extra parentheses and spaces and takes 1 for 1.0. The field names and their
  // order are fixed, so swapped fields and the positional form below are refused.
  EXPECT_EQ(base::readMaybe<RGB<double>>(
                " ( ( RGB { channelRed = 0.5 , channelGreen = 0.25 , channelBlue = 1 } ) ) "),
            t);
  EXPECT_FALSE(
      base::readMaybe<RGB<double>>("RGB {channelGreen = 0.25, channelRed = 0.5, channelBlue = 1}"));
  EXPECT_FALSE(base::readMaybe<RGB<double>>("RGB 0.5 0.25 1"));
  EXPECT_EQ(base::readsPrec<RGB<double>>(11, base::show(t)).size(), 1u);
  EXPECT_EQ(base::readsPrec<RGB<double>>(12, base::show(t)).size(), 0u);
  EXPECT_EQ(base::readsPrec<RGB<double>>(12, at11).size(), 1u);
}

// The coordinates are exact fractions, so the matrices derived from them can be compared with
// plain equality, without a tolerance.
RGBGamut srgbLike() {
  return mkRGBGamut(
      {Chroma(q(16, 25), q(33, 100)), Chroma(q(3, 10), q(3, 5)), Chroma(q(3, 20), q(3, 50))},
      Chroma(q(31271, 100000), q(16451, 50000)));
}

TEST(Gamut, TextForms) {
  const RGBGamut g = srgbLike();
  const std::string shown = base::show(g);
  EXPECT_EQ(shown,
            "mkRGBGamut (RGB {channelRed = mkChromaticity (16 % 25) (33 % 100), channelGreen = "
            "mkChromaticity (3 % 10) (3 % 5), channelBlue = mkChromaticity (3 % 20) (3 % 50)}) "
            "(mkChromaticity (31271 % 100000) (16451 % 50000))");
  EXPECT_EQ(base::readMaybe<RGBGamut>(shown), g);
  std::string at11;
  base::showsPrec(11, g, at11);
  EXPECT_EQ(at11, "(" + shown + ")");
  // A gamut is written as a function applied to arguments, so at precedence 11 it needs
  // parentheses, unlike the record form of a triple. Inside a list both spellings are accepted.
  EXPECT_EQ(base::readsPrec<RGBGamut>(11, shown).size(), 0u);
  EXPECT_EQ(base::readsPrec<RGBGamut>(11, at11).size(), 1u);
  EXPECT_EQ(base::readMaybe<std::vector<RGBGamut>>("[" + shown + "," + at11 + "]"),
            (std::vector<RGBGamut>{g, g}));
}

TEST(Gamut, Matrices) {
  // With z = 1 - x - y these primaries are the unit vectors, and the white point (1/3, 1/3) scales
  // to (1, 1, 1), so both matrices must be the identity.
  const RGBGamut unit = mkRGBGamut({Chroma(q(1), q(0)), Chroma(q(0), q(1)), Chroma(q(0), q(0))},
                                   Chroma(q(1, 3), q(1, 3)));
  EXPECT_EQ(toRows(rgb2xyz(unit)), identity);
  EXPECT_EQ(toRows(xyz2rgb(unit)), identity);
  const RGBGamut g = srgbLike();
  const auto white = mult(rgb2xyz(g), Vector<Rational>{q(1), q(1), q(1)}).toVector();
  // The white point is scaled to a middle component of 1: x / y = 31271/32902 and (1 - x - y) / y
  // = 35827/32902.
  EXPECT_EQ(white, (std::vector<Rational>{q(31271, 32902), q(1), q(35827, 32902)}));
  EXPECT_EQ(toRows(matrixMult(xyz2rgb(g), rgb2xyz(g))), identity);
  // The primary matrix holds each primary's (x, y, z) as a column.
  EXPECT_EQ(toRows(primaryMatrix(g.primaries)),
            (std::vector<std::vector<Rational>>{{q(16, 25), q(3, 10), q(3, 20)},
                                                {q(33, 100), q(3, 5), q(3, 50)},
                                                {q(3, 100), q(1, 10), q(79, 100)}}));
  // A white point with y = 0 or collinear primaries fail when an entry is read.
  RGBGamut flat = g;
  // Scaling the white point divides by its y. The matrix still has three rows that can be counted,
  // and the division by zero appears only when an entry is read.
  flat.whitePoint = Chroma(q(1, 3), q(0));
  const Matrix<Rational> m = rgb2xyz(flat);
  EXPECT_EQ(m.length(), 3u);
  colour_test::expectDivideByZero([&] { m.head().head(); });
  RGBGamut line = g;
  // The three points lie on x + y = 1, so each z is 0 and the last row of the primary matrix is
  // zero, which makes its determinant 0.
  line.primaries.channelBlue = Chroma(q(1, 2), q(1, 2));
  line.primaries.channelRed = Chroma(q(1), q(0));
  line.primaries.channelGreen = Chroma(q(0), q(1));
  colour_test::expectDivideByZero([&] { toRows(rgb2xyz(line)); });
}

QX_PROPERTY(Gamut, WhiteMapsToWhitePointWithLuminanceOne) {
  // Coordinates run from 1/100 to 99/100, so the white point's y is never zero and the divisions
  // below are defined. Collinear primaries can still be drawn and are discarded through the
  // determinant.
  auto coord = [] { return q(*rc::gen::inRange(1, 100), 100); };
  const RGBGamut g =
      mkRGBGamut({Chroma(coord(), coord()), Chroma(coord(), coord()), Chroma(coord(), coord())},
                 Chroma(coord(), coord()));
  const auto& p = g.primaries;
  const Rational det = determinant(primaryMatrix(p));
  RC_PRE(det != q(0));
  const auto w = mult(rgb2xyz(g), Vector<Rational>{q(1), q(1), q(1)}).toVector();
  const auto& wp = g.whitePoint;
  RC_ASSERT(w[1] == q(1));
  RC_ASSERT(w[0] == wp.x / wp.y);
  RC_ASSERT(w[2] == (q(1) - wp.x - wp.y) / wp.y);
  RC_ASSERT(base::readMaybe<RGBGamut>(base::show(g)) == g);
}

// hslsv hands back five elements that are computed when forced. This forces them in order, so it
// suits only triples for which none of the five fails.
template <class A>
std::vector<A> forced(const RGB<A>& t) {
  const auto [h, s, l, s0, v] = hslsv(t);
  return {h.force(), s.force(), l.force(), s0.force(), v.force()};
}

TEST(Hue, Table) {
  struct Case {
    RGB<double> t;
    std::vector<double> want;  // hue, HSL saturation, lightness, HSV saturation, value
  };
  // Expected values that are not exact in binary are written as the formula itself, so that both
  // sides round alike. For {1, 0, 0.5} the hue is 60 × (0 - 0.5) / 1 = -30, which wraps to 330.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0, 0, 0}},
      {{1, 1, 1}, {0, 0, 1, 0, 1}},
      {{0.5, 0.5, 0.5}, {0, 0, 0.5, 0, 0.5}},
      {{1, 0, 0}, {0, 1, 0.5, 1, 1}},
      {{1, 1, 0}, {60, 1, 0.5, 1, 1}},
      {{0, 1, 0}, {120, 1, 0.5, 1, 1}},
      {{0, 1, 1}, {180, 1, 0.5, 1, 1}},
      {{0, 0, 1}, {240, 1, 0.5, 1, 1}},
      {{1, 0, 1}, {300, 1, 0.5, 1, 1}},
      {{1, 0, 0.5}, {330, 1, 0.5, 1, 1}},
      {{0.75, 0.75, 0.25}, {60, 0.5, 0.5, (0.75 - 0.25) / 0.75, 0.75}},
      {{0.9, 0.8, 0.8},
       {0, (0.9 - 0.8) / (2 - (0.9 + 0.8)), (0.9 + 0.8) / 2, (0.9 - 0.8) / 0.9, 0.9}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(forced(c.t), c.want) << base::show(c.t);
    EXPECT_EQ(hue(c.t), c.want[0]);
  }
  // Ties go to the earlier channel; a tiny negative h0 wraps to just below or exactly 360.
  EXPECT_EQ(hue(RGB<double>{1, 1, 1e-300}), 60.0);
  EXPECT_EQ(hue(RGB<double>{1, 0, 1e-20}), 360.0);
  // Lightness is 17/20, above one half, so the saturation is (1/10) / (2 - 17/10) = 1/3.
  EXPECT_EQ(forced(RGB<Rational>{q(9, 10), q(8, 10), q(8, 10)})[1], q(1, 3));
}

TEST(Hue, Failures) {
  // A NaN channel: the hue is a broken contract when read, the rest stays usable.
  const auto [h, s, l, s0, v] = hslsv(RGB<double>{std::nan(""), 0.5, 0.2});
  EXPECT_EQ(colour_test::contractText([&] { h.force(); }), "Data/Colour/RGB:113:3-49|[x, y, z]");
  (void)s.force();
  (void)l.force();
  (void)v.force();
  // hue returns a plain number, so it fails at the call, whereas hslsv above fails only when its
  // hue element is forced.
  EXPECT_EQ(colour_test::contractText([&] {
              hue(RGB<double>{std::nan(""), 0.1, 0.3});
            }),
            "Data/Colour/RGB:113:3-49|[x, y, z]");
  // Division by zero with rationals only where the element divides by zero.
  const auto [hr, sr, lr, s0r, vr] = hslsv(RGB<Rational>{q(1), q(-1), q(0)});
  EXPECT_EQ(lr.force(), q(0));
  EXPECT_EQ(s0r.force(), q(2));
  colour_test::expectDivideByZero([&] { sr.force(); });
  // Here the largest channel is 0, which the HSV saturation divides by. The hue needs only the
  // spread of 2: 60 × (-1 + 2) / 2 = 30.
  const auto [h2, s2, l2, s02, v2] = hslsv(RGB<Rational>{q(0), q(-1), q(-2)});
  colour_test::expectDivideByZero([&] { s02.force(); });
  EXPECT_EQ(h2.force(), q(30));
}

TEST(Hue, Mod1) {
  EXPECT_EQ(mod1(2.25), 0.25);
  EXPECT_EQ(mod1(-0.25), 0.75);
  EXPECT_EQ(mod1(-2.0), 0.0);
  EXPECT_EQ(mod1(0.0), 0.0);
  // The exact result is just below 1, but the nearest double is 1.0. Callers using doubles must
  // therefore expect 1 itself, which is how hue can reach 360.
  EXPECT_EQ(mod1(-1e-20), 1.0);
  EXPECT_EQ(mod1(q(-7, 3)), q(2, 3));
}

QX_PROPERTY(Hue, HueInRangeAndRationalAgrees) {
  auto gen = [] { return q(*rc::gen::inRange(0, 101), 100); };
  const RGB<Rational> t{gen(), gen(), gen()};
  const Rational h = hue(t);
  RC_ASSERT(h >= q(0));
  // The upper bound is strict because rationals do not round; with doubles a hue of exactly 360 is
  // possible.
  RC_ASSERT(h < q(360));
  // Equal fractions convert to equal doubles, so ties between channels survive and both
  // computations pick the same largest channel.
  const RGB<double> d{t.channelRed.toDouble(), t.channelGreen.toDouble(), t.channelBlue.toDouble()};
  RC_ASSERT(std::fabs(hue(d) - h.toDouble()) < 1e-9);
}

}  // namespace
