// Reflection (base::Generic) of base's own value types:
//   Identity<A>    "base::Identity" with the one constructor "Identity" (field runIdentity);
//   Either<A, B>   "base::Either" with "Left" (1) and "Right" (2), one field each;
//   These<A, B>    "base::These" with "This" (1), "That" (2) and "These" (3, two fields);
//   List<A>        "base::List" with "[]" (1) and "(:)" (2, infix 5, fields head and tail);
//                  the tail field is the rest of the list itself (shared, not copied);
//   NonEmpty<A>    "base::NonEmpty" with ":|" (infix 5, fields head and the tail List);
//   Integer        "base::Integer", a type without representation whose constructor is
//                  named by the number's decimal text and builds the number back (a value of
//                  any size: an Int constructor holds at most 128 bits).
// Reading a field of a list evaluates that element; the list is walked no further.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/Either.hpp"
#include "qxbase/Generic.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/These.hpp"

namespace base {

namespace detail {
const DataType& identityDataType();
const DataType& eitherDataType();
const DataType& theseDataType();
const DataType& listDataType();
const DataType& nonEmptyDataType();
const DataType& integerDataType();
TypeRep baseTypeRep(std::string_view name, std::vector<TypeRep> args);
}  // namespace detail

template <GenericType A>
struct Generic<Identity<A>> {
  static TypeRep typeRep() { return detail::baseTypeRep("Identity", {Generic<A>::typeRep()}); }
  static DataType dataTypeOf() { return detail::identityDataType(); }
  static Constructor toConstr(const Identity<A>&) {
    return detail::identityDataType().indexConstr(1);
  }
  static std::vector<AnyData> fieldValues(const Identity<A>& x) { return {AnyData(x.value)}; }
  static Identity<A> gunfold(const Constructor& c, FieldReader& r) {
    detail::gunfoldIndex(c, 1);
    return Identity<A>{r.read<A>()};
  }
  static bool dataCast1(const TypeRep& t) { return castsAs(typeRep(), t, 1); }
};

template <GenericType A, GenericType B>
struct Generic<Either<A, B>> {
  static TypeRep typeRep() {
    return detail::baseTypeRep("Either", {Generic<A>::typeRep(), Generic<B>::typeRep()});
  }
  static DataType dataTypeOf() { return detail::eitherDataType(); }
  static Constructor toConstr(const Either<A, B>& x) {
    return detail::eitherDataType().indexConstr(x.isLeft() ? 1 : 2);
  }
  static std::vector<AnyData> fieldValues(const Either<A, B>& x) {
    if (const A* a = x.leftValue()) return {AnyData(*a)};
    return {AnyData(*x.rightValue())};
  }
  static Either<A, B> gunfold(const Constructor& c, FieldReader& r) {
    if (detail::gunfoldIndex(c, 2) == 1) return Either<A, B>(Left<A>(r.read<A>()));
    return Either<A, B>(Right<B>(r.read<B>()));
  }
  static bool dataCast2(const TypeRep& t) { return castsAs(typeRep(), t, 2); }
};

template <GenericType A, GenericType B>
struct Generic<These<A, B>> {
  static TypeRep typeRep() {
    return detail::baseTypeRep("These", {Generic<A>::typeRep(), Generic<B>::typeRep()});
  }
  static DataType dataTypeOf() { return detail::theseDataType(); }
  static Constructor toConstr(const These<A, B>& x) {
    return detail::theseDataType().indexConstr(x.isThis() ? 1 : x.isThat() ? 2 : 3);
  }
  static std::vector<AnyData> fieldValues(const These<A, B>& x) {
    std::vector<AnyData> out;
    if (x.here()) out.push_back(AnyData(*x.here()));
    if (x.there()) out.push_back(AnyData(*x.there()));
    return out;
  }
  static These<A, B> gunfold(const Constructor& c, FieldReader& r) {
    switch (detail::gunfoldIndex(c, 3)) {
      case 1:
        return These<A, B>(This<A>(r.read<A>()));
      case 2:
        return These<A, B>(That<B>(r.read<B>()));
      default: {
        A a = r.read<A>();
        return These<A, B>(std::move(a), r.read<B>());
      }
    }
  }
  static bool dataCast2(const TypeRep& t) { return castsAs(typeRep(), t, 2); }
};

template <GenericType A>
struct Generic<List<A>> {
  static TypeRep typeRep() { return detail::baseTypeRep("List", {Generic<A>::typeRep()}); }
  static DataType dataTypeOf() { return detail::listDataType(); }
  static Constructor toConstr(const List<A>& xs) {
    return detail::listDataType().indexConstr(xs.null() ? 1 : 2);
  }
  static std::vector<AnyData> fieldValues(const List<A>& xs) {
    if (xs.null()) return {};
    return {AnyData(xs.head()), AnyData(xs.tail())};
  }
  static List<A> gunfold(const Constructor& c, FieldReader& r) {
    if (detail::gunfoldIndex(c, 2) == 1) return List<A>();
    A head = r.read<A>();
    return List<A>::cons(std::move(head), r.read<List<A>>());
  }
  static bool dataCast1(const TypeRep& t) { return castsAs(typeRep(), t, 1); }
};

template <GenericType A>
struct Generic<NonEmpty<A>> {
  static TypeRep typeRep() { return detail::baseTypeRep("NonEmpty", {Generic<A>::typeRep()}); }
  static DataType dataTypeOf() { return detail::nonEmptyDataType(); }
  static Constructor toConstr(const NonEmpty<A>&) {
    return detail::nonEmptyDataType().indexConstr(1);
  }
  static std::vector<AnyData> fieldValues(const NonEmpty<A>& xs) {
    return {AnyData(xs.head()), AnyData(xs.tail())};
  }
  static NonEmpty<A> gunfold(const Constructor& c, FieldReader& r) {
    detail::gunfoldIndex(c, 1);
    A head = r.read<A>();
    return NonEmpty<A>(std::move(head), r.read<List<A>>());
  }
  static bool dataCast1(const TypeRep& t) { return castsAs(typeRep(), t, 1); }
};

template <>
struct Generic<Integer> {
  static TypeRep typeRep();
  static DataType dataTypeOf() { return detail::integerDataType(); }
  static Constructor toConstr(const Integer& x);
  static std::vector<AnyData> fieldValues(const Integer&) { return {}; }
  static Integer gunfold(const Constructor& c, FieldReader&);
};

}  // namespace base
