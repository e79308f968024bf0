// Small matrix helpers for the colour conversions: the determinant and inverse of a 3x3
// matrix, a matrix times a vector, and a matrix times a matrix.
//
// A matrix is a base::List of rows, each row a base::List of numbers (row-major); a vector is
// a base::List of numbers. Results are lazy like the lists they are made of: the rows of a
// result exist as soon as it is inspected and each element is computed when first read, at
// most once. So a singular matrix is not detected: each entry of its inverse divides by the
// zero determinant when it is read (base::ArithmeticError with exact rationals, infinities or
// NaN with floating types). determinant and inverse require exactly three rows of exactly
// three elements and report any other shape as a broken contract; mult and matrixMult accept
// any sizes.
//
// The fixed-size forms at the end (Mat3, mult3, inverse3) do the same arithmetic on arrays;
// the colour conversions use them on their constant matrices.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Num.hpp"

namespace Data::Colour::Matrix {

template <class A>
using Vector = base::List<A>;
template <class A>
using Matrix = base::List<base::List<A>>;

// A matrix from nested vectors of evaluated numbers.
template <class A>
Matrix<A> fromRows(const std::vector<std::vector<A>>& rows) {
  std::vector<base::List<A>> out;
  out.reserve(rows.size());
  for (const auto& r : rows) out.push_back(base::List<A>::fromVector(r));
  return Matrix<A>::fromVector(out);
}

// Every element read, row by row.
template <class A>
std::vector<std::vector<A>> toRows(const Matrix<A>& m) {
  std::vector<std::vector<A>> out;
  for (const base::List<A>& r : m) out.push_back(r.toVector());
  return out;
}

// A 3x3 matrix in row-major order: a b c / d e f / g h i.
template <class A>
using Mat3 = std::array<A, 9>;

namespace detail {
[[noreturn]] void determinantShape();
[[noreturn]] void inverseShape();

// The nine element cells of a 3x3 matrix, row by row, or nothing for any other shape. Only
// the spines are walked; the elements stay unread.
template <class A>
bool cells3(const Matrix<A>& m, std::array<base::Lazy<A>, 9>& out) {
  std::size_t i = 0;
  std::size_t rows = 0;
  for (auto row = m.unconsLazy(); row; row = row->second.unconsLazy()) {
    if (++rows > 3) return false;
    const base::List<A>& r = row->first.force();
    std::size_t cols = 0;
    for (auto e = r.unconsLazy(); e; e = e->second.unconsLazy()) {
      if (++cols > 3) return false;
      out[i++] = e->first;
    }
    if (cols != 3) return false;
  }
  return rows == 3;
}

// (a × ((e × i) - (f × h)) - b × ((d × i) - (f × g))) + c × ((d × h) - (e × g)).
template <class A, class Get>
A det3(Get x) {
  const A t1 = base::times(x(0), base::minus(base::times(x(4), x(8)), base::times(x(5), x(7))));
  const A t2 = base::times(x(1), base::minus(base::times(x(3), x(8)), base::times(x(5), x(6))));
  const A t3 = base::times(x(2), base::minus(base::times(x(3), x(7)), base::times(x(4), x(6))));
  return base::plus(base::minus(t1, t2), t3);
}

// Entry k (row-major) of the inverse: the adjugate entry over det, the negated positions
// negating the whole quotient.
template <class A, class Get>
A inverseEntry(std::size_t k, const A& det, Get x) {
  // The two products of each cofactor, as element indices: (p × q) - (r × s).
  static constexpr std::size_t cof[9][4] = {
      {4, 8, 5, 7}, {1, 8, 2, 7}, {1, 5, 2, 4}, {3, 8, 5, 6}, {0, 8, 2, 6},
      {0, 5, 2, 3}, {3, 7, 4, 6}, {0, 7, 1, 6}, {0, 4, 1, 3},
  };
  const auto& c = cof[k];
  const A q =
      base::divide(base::minus(base::times(x(c[0]), x(c[1])), base::times(x(c[2]), x(c[3]))), det);
  return k % 2 == 1 ? base::negate(q) : q;
}
}  // namespace detail

// The determinant of a 3x3 matrix. Another shape is a broken contract
// ("Data/Colour/Matrix:(35,1)-(36,41)|function determinant"), found before any arithmetic.
template <base::NumType A>
A determinant(const Matrix<A>& m) {
  std::array<base::Lazy<A>, 9> cells;
  if (!detail::cells3(m, cells)) detail::determinantShape();
  return detail::det3<A>([&](std::size_t k) -> const A& { return cells[k].force(); });
}

// The inverse of a 3x3 matrix: every entry is its cofactor over the determinant, which is
// computed once, when the first entry is read. Another shape is a broken contract
// ("Data/Colour/Matrix:(29,1)-(34,21)|function inverse") raised when the result is first
// inspected.
template <base::FractionalType A>
Matrix<A> inverse(const Matrix<A>& m) {
  return Matrix<A>::defer([m] {
    auto cells = std::make_shared<std::array<base::Lazy<A>, 9>>();
    if (!detail::cells3(m, *cells)) detail::inverseShape();
    auto get = [cells](std::size_t k) -> const A& { return (*cells)[k].force(); };
    const base::Lazy<A> det = base::defer([get] { return detail::det3<A>(get); });
    std::vector<base::List<A>> rows;
    for (std::size_t r = 0; r < 3; ++r) {
      base::List<A> row;
      for (std::size_t c = 3; c-- > 0;) {
        const std::size_t k = r * 3 + c;
        row = base::List<A>::cons(
            base::defer([k, det, get] { return detail::inverseEntry(k, det.force(), get); }),
            std::move(row));
      }
      rows.push_back(std::move(row));
    }
    return Matrix<A>::fromVector(rows);
  });
}

// l·x: for each row r of l, ((0 + (x1 × r1)) + (x2 × r2)) + ..., the vector's element the left
// operand. Pairs stop at the end of the shorter of x and r; an empty row gives 0.
template <base::NumType A>
Vector<A> mult(const Matrix<A>& l, const Vector<A>& x) {
  return l.map([x](const base::List<A>& r) {
    A acc = base::fromInteger<A>(base::Integer(0));
    auto xs = x.begin();
    for (auto rs = r.begin(); rs != r.end() && xs != x.end(); ++rs, ++xs)
      acc = base::plus(acc, base::times(*xs, *rs));
    return acc;
  });
}

// The columns of m: column j holds the j-th element of every row that has one.
template <class A>
Matrix<A> transpose(const Matrix<A>& m) {
  std::vector<std::vector<base::Lazy<A>>> cols;
  for (const base::List<A>& r : m) {
    std::size_t j = 0;
    for (auto e = r.unconsLazy(); e; e = e->second.unconsLazy(), ++j) {
      if (j == cols.size()) cols.emplace_back();
      cols[j].push_back(e->first);
    }
  }
  std::vector<base::List<A>> out;
  out.reserve(cols.size());
  for (const auto& col : cols) {
    base::List<A> l;
    for (auto it = col.rbegin(); it != col.rend(); ++it) l = base::List<A>::cons(*it, l);
    out.push_back(std::move(l));
  }
  return Matrix<A>::fromVector(out);
}

// l·m: mult l applied to every column of m, the columns turned back into rows. No size is
// checked; ragged rows contribute the elements they have.
template <base::NumType A>
Matrix<A> matrixMult(const Matrix<A>& l, const Matrix<A>& m) {
  const Matrix<A> cols = Data::Colour::Matrix::transpose(m);
  std::vector<base::List<A>> products;
  for (const base::List<A>& col : cols) products.push_back(Data::Colour::Matrix::mult(l, col));
  return Data::Colour::Matrix::transpose(Matrix<A>::fromVector(products));
}

// ---- Fixed 3x3 forms ---------------------------------------------------------------------------

// m·(x0, x1, x2), summed as mult does.
template <base::NumType A>
std::array<A, 3> mult3(const Mat3<A>& m, const A& x0, const A& x1, const A& x2) {
  std::array<A, 3> out;
  const A zero = base::fromInteger<A>(base::Integer(0));
  for (std::size_t r = 0; r < 3; ++r)
    out[r] = base::plus(
        base::plus(base::plus(zero, base::times(x0, m[3 * r])), base::times(x1, m[3 * r + 1])),
        base::times(x2, m[3 * r + 2]));
  return out;
}

template <base::NumType A>
A determinant3(const Mat3<A>& m) {
  return detail::det3<A>([&](std::size_t k) -> const A& { return m[k]; });
}

// The inverse as inverse computes it, all entries at once.
template <base::FractionalType A>
Mat3<A> inverse3(const Mat3<A>& m) {
  auto get = [&](std::size_t k) -> const A& { return m[k]; };
  const A det = detail::det3<A>(get);
  Mat3<A> out;
  for (std::size_t k = 0; k < 9; ++k) out[k] = detail::inverseEntry(k, det, get);
  return out;
}

// A fixed matrix as a Matrix of evaluated rows, and back (the shape must be 3x3).
template <class A>
Matrix<A> fromMat3(const Mat3<A>& m) {
  return Data::Colour::Matrix::fromRows<A>(
      {{m[0], m[1], m[2]}, {m[3], m[4], m[5]}, {m[6], m[7], m[8]}});
}

}  // namespace Data::Colour::Matrix
