// The sum-of-products representation: a small type with two constructors and a record with
// named fields convert to their shapes and back, and generic code written once over the
// shapes (a field counter, a constructor-name lookup, the field names, a sum over int fields)
// serves them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "qxbase/GenericRep.hpp"

namespace {

// A shape: a circle of a radius, or a rectangle of a width and a height, with a label.
struct Shape {
  bool circle;
  int a, b;
  std::string label;
  friend bool operator==(const Shape&, const Shape&) = default;
};

// A record: one constructor with named fields.
struct Coord {
  int x, y;
  friend bool operator==(const Coord&, const Coord&) = default;
};

}  // namespace

template <>
struct base::GenericRep<Coord> {
  using Rep = rep::Sum<"Coord",
                       rep::Con<"Coord", rep::Product<rep::Named<"x", int>, rep::Named<"y", int>>>>;
  using C = std::variant_alternative_t<0, decltype(Rep::alternative)>;
  static Rep from(const Coord& p) {
    return Rep{C{{{rep::Named<"x", int>{{p.x}}, rep::Named<"y", int>{{p.y}}}}}};
  }
  static Coord to(const Rep& r) {
    const auto& [x, y] = std::get<0>(r.alternative).product.fields;
    return Coord{x.value, y.value};
  }
};

template <>
struct base::GenericRep<Shape> {
  using Rep = rep::Sum<
      "Shape", rep::Con<"Circle", rep::Product<rep::Field<int>>>,
      rep::Con<"Rect", rep::Product<rep::Field<int>, rep::Field<int>, rep::Field<std::string>>>>;
  static Rep from(const Shape& s) {
    using C = std::variant_alternative_t<0, decltype(Rep::alternative)>;
    using R = std::variant_alternative_t<1, decltype(Rep::alternative)>;
    if (s.circle) return Rep{C{{{rep::Field<int>{s.a}}}}};
    return Rep{R{{{rep::Field<int>{s.a}, rep::Field<int>{s.b}, rep::Field<std::string>{s.label}}}}};
  }
  static Shape to(const Rep& r) {
    if (r.alternative.index() == 0)
      return Shape{true, std::get<0>(std::get<0>(r.alternative).product.fields).value, 0, ""};
    const auto& [w, h, l] = std::get<1>(r.alternative).product.fields;
    return Shape{false, w.value, h.value, l.value};
  }
};

namespace {

// Generic over any representation: the number of fields of the constructor held.
template <class Sum>
std::size_t fieldCount(const Sum& s) {
  return std::visit([](const auto& c) { return std::tuple_size_v<decltype(c.product.fields)>; },
                    s.alternative);
}

// Generic over any record: the names of the fields of the constructor held.
template <class Sum>
std::vector<std::string_view> fieldNames(const Sum& s) {
  return std::visit(
      [](const auto& c) {
        return std::apply(
            [](const auto&... f) { return std::vector<std::string_view>{f.name()...}; },
            c.product.fields);
      },
      s.alternative);
}

// Written for plain fields: the sum of the int fields of the constructor held.
int intField(const base::rep::Field<int>& f) { return f.value; }
template <class Sum>
int sumOfFields(const Sum& s) {
  return std::visit(
      [](const auto& c) {
        return std::apply([](const auto&... f) { return (0 + ... + intField(f)); },
                          c.product.fields);
      },
      s.alternative);
}

TEST(GenericRep, NamedFields) {
  static_assert(base::GenericRepType<Coord>);
  const Coord p{3, -7};
  const auto r = base::from(p);
  EXPECT_EQ(base::rep::conName(r), "Coord");
  EXPECT_EQ(fieldNames(r), (std::vector<std::string_view>{"x", "y"}));
  EXPECT_EQ(sumOfFields(r), -4);
  EXPECT_EQ(base::to<Coord>(r), p);
  EXPECT_FALSE(base::from(Coord{3, 7}) == r);
}

TEST(GenericRep, ConvertsBothWays) {
  static_assert(base::GenericRepType<Shape>);
  static_assert(!base::GenericRepType<int>);
  const Shape circle{true, 3, 0, ""}, rect{false, 4, 5, "door"};
  const auto rc = base::from(circle), rr = base::from(rect);
  EXPECT_EQ(rc.dataTypeName(), "Shape");
  EXPECT_EQ(decltype(rc)::constructorCount, 2u);
  EXPECT_EQ(base::rep::conName(rc), "Circle");
  EXPECT_EQ(base::rep::conIndex(rc), 1u);
  EXPECT_EQ(base::rep::conName(rr), "Rect");
  EXPECT_EQ(base::rep::conIndex(rr), 2u);
  EXPECT_EQ(fieldCount(rc), 1u);
  EXPECT_EQ(fieldCount(rr), 3u);
  EXPECT_EQ(std::get<2>(std::get<1>(rr.alternative).product.fields).value, "door");
  EXPECT_EQ(base::to<Shape>(rc), circle);
  EXPECT_EQ(base::to<Shape>(rr), rect);
  EXPECT_EQ(base::from(rect), rr);
  EXPECT_FALSE(base::from(circle) == rr);
}

}  // namespace
