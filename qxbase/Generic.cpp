/*
 * Builds run-time descriptions of types and constructors, and checks values as they are rebuilt
 * from them. A DataType and its Constructors share reference-counted nodes: an algebraic type's
 * node holds its constructors' nodes, while a constructor of a primitive type gets a fresh node
 * each time. Rebuilding passes a FieldReader to the type's table; the reader hands out fields in
 * order, checks each one's type, and finish() comes last to reject unread ones. The built-in types
 * keep their descriptions in function-local statics, made on first use, and broken rules are
 * reported through raise.
 */
#include "qxbase/Generic.hpp"
#include "qxbase/NoDestroy.hpp"

#include <charconv>
#include <cmath>

namespace base {

namespace {

std::string int128ToString(__int128 v) {
  // Zero needs its own case: the loop below would produce no digit for it.
  if (v == 0) return "0";
  const bool neg = v < 0;
  // Work on the magnitude as unsigned so the most negative value does not overflow.
  unsigned __int128 m =
      neg ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  std::string digits;
  // Digits come out lowest first and the sign is added last, so the result is read backwards: -120
  // collects "021-" and returns "-120".
  while (m != 0) {
    digits.push_back(static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  }
  if (neg) digits.push_back('-');
  return std::string(digits.rbegin(), digits.rend());
}

std::string doubleName(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  char buf[64];
  // Without a format, to_chars writes the shortest text that reads back as the same double, so 0.1
  // gives "0.1". That takes at most 24 characters, so the buffer cannot run out and the error code
  // is not looked at.
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

// A character in single quotes: printable ASCII as itself, the rest as a backslash and the
// decimal code point.
std::string charName(char32_t c) {
  std::string out = "'";
  // The quote and the backslash are escaped so that they cannot be taken for the closing quote or
  // the start of a code. A newline, code point 10, takes the last branch and becomes '\10'.
  if (c == U'\'' || c == U'\\') {
    out += '\\';
    out += static_cast<char>(c);
  } else if (c >= 0x20 && c < 0x7f) {
    out += static_cast<char>(c);
  } else {
    out += '\\';
    out += std::to_string(static_cast<std::uint32_t>(c));
  }
  out += '\'';
  return out;
}

}  // namespace

// ---- TypeRep

std::optional<TypeRep> TypeRep::dropArgs(std::size_t n) const {
  // Checked first because end() - n would otherwise lie before begin(). Dropping 1 from pair<int,
  // bool> leaves pair<int>; dropping 2 leaves the bare pair.
  if (n > args_.size()) return std::nullopt;
  return TypeRep(con_,
                 std::vector<TypeRep>(args_.begin(), args_.end() - static_cast<std::ptrdiff_t>(n)));
}

// Only the unqualified name is shown, so two types that differ in module or package alone look
// alike here though they compare unequal.
std::string TypeRep::show() const {
  std::string out = con_.name;
  if (args_.empty()) return out;
  out += '<';
  for (std::size_t i = 0; i < args_.size(); ++i) {
    if (i) out += ", ";
    out += args_[i].show();
  }
  out += '>';
  return out;
}

// For n = 1, vector<int> matches a wanted vector without arguments, and pair<int, bool> matches
// pair<int>. A type with fewer than n arguments matches nothing.
bool castsAs(const TypeRep& self, const TypeRep& wanted, std::size_t n) {
  auto shorter = self.dropArgs(n);
  return shorter && *shorter == wanted;
}

// ---- DataType

DataType DataType::algebraic(std::string name, std::vector<ConstrSpec> constrs) {
  auto n = Ref<detail::DataTypeNode>::make();
  n->name = std::move(name);
  n->rep = DataRep::Algebraic;
  int index = 0;
  for (ConstrSpec& c : constrs) {
    auto cn = Ref<detail::ConstrNode>::make();
    cn->name = std::move(c.name);
    cn->fields = std::move(c.fields);
    cn->fixity = c.fixity;
    // Counting starts at 1, so a constructor sits at position index - 1 in the list; indexConstr
    // depends on this.
    cn->index = ++index;
    n->constrs.push_back(std::move(cn));
  }
  return DataType(std::move(n));
}

DataType DataType::primitive(std::string name, DataRep rep) {
  if (rep == DataRep::Algebraic) raise("DataType::primitive: an algebraic type needs constructors");
  auto n = Ref<detail::DataTypeNode>::make();
  n->name = std::move(name);
  n->rep = rep;
  return DataType(std::move(n));
}

std::vector<Constructor> DataType::constructors() const {
  std::vector<Constructor> out;
  out.reserve(node_->constrs.size());
  // Each Constructor also holds a reference to the type's node, so it stays usable after this
  // DataType is gone.
  for (const auto& c : node_->constrs) out.push_back(Constructor(node_, c));
  return out;
}

Constructor DataType::indexConstr(int i) const {
  if (!isAlgebraic()) raise("indexConstr: not an algebraic data type: " + name());
  // The test for i < 1 comes first, so the conversion to an unsigned type sees positive values
  // only. For bool, index 2 picks position 1, "True".
  if (i < 1 || static_cast<std::size_t>(i) > node_->constrs.size())
    raise("indexConstr: no constructor with index " + std::to_string(i) + " in " + name());
  return Constructor(node_, node_->constrs[static_cast<std::size_t>(i) - 1]);
}

namespace {
// Gives the position where the last separator begins, or npos when there is none. The missing
// cases are handled before the max because npos is the largest size_t and would win: "a.b::c" has
// the dot at 1 and the colons at 3, so the answer is 3.
std::size_t qualifierEnd(const std::string& n) {
  const auto dot = n.rfind('.');
  const auto colons = n.rfind("::");
  if (dot == std::string::npos && colons == std::string::npos) return std::string::npos;
  if (dot == std::string::npos) return colons;
  if (colons == std::string::npos) return dot;
  return std::max(dot, colons);
}
}  // namespace

std::string DataType::module() const {
  const std::string& n = name();
  const auto e = qualifierEnd(n);
  return e == std::string::npos ? std::string() : n.substr(0, e);
}

std::string DataType::unqualifiedName() const {
  const std::string& n = name();
  const auto e = qualifierEnd(n);
  if (e == std::string::npos) return n;
  // Skips one character for a dot and two for "::". In "std::vector" the separator begins at 3, so
  // the name starts at 5 and module() returns the first three characters.
  return n.substr(e + (n[e] == '.' ? 1 : 2));
}

// ---- Constructor

namespace {
// A fresh constructor node of a type that must have representation `rep`.
Ref<detail::ConstrNode> primitiveConstr(const DataType& dt, DataRep rep, std::string_view what,
                                        std::string name) {
  // `what` is the start of the failure text and the type's name completes it. The new node is not
  // added to the type's list, and its index stays 0.
  if (dt.rep() != rep) raise(std::string(what) + dt.name());
  auto c = Ref<detail::ConstrNode>::make();
  c->name = std::move(name);
  return c;
}
}  // namespace

Constructor Constructor::intConstr(const DataType& dt, __int128 value) {
  auto c =
      primitiveConstr(dt, DataRep::Int, "intConstr: not an Int data type: ", int128ToString(value));
  // The number is stored beside its text because comparison and intValue() use the number, not the
  // name.
  c->intValue = value;
  return Constructor(dt.node_, std::move(c));
}

Constructor Constructor::floatConstr(const DataType& dt, double value) {
  auto c = primitiveConstr(dt, DataRep::Float,
                           "floatConstr: not a Float data type: ", doubleName(value));
  c->floatValue = value;
  return Constructor(dt.node_, std::move(c));
}

Constructor Constructor::charConstr(const DataType& dt, char32_t value) {
  auto c =
      primitiveConstr(dt, DataRep::Char, "charConstr: not a Char data type: ", charName(value));
  c->charValue = value;
  return Constructor(dt.node_, std::move(c));
}

Constructor Constructor::opaque(const DataType& dt, std::string name, Fixity fixity) {
  auto c = primitiveConstr(dt, DataRep::None,
                           "opaque: not a data type without representation: ", std::move(name));
  c->fixity = fixity;
  return Constructor(dt.node_, std::move(c));
}

Constructor Constructor::opaque(const DataType& dt, std::string name, ContractError fixityFailure) {
  Constructor c = opaque(dt, std::move(name));
  // The node was just made by the other overload and no other Constructor shares it yet, so
  // changing it here affects this one alone.
  c.c_->fixityFailure.emplace(std::move(fixityFailure));
  return c;
}

int Constructor::index() const {
  // Other constructors carry the default index 0, which must not pass for a real position.
  if (dt_->rep != DataRep::Algebraic) raise("index: not an algebraic data type: " + dt_->name);
  return c_->index;
}

Fixity Constructor::fixity() const {
  // Throws a copy, so the stored failure remains and each later call fails the same way.
  if (c_->fixityFailure) throw *c_->fixityFailure;
  return c_->fixity;
}

std::optional<__int128> Constructor::intValue() const noexcept {
  // The representation decides, not the stored number: other constructors hold a default 0 that
  // would look like a real value. The next two accessors follow the same rule.
  if (dt_->rep != DataRep::Int) return std::nullopt;
  return c_->intValue;
}
std::optional<double> Constructor::floatValue() const noexcept {
  if (dt_->rep != DataRep::Float) return std::nullopt;
  return c_->floatValue;
}
std::optional<char32_t> Constructor::charValue() const noexcept {
  if (dt_->rep != DataRep::Char) return std::nullopt;
  return c_->charValue;
}

bool operator==(const Constructor& a, const Constructor& b) noexcept {
  if (a.c_ == b.c_) return true;
  // Types match by node or by representation and name, so constructors of separately built but
  // equal descriptions can still be equal.
  if (!(a.dataType() == b.dataType())) return false;
  switch (a.rep()) {
    case DataRep::Algebraic:
      return a.c_->index == b.c_->index;
    case DataRep::Int:
      return a.c_->intValue == b.c_->intValue;
    case DataRep::Float:
      // NaN counts as equal to NaN, so that constructors made from the same NaN value match. 0.0
      // and -0.0 are equal too, although their names are "0" and "-0".
      return a.c_->floatValue == b.c_->floatValue ||
             (std::isnan(a.c_->floatValue) && std::isnan(b.c_->floatValue));
    case DataRep::Char:
      return a.c_->charValue == b.c_->charValue;
    case DataRep::None:
      return a.c_->name == b.c_->name;
  }
  return false;
}

// ---- DataInfo, AnyData, FieldReader

AnyData DataInfo::gunfold(const std::function<AnyData(const DataInfo&)>& k,
                          const Constructor& c) const {
  // The reader keeps a pointer to k, which outlives it here. No finish() follows, because a
  // supplier is asked per field and can leave nothing unread.
  FieldReader r("gunfold", k);
  return gunfold_(c, r);
}

AnyData DataInfo::fromConstr(const Constructor& c) const {
  // The reader points at this list instead of copying it. Since it is empty, a constructor that
  // does ask for a field fails with "too few fields".
  static const base::NoDestroy<std::vector<AnyData>> none;
  FieldReader r("fromConstr", *none);
  AnyData out = gunfold_(c, r);
  r.finish();
  return out;
}

void AnyData::typeMismatch(const DataInfo& wanted) const {
  raise("AnyData: a value of type " + typeRep().show() + " used as " + wanted.typeRep().show());
}

AnyData FieldReader::next(const DataInfo& wanted) {
  const std::size_t i = pos_++;
  std::optional<AnyData> d;
  if (values_) {
    if (i >= values_->size()) raise(std::string(op_) + ": too few fields");
    d.emplace((*values_)[i]);
  } else {
    // The supplier receives the wanted type's table and can choose or build the field from it.
    d.emplace((*supplier_)(wanted));
  }
  // The C++ types must be identical and nothing is converted: a long offered for an int field is
  // refused. The field number in the text counts from 0.
  if (d->info().type() != wanted.type())
    raise(std::string(op_) + ": field " + std::to_string(i) + " has type " + d->typeRep().show() +
          ", expected " + wanted.typeRep().show());
  return std::move(*d);
}

void FieldReader::finish() const {
  if (values_ && pos_ < values_->size()) raise(std::string(op_) + ": too many fields");
}

// ---- instances

namespace detail {

void gmapQiOutOfRange() { raise("gmapQi: index out of range"); }

int gunfoldIndex(const Constructor& c, int count) {
  // index() itself raises for a constructor of a non-algebraic type, so the range test sees
  // algebraic ones only.
  const int i = c.index();
  if (i < 1 || i > count) raise("gunfold");
  return i;
}

void gunfoldMismatch(const Constructor&, const DataType&) { raise("gunfold"); }

const DataType& boolDataType() {
  // The order is part of the contract: the tables in Generic.hpp use the positions as indices,
  // False 1 and True 2. The same goes for optional and vector below.
  static const base::NoDestroy<DataType> dt(DataType::algebraic("bool", {{"False"}, {"True"}}));
  return *dt;
}
const DataType& unitDataType() {
  static const base::NoDestroy<DataType> dt(DataType::algebraic("base::Unit", {{"()"}}));
  return *dt;
}
const DataType& optionalDataType() {
  static const base::NoDestroy<DataType> dt(
      DataType::algebraic("std::optional", {{"Nothing"}, {"Just"}}));
  return *dt;
}
const DataType& pairDataType() {
  static const base::NoDestroy<DataType> dt(DataType::algebraic("std::pair", {{"(,)"}}));
  return *dt;
}
const DataType& vectorDataType() {
  static const base::NoDestroy<DataType> dt(
      DataType::algebraic("std::vector", {{"[]"}, {"(:)", {}, Fixity::infix(5)}}));
  return *dt;
}
const DataType& stringDataType() {
  static const base::NoDestroy<DataType> dt(DataType::primitive("std::string", DataRep::None));
  return *dt;
}
const DataType& char32DataType() {
  static const base::NoDestroy<DataType> dt(DataType::primitive("char32_t", DataRep::Char));
  return *dt;
}
const DataType& floatingDataType(bool isDouble) {
  static const base::NoDestroy<DataType> d(DataType::primitive("double", DataRep::Float));
  static const base::NoDestroy<DataType> f(DataType::primitive("float", DataRep::Float));
  return isDouble ? *d : *f;
}

// Makes a new node on every call, so callers keep the result; two results with the same name still
// compare equal.
DataType intDataType(std::string_view name) {
  return DataType::primitive(std::string(name), DataRep::Int);
}
TypeRep primTypeRep(std::string_view name) { return TypeRep(TyCon{"", "", std::string(name)}); }
TypeRep stdTypeRep(std::string_view name, std::vector<TypeRep> args) {
  return TypeRep(TyCon{"", "std", std::string(name)}, std::move(args));
}

__int128 gunfoldInt(const Constructor& c, const DataType& dt, __int128 lo, __int128 hi) {
  auto v = c.intValue();
  // The bounds are 128 bits wide so that the limits of unsigned long long fit as well as negative
  // ones. For unsigned char they are 0 and 255, so 300 is refused instead of wrapping to 44.
  // gunfoldMismatch does not return, which is why *v below has a value.
  if (!v || !(c.dataType() == dt) || *v < lo || *v > hi) gunfoldMismatch(c, dt);
  return *v;
}

double gunfoldFloat(const Constructor& c, const DataType& dt) {
  auto v = c.floatValue();
  if (!v || !(c.dataType() == dt)) gunfoldMismatch(c, dt);
  return *v;
}

}  // namespace detail

char32_t Generic<char32_t>::gunfold(const Constructor& c, FieldReader&) {
  auto v = c.charValue();
  if (!v || !(c.dataType() == dataTypeOf())) detail::gunfoldMismatch(c, dataTypeOf());
  return *v;
}

std::string Generic<std::string>::gunfold(const Constructor& c, FieldReader&) {
  // Comparing the type is enough, as equality covers the representation too. The constructor's
  // name is the string's full content, so returning it restores the value.
  if (!(c.dataType() == dataTypeOf())) detail::gunfoldMismatch(c, dataTypeOf());
  return c.name();
}

}  // namespace base
