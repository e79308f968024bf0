// Reflection: any value described as a constructor applied to fields, so generic code can
// query, transform and rebuild values without knowing their types.
//
// - TyCon / TypeRep: a type constructor (package, module, name) applied to argument types.
// - DataType: a type's description: its name and its representation, for an algebraic type
//   the list of its constructors; Int, Float and Char types have one constructor per value;
//   a type without representation (None) is opaque.
// - Constructor: name, index (algebraic only, counted from 1), field names (empty for
//   positional fields), fixity (prefix, or infix with a precedence).
// - Generic<T>: the per-type table. A specialisation provides
//     static TypeRep typeRep();
//     static DataType dataTypeOf();
//     static Constructor toConstr(const T&);
//     static std::vector<AnyData> fieldValues(const T&);      // the fields, in order
//     static T gunfold(const Constructor&, FieldReader&);     // build from a constructor
//   and optionally
//     static T rebuild(const T& x, FieldReader&);  // x's constructor function applied to new
//                                                  // fields (default: gunfold(toConstr(x)))
//     static bool dataCast1(const TypeRep&);       // default: false
//     static bool dataCast2(const TypeRep&);       // default: false
// - AnyData: a value of any reflectable type with its table, the type-erased field.
// - Generic operations: gfoldl, gunfold, fromConstr, fromConstrFields, gmapT, gmapQ, gmapQl,
//   gmapQr, gmapQi, and the effectful maps gmapM, gmapMp, gmapMo with the failure effect
//   std::optional. They work on typed values and on AnyData alike.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "qxbase/Error.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Types.hpp"

namespace base {

// ---------------------------------------------------------------------------------------
// Type representations

// A type constructor: the library identifier, the module and the unqualified name.
struct TyCon {
  std::string package;
  std::string module;
  std::string name;
  friend bool operator==(const TyCon&, const TyCon&) = default;
};

// A type constructor applied to argument types, in order.
class TypeRep {
 public:
  TypeRep() = default;
  explicit TypeRep(TyCon con, std::vector<TypeRep> args = {})
      : con_(std::move(con)), args_(std::move(args)) {}

  const TyCon& tyCon() const noexcept { return con_; }
  const std::vector<TypeRep>& args() const noexcept { return args_; }
  // The same constructor with its last n arguments removed; nullopt when it has fewer.
  std::optional<TypeRep> dropArgs(std::size_t n) const;
  // "name" or "name<arg, arg>", arguments rendered the same way.
  std::string show() const;

  friend bool operator==(const TypeRep&, const TypeRep&) = default;

 private:
  TyCon con_;
  std::vector<TypeRep> args_;
};

// True when `self` is `wanted` applied to n more arguments: the test behind dataCast1 (n = 1)
// and dataCast2 (n = 2) of a type whose last n parameters are its element types.
bool castsAs(const TypeRep& self, const TypeRep& wanted, std::size_t n);

// ---------------------------------------------------------------------------------------
// Data types and constructors

struct Fixity {
  enum class Kind : std::uint8_t { Prefix, Infix };
  Kind kind = Kind::Prefix;
  int precedence = 9;  // meaningful for Infix only

