// The sum-of-products representation: a value as one of its type's constructors (a sum, in
// constructor order) applied to a product of fields, in types that generic code can walk at
// compile time. Beside reflection (qxbase/Generic.hpp, which works on values at run time), it
// lets generic code written once over the shapes below serve every type that has a table.
//
// Shapes (namespace base::rep):
//   Sum<Name, Con...>     one of the constructors of the data type Name, held in
//                         `alternative` (a std::variant, index = constructor position);
//   Con<Name, Product>    the constructor Name with its fields;
//   Product<Field...>     the fields in order, in `fields` (a std::tuple); Product<> is the
//                         constructor without fields;
//   Field<T>              a field of type T (`value`);
//   Named<Name, T>        a record field: a Field<T> that also has its field name (`name()`),
//                         so generic code written over Field serves it too;
//   Par<A>                in the one-parameter form: an occurrence of the parameter A;
//   Rec<FA>               in the one-parameter form: a field of the parameterised type FA
//                         itself (a recursive occurrence), or of another type over A.
// Names are compile-time strings: rep::Con<"Cons", ...>.
//
// GenericRep<T>: `using Rep = ...; static Rep from(const T&); static T to(const Rep&);`.
// GenericRep1<FA> over the last type parameter A of FA:
//   `using Rep1 = ...; static Rep1 from1(const FA&); static FA to1(const Rep1&);`.
// Free functions base::from(x), base::to<T>(rep), base::from1(x), base::to1<FA>(rep); and
// rep::conName(sum), rep::conIndex(sum) (from 1) and Sum::dataTypeName() for the shapes.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace base {

namespace rep {

// A string usable as a template argument.
template <std::size_t N>
struct Name {
  char text[N]{};
  constexpr Name(const char (&s)[N]) noexcept {  // NOLINT: written as a literal
    std::copy_n(s, N, text);
  }
  constexpr std::string_view view() const noexcept { return {text, N - 1}; }
};

template <class T>
struct Field {
  T value;
  friend bool operator==(const Field&, const Field&) = default;
};
template <Name N, class T>
struct Named : Field<T> {
  static constexpr std::string_view name() noexcept { return N.view(); }
  friend bool operator==(const Named&, const Named&) = default;
};
template <class A>
struct Par {
  A value;
  friend bool operator==(const Par&, const Par&) = default;
};
template <class FA>
struct Rec {
  FA value;
  friend bool operator==(const Rec&, const Rec&) = default;
};

template <class... Fs>
struct Product {
  std::tuple<Fs...> fields;
  friend bool operator==(const Product&, const Product&) = default;
};

template <Name N, class P>
struct Con {
  static constexpr std::string_view name() noexcept { return N.view(); }
  P product;
  friend bool operator==(const Con&, const Con&) = default;
};

template <Name N, class... Cs>
struct Sum {
  static constexpr std::string_view dataTypeName() noexcept { return N.view(); }
  static constexpr std::size_t constructorCount = sizeof...(Cs);
  std::variant<Cs...> alternative;
  friend bool operator==(const Sum&, const Sum&) = default;
};

// The name of the constructor a sum holds, and its index counted from 1.
template <Name N, class... Cs>
std::string_view conName(const Sum<N, Cs...>& s) noexcept {
  return std::visit([](const auto& c) { return c.name(); }, s.alternative);
}
template <Name N, class... Cs>
std::size_t conIndex(const Sum<N, Cs...>& s) noexcept {
  return s.alternative.index() + 1;
}

}  // namespace rep

template <class T, class Enable = void>
struct GenericRep;
template <class FA, class Enable = void>
struct GenericRep1;

template <class T>
concept GenericRepType = requires(const T& x, const typename GenericRep<T>::Rep& r) {
  { GenericRep<T>::from(x) } -> std::same_as<typename GenericRep<T>::Rep>;
  { GenericRep<T>::to(r) } -> std::convertible_to<T>;
};
template <class FA>
concept GenericRep1Type = requires(const FA& x, const typename GenericRep1<FA>::Rep1& r) {
  { GenericRep1<FA>::from1(x) } -> std::same_as<typename GenericRep1<FA>::Rep1>;
  { GenericRep1<FA>::to1(r) } -> std::convertible_to<FA>;
};

template <GenericRepType T>
typename GenericRep<T>::Rep from(const T& x) {
  return GenericRep<T>::from(x);
}
template <GenericRepType T>
T to(const typename GenericRep<T>::Rep& r) {
  return GenericRep<T>::to(r);
}
template <GenericRep1Type FA>
typename GenericRep1<FA>::Rep1 from1(const FA& x) {
  return GenericRep1<FA>::from1(x);
}
template <GenericRep1Type FA>
FA to1(const typename GenericRep1<FA>::Rep1& r) {
  return GenericRep1<FA>::to1(r);
}

}  // namespace base