  static constexpr Fixity prefix() noexcept { return {}; }
  static constexpr Fixity infix(int prec) noexcept { return {Kind::Infix, prec}; }
  friend bool operator==(const Fixity& a, const Fixity& b) noexcept {
    return a.kind == b.kind && (a.kind == Kind::Prefix || a.precedence == b.precedence);
  }
};

enum class DataRep : std::uint8_t { Algebraic, Int, Float, Char, None };

// One constructor of an algebraic data type, as given to DataType::algebraic.
struct ConstrSpec {
  std::string name;
  std::vector<std::string> fields = {};  // empty for positional fields
  Fixity fixity = Fixity::prefix();
};

class Constructor;

namespace detail {
struct ConstrNode : RefCounted {
  std::string name;
  std::vector<std::string> fields;
  Fixity fixity;
  std::optional<ContractError> fixityFailure;  // raised by fixity() when present
  int index = 0;                               // from 1 for algebraic constructors
  __int128 intValue = 0;
  double floatValue = 0;
  char32_t charValue = 0;
};
struct DataTypeNode : RefCounted {
  std::string name;
  DataRep rep = DataRep::None;
  std::vector<Ref<ConstrNode>> constrs;
};
}  // namespace detail

class DataType {
 public:
  // An algebraic type; its constructors get the indices 1, 2, ... in the order given.
  static DataType algebraic(std::string name, std::vector<ConstrSpec> constrs);
  // A type of integers, floating values or characters (one constructor per value), or a type
  // without representation.
  static DataType primitive(std::string name, DataRep rep);

  const std::string& name() const noexcept { return node_->name; }
  DataRep rep() const noexcept { return node_->rep; }
  bool isAlgebraic() const noexcept { return rep() == DataRep::Algebraic; }
  // The constructors of an algebraic type, in index order; empty for other types.
  std::vector<Constructor> constructors() const;
  // The constructor with index i (from 1) of an algebraic type; a broken contract otherwise.
  Constructor indexConstr(int i) const;
  // The name before its last "." (or "::"), and the name after it.
  std::string module() const;
  std::string unqualifiedName() const;

  friend bool operator==(const DataType& a, const DataType& b) noexcept {
    return a.node_ == b.node_ || (a.rep() == b.rep() && a.name() == b.name());
  }

 private:
  friend class Constructor;
  explicit DataType(Ref<detail::DataTypeNode> n) : node_(std::move(n)) {}
  Ref<detail::DataTypeNode> node_;
};

class Constructor {
 public:
  // The constructor of one value of an Int, Float or Char type, named by that value.
  static Constructor intConstr(const DataType& dt, __int128 value);
  static Constructor floatConstr(const DataType& dt, double value);
  static Constructor charConstr(const DataType& dt, char32_t value);
  // A constructor without fields of a type without representation, named freely.
  static Constructor opaque(const DataType& dt, std::string name, Fixity fixity = Fixity::prefix());
  // The same, for a constructor that has no fixity: asking for it raises `fixityFailure`.
  static Constructor opaque(const DataType& dt, std::string name, ContractError fixityFailure);

  const std::string& name() const noexcept { return c_->name; }
  // The index (from 1) within an algebraic type; a broken contract for other constructors.
  int index() const;
  // Field names; empty for positional fields and for constructors without fields.
  const std::vector<std::string>& fields() const noexcept { return c_->fields; }
  Fixity fixity() const;
  DataType dataType() const { return DataType(dt_); }
  DataRep rep() const noexcept { return dt_->rep; }
  // The value of an Int, Float or Char constructor.
  std::optional<__int128> intValue() const noexcept;
  std::optional<double> floatValue() const noexcept;
  std::optional<char32_t> charValue() const noexcept;

  // Equal when of the same data type with the same index (algebraic), the same value (Int,
  // Float, Char) or the same name (None).
  friend bool operator==(const Constructor& a, const Constructor& b) noexcept;

 private:
  friend class DataType;
  Constructor(Ref<detail::DataTypeNode> dt, Ref<detail::ConstrNode> c)
      : dt_(std::move(dt)), c_(std::move(c)) {}
  Ref<detail::DataTypeNode> dt_;
  Ref<detail::ConstrNode> c_;
};

// ---------------------------------------------------------------------------------------
// The per-type table and the type-erased field

template <class T, class Enable = void>
struct Generic;

class AnyData;
class FieldReader;

template <class T>
concept GenericType = requires(const T& x, const Constructor& c, FieldReader& r) {
  { Generic<T>::typeRep() } -> std::convertible_to<TypeRep>;
  { Generic<T>::dataTypeOf() } -> std::convertible_to<DataType>;
  { Generic<T>::toConstr(x) } -> std::convertible_to<Constructor>;
  { Generic<T>::fieldValues(x) } -> std::convertible_to<std::vector<AnyData>>;
  { Generic<T>::gunfold(c, r) } -> std::convertible_to<T>;
};

// The table of one type with its element type erased: what generic code knows about a field.
class DataInfo {
 public:
  template <GenericType T>
  static const DataInfo& of() noexcept;

  const std::type_info& type() const noexcept { return *type_; }
  template <class T>
  bool is() const noexcept {
    return *type_ == typeid(T);
  }
  TypeRep typeRep() const { return typeRep_(); }
  DataType dataTypeOf() const { return dataTypeOf_(); }
  bool dataCast1(const TypeRep& t) const { return cast1_(t); }
  bool dataCast2(const TypeRep& t) const { return cast2_(t); }
  // Builds a value of this type from a constructor, each field asked of `k` with its type.
  AnyData gunfold(const std::function<AnyData(const DataInfo&)>& k, const Constructor& c) const;
  // Builds a value of this type from a constructor without fields.
  AnyData fromConstr(const Constructor& c) const;

 private:
  friend class AnyData;
  const std::type_info* type_;
  TypeRep (*typeRep_)();
  DataType (*dataTypeOf_)();
  Constructor (*toConstr_)(const void*);
  std::vector<AnyData> (*fieldValues_)(const void*);
  AnyData (*rebuild_)(const void*, FieldReader&);
  AnyData (*gunfold_)(const Constructor&, FieldReader&);
  bool (*cast1_)(const TypeRep&);
  bool (*cast2_)(const TypeRep&);

  template <class T>
  struct Impl;
  constexpr DataInfo(const std::type_info* type, TypeRep (*typeRep)(), DataType (*dataTypeOf)(),
                     Constructor (*toConstr)(const void*),
                     std::vector<AnyData> (*fieldValues)(const void*),
                     AnyData (*rebuild)(const void*, FieldReader&),
                     AnyData (*gunfold)(const Constructor&, FieldReader&),
                     bool (*cast1)(const TypeRep&), bool (*cast2)(const TypeRep&)) noexcept
      : type_(type),
        typeRep_(typeRep),
        dataTypeOf_(dataTypeOf),
        toConstr_(toConstr),
        fieldValues_(fieldValues),
        rebuild_(rebuild),
        gunfold_(gunfold),
        cast1_(cast1),
        cast2_(cast2) {}
};

namespace detail {
struct AnyBox : RefCounted {
  virtual ~AnyBox() = default;
  virtual const void* address() const noexcept = 0;
};
template <class T>
struct Box final : AnyBox {
  template <class U>
  explicit Box(U&& v) : value(std::forward<U>(v)) {}
  const void* address() const noexcept override { return &value; }
  const T value;
};
}  // namespace detail

// A shared, immutable value of a reflectable type together with its table.
class AnyData {
 public:
  template <class U, class T = std::decay_t<U>>
    requires(!std::is_same_v<T, AnyData> && GenericType<T>)
  AnyData(U&& x)  // NOLINT: a field converts implicitly, as in {p.first, p.second}
      : box_(Ref<detail::AnyBox>::adopt(new detail::Box<T>(std::forward<U>(x)))),
        info_(&DataInfo::of<T>()) {}

  const DataInfo& info() const noexcept { return *info_; }
  template <class T>
  bool is() const noexcept {
    return info_->is<T>();
  }
  // The value when it has type T, else null.
  template <class T>
  const T* get() const noexcept {
    return is<T>() ? &static_cast<const detail::Box<T>*>(box_.get())->value : nullptr;
  }
  // The value; a broken contract when it has another type.
  template <class T>
  const T& as() const {
    if (const T* p = get<T>()) return *p;
    typeMismatch(DataInfo::of<T>());
  }

  TypeRep typeRep() const { return info_->typeRep(); }
  DataType dataTypeOf() const { return info_->dataTypeOf(); }
  Constructor toConstr() const { return info_->toConstr_(raw()); }
  std::vector<AnyData> fieldValues() const { return info_->fieldValues_(raw()); }
  // This value's constructor function applied to new fields of the same types.
  AnyData rebuild(FieldReader& r) const { return info_->rebuild_(raw(), r); }

 private:
  const void* raw() const noexcept { return box_->address(); }
  [[noreturn]] void typeMismatch(const DataInfo& wanted) const;

  Ref<detail::AnyBox> box_;
  const DataInfo* info_;
};

// Supplies the fields of a value being built, in order, each checked against its type.
// It reads from a list of field values, or asks a caller's function for each field.
class FieldReader {
 public:
  using Supplier = std::function<AnyData(const DataInfo&)>;
  // `op` names the operation in failure texts.
  FieldReader(std::string_view op, const std::vector<AnyData>& values) noexcept
      : op_(op), values_(&values) {}
  FieldReader(std::string_view op, const Supplier& k) noexcept : op_(op), supplier_(&k) {}

  template <GenericType F>
  F read() {
    AnyData d = next(DataInfo::of<F>());
    return d.as<F>();
  }
  AnyData next(const DataInfo& wanted);
  // A broken contract unless every given field was read.
  void finish() const;
  std::string_view op() const noexcept { return op_; }

 private:
  std::string_view op_;
  const std::vector<AnyData>* values_ = nullptr;
  const Supplier* supplier_ = nullptr;
  std::size_t pos_ = 0;
};

template <class T>
struct DataInfo::Impl {
  static const T& self(const void* p) { return *static_cast<const T*>(p); }
  static TypeRep typeRep() { return Generic<T>::typeRep(); }
  static DataType dataTypeOf() { return Generic<T>::dataTypeOf(); }
  static Constructor toConstr(const void* p) { return Generic<T>::toConstr(self(p)); }
  static std::vector<AnyData> fieldValues(const void* p) {
    return Generic<T>::fieldValues(self(p));
  }
  static AnyData rebuild(const void* p, FieldReader& r) {
    if constexpr (requires { Generic<T>::rebuild(self(p), r); })
      return AnyData(Generic<T>::rebuild(self(p), r));
    else
      return AnyData(Generic<T>::gunfold(Generic<T>::toConstr(self(p)), r));
  }
  static AnyData gunfold(const Constructor& c, FieldReader& r) {
    return AnyData(Generic<T>::gunfold(c, r));
  }
  static bool cast1(const TypeRep& t) {
    if constexpr (requires { Generic<T>::dataCast1(t); })
      return Generic<T>::dataCast1(t);
    else
      return false;
  }
  static bool cast2(const TypeRep& t) {
    if constexpr (requires { Generic<T>::dataCast2(t); })
      return Generic<T>::dataCast2(t);
    else
      return false;
  }
};

template <GenericType T>
const DataInfo& DataInfo::of() noexcept {
  // Constant-initialised, so it is usable during static initialisation of other files.
  static constexpr DataInfo table(&typeid(T), &Impl<T>::typeRep, &Impl<T>::dataTypeOf,
                                  &Impl<T>::toConstr, &Impl<T>::fieldValues, &Impl<T>::rebuild,
                                  &Impl<T>::gunfold, &Impl<T>::cast1, &Impl<T>::cast2);
  return table;
}

// ---------------------------------------------------------------------------------------
// Generic operations, on a typed value or on AnyData

template <GenericType T>
TypeRep typeRep() {
  return Generic<T>::typeRep();
}
template <GenericType T>
DataType dataTypeOf() {
  return Generic<T>::dataTypeOf();
}
template <GenericType T>
DataType dataTypeOf(const T&) {
  return Generic<T>::dataTypeOf();
}
template <GenericType T>
Constructor toConstr(const T& x) {
  return Generic<T>::toConstr(x);
}
template <GenericType T>
std::vector<AnyData> fieldValues(const T& x) {
  return Generic<T>::fieldValues(x);
}
inline DataType dataTypeOf(const AnyData& d) { return d.dataTypeOf(); }
inline Constructor toConstr(const AnyData& d) { return d.toConstr(); }
inline std::vector<AnyData> fieldValues(const AnyData& d) { return d.fieldValues(); }

template <GenericType T>
bool dataCast1(const TypeRep& wanted) {
  return DataInfo::of<T>().dataCast1(wanted);
}
template <GenericType T>
bool dataCast2(const TypeRep& wanted) {
  return DataInfo::of<T>().dataCast2(wanted);
}

namespace detail {
template <class X>
concept GenericValue = std::is_same_v<X, AnyData> || GenericType<X>;

// x's constructor function applied to the given fields; every field must be used.
template <GenericValue X>
X rebuildWith(const X& x, const std::vector<AnyData>& fs, std::string_view op) {
  FieldReader r(op, fs);
  if constexpr (std::is_same_v<X, AnyData>) {
    AnyData out = x.rebuild(r);
    r.finish();
    return out;
  } else {
    X out = [&] {
      if constexpr (requires { Generic<X>::rebuild(x, r); })
        return Generic<X>::rebuild(x, r);
      else
        return Generic<X>::gunfold(Generic<X>::toConstr(x), r);
    }();
    r.finish();
    return out;
  }
}
[[noreturn]] void gmapQiOutOfRange();
}  // namespace detail

// x's constructor function, applied to a list of fields (of the types x's fields have).
template <detail::GenericValue X>
class ConstrFn {
 public:
  explicit ConstrFn(X x) : x_(std::move(x)) {}
  X operator()(const std::vector<AnyData>& fields) const {
    return detail::rebuildWith(x_, fields, "gfoldl");
  }

 private:
  X x_;
};

// The left fold over a value's fields: z receives the value's constructor function (a
// ConstrFn), then k(acc, field) is called for each field in order.
template <detail::GenericValue X, class K, class Z>
auto gfoldl(K&& k, Z&& z, const X& x) {
  auto acc = std::forward<Z>(z)(ConstrFn<X>(x));
  for (const AnyData& f : base::fieldValues(x)) acc = k(std::move(acc), f);
  return acc;
}

// Builds a T from constructor c, asking k for each field with the field's type.
template <GenericType T>
T gunfold(const std::function<AnyData(const DataInfo&)>& k, const Constructor& c) {
  FieldReader r("gunfold", k);
  return Generic<T>::gunfold(c, r);
}
// Builds a T from a constructor without fields.
template <GenericType T>
T fromConstr(const Constructor& c) {
  static const base::NoDestroy<std::vector<AnyData>> none;
  FieldReader r("fromConstr", *none);
  T out = Generic<T>::gunfold(c, r);
  r.finish();
  return out;
}
// Builds a T from constructor c and its fields in order; the count and types must match.
template <GenericType T>
T fromConstrFields(const Constructor& c, const std::vector<AnyData>& fields) {
  FieldReader r("fromConstrFields", fields);
  T out = Generic<T>::gunfold(c, r);
  r.finish();
  return out;
}

// The one-level transformation: every field replaced by f(field), which must keep its type.
template <detail::GenericValue X, class F>
X gmapT(F&& f, const X& x) {
  std::vector<AnyData> fs = base::fieldValues(x);
  for (AnyData& d : fs) d = AnyData(f(std::as_const(d)));
  return detail::rebuildWith(x, fs, "gmapT");
}

// q applied to every field, in order.
template <detail::GenericValue X, class Q>
auto gmapQ(Q&& q, const X& x) {
  using R = std::decay_t<std::invoke_result_t<Q&, const AnyData&>>;
  std::vector<R> out;
  for (const AnyData& d : base::fieldValues(x)) out.push_back(q(d));
  return out;
}

// combine(...combine(combine(r0, q(f1)), q(f2))..., q(fn)).
template <detail::GenericValue X, class C, class R, class Q>
R gmapQl(C&& combine, R r0, Q&& q, const X& x) {
  for (const AnyData& d : base::fieldValues(x)) r0 = combine(std::move(r0), q(d));
  return r0;
}

// combine(q(f1), combine(q(f2), ...combine(q(fn), r0))); q is called in field order.
template <detail::GenericValue X, class C, class R, class Q>
R gmapQr(C&& combine, R r0, Q&& q, const X& x) {
  auto qs = base::gmapQ(q, x);
  for (auto it = qs.rbegin(); it != qs.rend(); ++it) r0 = combine(std::move(*it), std::move(r0));
  return r0;
}

// q applied to field i (from 0); a broken contract when there is no such field.
template <detail::GenericValue X, class Q>
auto gmapQi(std::size_t i, Q&& q, const X& x) {
  std::vector<AnyData> fs = base::fieldValues(x);
  if (i >= fs.size()) detail::gmapQiOutOfRange();
  return q(std::as_const(fs[i]));
}

// The effectful transformations, with the effect of failure: f returns an empty optional to
// fail. gmapM fails as soon as f fails on a field (later fields are not visited).
template <detail::GenericValue X, class F>
std::optional<X> gmapM(F&& f, const X& x) {
  std::vector<AnyData> fs = base::fieldValues(x);
  for (AnyData& d : fs) {
    std::optional<AnyData> r = f(std::as_const(d));
    if (!r) return std::nullopt;
    d = std::move(*r);
  }
  return detail::rebuildWith(x, fs, "gmapM");
}

// f is tried on every field; a field where it fails stays as it was. Fails when f failed on
// every field (so always for a value without fields).
template <detail::GenericValue X, class F>
std::optional<X> gmapMp(F&& f, const X& x) {
  std::vector<AnyData> fs = base::fieldValues(x);
  bool any = false;
  for (AnyData& d : fs) {
    std::optional<AnyData> r = f(std::as_const(d));
    if (r) {
      d = std::move(*r);
      any = true;
    }
  }
  if (!any) return std::nullopt;
  return detail::rebuildWith(x, fs, "gmapMp");
}

// f is tried on the fields in order until it succeeds once; only that field changes. Fails
// when f fails on every field.
template <detail::GenericValue X, class F>
std::optional<X> gmapMo(F&& f, const X& x) {
  std::vector<AnyData> fs = base::fieldValues(x);
  for (AnyData& d : fs) {
    std::optional<AnyData> r = f(std::as_const(d));
    if (r) {
      d = std::move(*r);
      return detail::rebuildWith(x, fs, "gmapMo");
    }
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Instances for basic types

namespace detail {
// The index of an algebraic constructor, checked to lie in 1..count ("gunfold" otherwise).
int gunfoldIndex(const Constructor& c, int count);
[[noreturn]] void gunfoldMismatch(const Constructor& c, const DataType& wanted);
const DataType& boolDataType();
const DataType& unitDataType();
const DataType& optionalDataType();
const DataType& pairDataType();
const DataType& vectorDataType();
const DataType& stringDataType();
const DataType& char32DataType();
const DataType& floatingDataType(bool isDouble);
// The data type (Int representation) and type constructor named `name`.
DataType intDataType(std::string_view name);
TypeRep primTypeRep(std::string_view name);
TypeRep stdTypeRep(std::string_view name, std::vector<TypeRep> args);
// The value of an Int constructor, checked to lie in [lo, hi].
__int128 gunfoldInt(const Constructor& c, const DataType& dt, __int128 lo, __int128 hi);
double gunfoldFloat(const Constructor& c, const DataType& dt);

template <class T>
constexpr std::string_view integerName() {
  if constexpr (std::is_same_v<T, signed char>)
    return "signed char";
  else if constexpr (std::is_same_v<T, unsigned char>)
    return "unsigned char";
  else if constexpr (std::is_same_v<T, short>)
    return "short";
  else if constexpr (std::is_same_v<T, unsigned short>)
    return "unsigned short";
  else if constexpr (std::is_same_v<T, int>)
    return "int";
  else if constexpr (std::is_same_v<T, unsigned>)
    return "unsigned";
  else if constexpr (std::is_same_v<T, long>)
    return "long";
  else if constexpr (std::is_same_v<T, unsigned long>)
    return "unsigned long";
  else if constexpr (std::is_same_v<T, long long>)
    return "long long";
  else if constexpr (std::is_same_v<T, unsigned long long>)
    return "unsigned long long";
  else
    return {};
}
template <class T>
concept PlainInteger = !detail::integerName<T>().empty();
}  // namespace detail

// bool: the algebraic type "bool" with "False" (1) and "True" (2).
template <>
struct Generic<bool> {
  static TypeRep typeRep() { return detail::primTypeRep("bool"); }
  static DataType dataTypeOf() { return detail::boolDataType(); }
  static Constructor toConstr(bool b) { return detail::boolDataType().indexConstr(b ? 2 : 1); }
  static std::vector<AnyData> fieldValues(bool) { return {}; }
  static bool gunfold(const Constructor& c, FieldReader&) {
    return detail::gunfoldIndex(c, 2) == 2;
  }
};

// base::Unit: "base::Unit" with the one constructor "()".
template <>
struct Generic<Unit> {
  static TypeRep typeRep() { return TypeRep(TyCon{"qxbase", "base", "Unit"}); }
  static DataType dataTypeOf() { return detail::unitDataType(); }
  static Constructor toConstr(Unit) { return detail::unitDataType().indexConstr(1); }
  static std::vector<AnyData> fieldValues(Unit) { return {}; }
  static Unit gunfold(const Constructor& c, FieldReader&) {
    detail::gunfoldIndex(c, 1);
    return {};
  }
};

// std::optional<A>: "std::optional" with "Nothing" (1) and "Just" (2, one field).
template <GenericType A>
struct Generic<std::optional<A>> {
  static TypeRep typeRep() { return detail::stdTypeRep("optional", {Generic<A>::typeRep()}); }
  static DataType dataTypeOf() { return detail::optionalDataType(); }
  static Constructor toConstr(const std::optional<A>& x) {
    return detail::optionalDataType().indexConstr(x ? 2 : 1);
  }
  static std::vector<AnyData> fieldValues(const std::optional<A>& x) {
    if (!x) return {};
    return {AnyData(*x)};
  }
  static std::optional<A> gunfold(const Constructor& c, FieldReader& r) {
    if (detail::gunfoldIndex(c, 2) == 1) return std::nullopt;
    return std::optional<A>(r.read<A>());
  }
  static bool dataCast1(const TypeRep& t) { return castsAs(typeRep(), t, 1); }
};

// std::pair<A, B>: "std::pair" with the one constructor "(,)" of two fields.
template <GenericType A, GenericType B>
struct Generic<std::pair<A, B>> {
  static TypeRep typeRep() {
    return detail::stdTypeRep("pair", {Generic<A>::typeRep(), Generic<B>::typeRep()});
  }
  static DataType dataTypeOf() { return detail::pairDataType(); }
  static Constructor toConstr(const std::pair<A, B>&) {
    return detail::pairDataType().indexConstr(1);
  }
  static std::vector<AnyData> fieldValues(const std::pair<A, B>& p) {
    return {AnyData(p.first), AnyData(p.second)};
  }
  static std::pair<A, B> gunfold(const Constructor& c, FieldReader& r) {
    detail::gunfoldIndex(c, 1);
    A a = r.read<A>();
    return std::pair<A, B>(std::move(a), r.read<B>());
  }
  static bool dataCast2(const TypeRep& t) { return castsAs(typeRep(), t, 2); }
};

// std::vector<A> as a list: "std::vector" with "[]" (1) and "(:)" (2, infix 5, fields head
// and tail). The tail field is a copy of the rest of the vector.
template <GenericType A, class Alloc>
struct Generic<std::vector<A, Alloc>> {
  using V = std::vector<A, Alloc>;
  static TypeRep typeRep() { return detail::stdTypeRep("vector", {Generic<A>::typeRep()}); }
  static DataType dataTypeOf() { return detail::vectorDataType(); }
  static Constructor toConstr(const V& v) {
    return detail::vectorDataType().indexConstr(v.empty() ? 1 : 2);
  }
  static std::vector<AnyData> fieldValues(const V& v) {
    if (v.empty()) return {};
    return {AnyData(v.front()), AnyData(V(v.begin() + 1, v.end()))};
  }
  static V gunfold(const Constructor& c, FieldReader& r) {
    if (detail::gunfoldIndex(c, 2) == 1) return V();
    A head = r.read<A>();
    V tail = r.read<V>();
    tail.insert(tail.begin(), std::move(head));
    return tail;
  }
  static bool dataCast1(const TypeRep& t) { return castsAs(typeRep(), t, 1); }
};

// Integers: one Int data type per C++ integer type, named as C++ spells the type.
template <detail::PlainInteger T>
struct Generic<T> {
  static TypeRep typeRep() { return detail::primTypeRep(detail::integerName<T>()); }
  static DataType dataTypeOf() {
    static const base::NoDestroy<DataType> dt(detail::intDataType(detail::integerName<T>()));
    return *dt;
  }
  static Constructor toConstr(T x) { return Constructor::intConstr(dataTypeOf(), x); }
  static std::vector<AnyData> fieldValues(T) { return {}; }
  static T gunfold(const Constructor& c, FieldReader&) {
    using L = std::numeric_limits<T>;
    return static_cast<T>(detail::gunfoldInt(c, dataTypeOf(), L::min(), L::max()));
  }
};

// double and float: Float data types named "double" and "float".
template <class T>
  requires std::is_same_v<T, double> || std::is_same_v<T, float>
struct Generic<T> {
  static constexpr bool isDouble = std::is_same_v<T, double>;
  static TypeRep typeRep() { return detail::primTypeRep(isDouble ? "double" : "float"); }
  static DataType dataTypeOf() { return detail::floatingDataType(isDouble); }
  static Constructor toConstr(T x) { return Constructor::floatConstr(dataTypeOf(), x); }
  static std::vector<AnyData> fieldValues(T) { return {}; }
  static T gunfold(const Constructor& c, FieldReader&) {
    return static_cast<T>(detail::gunfoldFloat(c, dataTypeOf()));
  }
};

template <>
struct Generic<char32_t> {
  static TypeRep typeRep() { return detail::primTypeRep("char32_t"); }
  static DataType dataTypeOf() { return detail::char32DataType(); }
  static Constructor toConstr(char32_t x) { return Constructor::charConstr(dataTypeOf(), x); }
  static std::vector<AnyData> fieldValues(char32_t) { return {}; }
  static char32_t gunfold(const Constructor& c, FieldReader&);
};

// std::string: a type without representation; a string's constructor is named by the string
// itself, and building from such a constructor gives the string back.
template <>
struct Generic<std::string> {
  static TypeRep typeRep() { return detail::stdTypeRep("string", {}); }
  static DataType dataTypeOf() { return detail::stringDataType(); }
  static Constructor toConstr(const std::string& s) { return Constructor::opaque(dataTypeOf(), s); }
  static std::vector<AnyData> fieldValues(const std::string&) { return {}; }
  static std::string gunfold(const Constructor& c, FieldReader&);
};

}  // namespace base
