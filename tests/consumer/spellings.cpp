// The C++ spellings of every type with a text form or a hashing table, in every library: a type
// with a text form prints through operator<< and fmt (with the fill, alignment and width of a
// string), a type with a hashing table has std::hash. Each type is checked at compile time
// right after the header that offers it, before any other header that could supply a missing
// spelling, so a spelling that needs a second header fails here. Only fmt/core.h is included:
// the formatters must compile and link without fmt/format.h. scripts/check_spellings.py fails
// when a type with a table is missing from these lists. At run time, a value of every printed
// type is written both ways: operator<< and fmt::format("{}") must give the same text, the
// characters of a text type and base::show of any other, and fmt must refuse a precision,
// which would cut a number short, for every type but text. A few runtime checks at the end
// compare the texts of chosen values.
#include <concepts>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include <fmt/core.h>

namespace spelling {

template <class T>
concept Streams = requires(std::ostream& os, const T& x) {
  { os << x } -> std::same_as<std::ostream&>;
};
template <class T>
concept StdHashes = std::is_default_constructible_v<std::hash<T>> && requires(const T& x) {
  { std::hash<T>{}(x) } -> std::same_as<std::size_t>;
};

// Instantiated for each printed type: fmt checks the format options against T's formatter while
// the program compiles.
template <class T>
std::string padded(const T& x) {
  return fmt::format("{:*>40}", x);
}

template <class T>
std::string streamed(const T& x) {
  std::ostringstream os;
  os << x;
  return os.str();
}

template <class T>
bool refused(const char* spec, const T& x) {
  try {
    (void)fmt::format(fmt::runtime(spec), x);
  } catch (const std::runtime_error&) {  // fmt::format_error, declared in fmt/format.h
    return true;
  }
  return false;
}

// The value of a printed type that the runtime checks write: T{}, unless a specialisation
// beside the type's line below gives one (a type without a default value must). A type without
// values sets uninhabited instead.
template <class T>
struct Sample {
  static T value() requires std::default_initializable<T> { return T{}; }
};
// Whether T is text: its spellings write its characters, x.view(), and fmt takes a precision.
template <class T>
inline constexpr bool text = false;

// The name of T, as the compiler spells it, for the report.
template <class T>
std::string typeName() {
  const std::string f = __PRETTY_FUNCTION__;
  const auto from = f.find("T = ");
  if (from == std::string::npos) return f;
  return f.substr(from + 4, f.find_first_of(";]", from) - from - 4);
}

// What the runtime check of T finds wrong with the sample value's spellings, empty when
// nothing; defined after the last header, where base::show of every type is declared.
template <class T>
std::string disagreement();

struct Check {
  std::string (*name)();
  std::string (*disagreement)();
};
inline std::vector<Check>& checks() {
  static std::vector<Check> all;
  return all;
}
// Registers the runtime check of T once, before main runs.
template <class T>
struct Registered {
  static inline const bool value = (checks().push_back({&typeName<T>, &disagreement<T>}), true);
};

// Whether fmt's range formatter quotes T among its elements, as it does a std::string: it
// calls set_debug_format on the element's formatter when there is one.
template <class T>
concept QuotedInRanges = requires(fmt::formatter<T>& f) {
  f.set_debug_format();
};

template <class T>
struct Printed {
  static_assert(Streams<T>, "a type with a text form must print through operator<<");
  static_assert(fmt::is_formattable<T>::value, "a type with a text form must print through fmt");
  static_assert(QuotedInRanges<T> == text<T>,
                "only a text type is quoted inside a range, a number or a list never is");
  static constexpr std::string (*format)(const T&) = &padded<T>;
  static constexpr const bool* registered = &Registered<T>::value;
  static constexpr bool value = format != nullptr && registered != nullptr;
};
template <class T>
struct Hashed {
  static_assert(StdHashes<T>, "a type with a hashing table must have std::hash");
  static constexpr bool value = true;
};

template <class... Ts>
inline constexpr bool printed = (Printed<Ts>::value && ...);
template <class... Ts>
inline constexpr bool hashed = (Hashed<Ts>::value && ...);

struct Tag {};

}  // namespace spelling

// ---- qxbase
#include "qxbase/Integer.hpp"
template <>
struct spelling::Sample<base::Integer> {
  static base::Integer value() { return base::Integer(-123456); }
};
static_assert(spelling::printed<base::Integer> && spelling::hashed<base::Integer>);
#include "qxbase/Rational.hpp"
template <>
struct spelling::Sample<base::Rational> {
  static base::Rational value() { return base::Rational(base::Integer(1), base::Integer(3)); }
};
static_assert(spelling::printed<base::Rational> && spelling::hashed<base::Rational>);
#include "qxbase/Fixed.hpp"
static_assert(spelling::printed<base::Fixed<base::E2>, base::Fixed<base::E12>>);
#include "qxbase/Text.hpp"
template <>
inline constexpr bool spelling::text<base::Text> = true;
template <>
struct spelling::Sample<base::Text> {
  static base::Text value() { return base::Text("caf\xC3\xA9 \"au\" lait"); }
};
static_assert(spelling::printed<base::Text> && spelling::hashed<base::Text>);
#include "qxbase/ByteString.hpp"
static_assert(spelling::hashed<base::ByteString, base::ShortByteString, base::LazyByteString>);
#include "qxbase/List.hpp"
static_assert(spelling::printed<base::List<int>> && spelling::hashed<base::List<int>>);
#include "qxbase/NonEmpty.hpp"
template <>
struct spelling::Sample<base::NonEmpty<int>> {
  static base::NonEmpty<int> value() { return {7, base::List<int>{-8, 9}}; }
};
static_assert(spelling::printed<base::NonEmpty<int>> && spelling::hashed<base::NonEmpty<int>>);
#include "qxbase/Identity.hpp"
static_assert(spelling::printed<base::Identity<int>, base::Const<int, std::string>> &&
              spelling::hashed<base::Identity<int>, base::Const<int, std::string>>);
#include "qxbase/Functors.hpp"
namespace spelling {
using VecOpt = base::Compose<std::vector<base::Hole>, std::optional<base::Hole>, int>;
using VecAndOpt = base::Product<std::vector<base::Hole>, std::optional<base::Hole>, int>;
using VecOrOpt = base::Sum<std::vector<base::Hole>, std::optional<base::Hole>, int>;
}  // namespace spelling
template <>
struct spelling::Sample<spelling::VecOrOpt> {
  static VecOrOpt value() { return base::InR(std::optional<int>(-5)); }
};
template <>
struct spelling::Sample<base::Void> {  // no value to print
  static constexpr bool uninhabited = true;
};
static_assert(spelling::printed<base::Proxy<int>, base::Tagged<spelling::Tag, int>,
                                spelling::VecOpt, spelling::VecAndOpt, spelling::VecOrOpt,
                                base::Solo<int>, base::Void, base::Unit>);
static_assert(spelling::hashed<base::Proxy<int>, base::Tagged<spelling::Tag, int>, spelling::VecOpt,
                               spelling::VecAndOpt, spelling::VecOrOpt, base::Solo<int>, base::Void,
                               base::Unit>);
#include "qxbase/Either.hpp"
template <>
struct spelling::Sample<base::Either<int, std::string>> {
  static base::Either<int, std::string> value() { return base::Left(-4); }
};
static_assert(spelling::printed<base::Either<int, std::string>> &&
              spelling::hashed<base::Either<int, std::string>>);
#include "qxbase/These.hpp"
template <>
struct spelling::Sample<base::These<int, int>> {
  static base::These<int, int> value() { return base::That(-3); }
};
static_assert(spelling::printed<base::These<int, int>> && spelling::hashed<base::These<int, int>>);
#include "qxbase/Tree.hpp"
template <>
struct spelling::Sample<base::Tree<int>> {
  static base::Tree<int> value() { return base::Tree<int>(1, {base::Tree<int>(2)}); }
};
static_assert(spelling::printed<base::Tree<int>> && spelling::hashed<base::Tree<int>>);
#include "qxbase/IntMap.hpp"
static_assert(spelling::printed<base::IntMap<int>> && spelling::hashed<base::IntMap<int>>);
#include "qxbase/Map.hpp"
static_assert(spelling::printed<base::Map<int, std::string>> &&
              spelling::hashed<base::Map<int, std::string>>);
#include "qxbase/Seq.hpp"
static_assert(spelling::printed<base::Seq<int>> && spelling::hashed<base::Seq<int>>);
#include "qxbase/Vector.hpp"
static_assert(spelling::printed<base::Vector<int>> && spelling::hashed<base::Vector<int>>);
#include "qxbase/ZipList.hpp"
static_assert(spelling::printed<base::ZipList<int>> && spelling::hashed<base::ZipList<int>>);
#include "qxbase/Arg.hpp"
static_assert(spelling::printed<base::Arg<int, std::string>> &&
              spelling::hashed<base::Arg<int, std::string>>);
#include "qxbase/IdentityT.hpp"
static_assert(spelling::printed<base::IdentityT<std::optional<base::Hole>, int>> &&
              spelling::hashed<base::IdentityT<std::optional<base::Hole>, int>>);
#include "qxbase/Monoids.hpp"
static_assert(spelling::printed<base::Any, base::All, base::First<int>, base::Last<int>,
                                base::Additive<int>, base::Multiplicative<int>>);
static_assert(spelling::hashed<base::Any, base::All, base::First<int>, base::Last<int>,
                               base::Additive<int>, base::Multiplicative<int>>);
#include "qxbase/Calendar/Day.hpp"
static_assert(
    spelling::printed<base::Day, base::Month, base::Quarter, base::DayOfWeek, base::QuarterOfYear>);
static_assert(spelling::hashed<base::DayOfWeek, base::QuarterOfYear>);
#include "qxbase/Calendar/Clock.hpp"
// DiffTime and NominalDiffTime are base::PicoDuration of two tags.
static_assert(spelling::printed<base::DiffTime, base::NominalDiffTime, base::UTCTime,
                                base::UniversalTime, base::AbsoluteTime, base::SystemTime>);
#include "qxbase/Calendar/LocalTime.hpp"
static_assert(spelling::printed<base::TimeOfDay, base::LocalTime, base::TimeZone>);
#include "qxbase/Calendar/Locale.hpp"
static_assert(spelling::printed<base::TimeLocale>);

// ---- almanar: the hashing tables of the calendar and clock values
#include "Data/Time/Calendar/Almanar.hpp"
static_assert(spelling::hashed<base::Day, base::Month, base::Quarter, base::DiffTime,
                               base::NominalDiffTime, base::UTCTime, base::UniversalTime,
                               base::TimeOfDay, base::LocalTime, base::TimeZone, base::TimeLocale>);

// ---- tessaly
#include "Data/HashMap/Lazy.hpp"
static_assert(spelling::printed<Data::HashMap::Internal::HashMap<int, int>> &&
              spelling::hashed<Data::HashMap::Internal::HashMap<int, int>>);
#include "Data/HashSet.hpp"
static_assert(spelling::printed<Data::HashSet::Internal::HashSet<int>> &&
              spelling::hashed<Data::HashSet::Internal::HashSet<int>>);
#include "Data/HashMap/Internal/Array.hpp"
template <>
struct spelling::Sample<Data::HashMap::Internal::Array::Array<int>> {
  static auto value() { return Data::HashMap::Internal::Array::fromList(2, {1, -2}); }
};
static_assert(spelling::printed<Data::HashMap::Internal::Array::Array<int>>);
#include "Data/HashMap/Internal/Debug.hpp"
namespace spelling {
namespace Debug = Data::HashMap::Internal::Debug;
template <>
struct Sample<Debug::Error<int>> {
  static Debug::Error<int> value() { return Debug::INV9_Collision_size{1}; }
};
template <>
struct Sample<Debug::Validity<int>> {
  static Debug::Validity<int> value() { return Debug::Valid{}; }
};
}  // namespace spelling
static_assert(spelling::printed<Data::HashMap::Internal::Debug::SubHashPath,
                                Data::HashMap::Internal::Debug::Error<int>,
                                Data::HashMap::Internal::Debug::Validity<int>>);

// ---- rigget, brevetta, pairwick, ostrel
#include "Rigget.hpp"
static_assert(spelling::printed<Rigget::List<int>> && spelling::hashed<Rigget::List<int>>);
#include "Data/Brevetta.hpp"
template <>
inline constexpr bool spelling::text<Data::Brevetta::Internal::Brevetta> = true;
template <>
struct spelling::Sample<Data::Brevetta::Internal::Brevetta> {
  static Data::Brevetta::Internal::Brevetta value() { return Data::Brevetta::pack(U"caf\u00E9\n"); }
};
static_assert(spelling::printed<Data::Brevetta::Internal::Brevetta> &&
              spelling::hashed<Data::Brevetta::Internal::Brevetta>);
#include "Data/Zip.hpp"
static_assert(spelling::printed<Data::Zip::Zippy<base::List<int>>>);
#include "Ostrel.hpp"
static_assert(spelling::printed<Ostrel::URI, Ostrel::URIAuth>);

// ---- colour
#include "Data/Colour.hpp"
static_assert(spelling::printed<Data::Colour::Internal::Colour<double>,
                                Data::Colour::Internal::AlphaColour<double>>);
#include "Data/Colour/RGB.hpp"
static_assert(spelling::printed<Data::Colour::RGB::RGB<double>, Data::Colour::RGB::RGBGamut>);
#include "Data/Colour/CIE/Chromaticity.hpp"
static_assert(spelling::printed<Data::Colour::CIE::Chromaticity::Chromaticity<double>>);

// ---- quorvid, kestrand, scientific
#include "Data/Quorvid.hpp"
static_assert(
    spelling::printed<Data::Quorvid::Internal::UUID, Data::Quorvid::Internal::UnpackedUUID> &&
    spelling::hashed<Data::Quorvid::Internal::UUID>);
#include "System/Random/SplitMix.hpp"
static_assert(spelling::printed<System::Random::SplitMix::SMGen>);
#include "System/Random/SplitMix32.hpp"
static_assert(spelling::printed<System::Random::SplitMix32::SMGen>);
#include "Data/Scientific.hpp"
template <>
struct spelling::Sample<Data::Scientific::Scientific> {
  static Data::Scientific::Scientific value() { return Data::Scientific::Scientific(12345, -1); }
};
static_assert(spelling::printed<Data::Scientific::Scientific> &&
              spelling::hashed<Data::Scientific::Scientific>);

// ---- tarnel, holmcat
#include "Tarnel/Fix.hpp"
template <>
struct spelling::Sample<Tarnel::Fix<std::optional<base::Hole>>> {
  using Nat = Tarnel::Fix<std::optional<base::Hole>>;
  static Nat value() { return Nat{std::optional<Nat>(Nat{std::optional<Nat>()})}; }
};
static_assert(spelling::printed<Tarnel::Fix<std::optional<base::Hole>>> &&
              spelling::hashed<Tarnel::Fix<std::optional<base::Hole>>>);
#include "Tarnel/MuNu.hpp"
template <>
struct spelling::Sample<Tarnel::Mu<std::optional<base::Hole>>> {
  using Nat = Tarnel::Mu<std::optional<base::Hole>>;
  static Nat value() {
    return Tarnel::wrapMu(std::optional<Nat>(Tarnel::wrapMu(std::optional<Nat>())));
  }
};
template <>
struct spelling::Sample<Tarnel::Nu<std::optional<base::Hole>>> {
  using Nat = Tarnel::Nu<std::optional<base::Hole>>;
  static Nat value() { return Tarnel::wrapNu(std::optional<Nat>()); }
};
static_assert(spelling::printed<Tarnel::Mu<std::optional<base::Hole>>,
                                Tarnel::Nu<std::optional<base::Hole>>>);
#include "Data/Holmcat.hpp"
static_assert(spelling::printed<Data::Holmcat::Internal::Holmcat<int>>);
#include "Data/Holmcat/HolmcatNonEmpty.hpp"
template <>
struct spelling::Sample<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<int>> {
  static auto value() { return Data::Holmcat::HolmcatNonEmpty::singleton(-1); }
};
static_assert(spelling::printed<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<int>>);

template <class T>
std::string spelling::disagreement() {
  if constexpr (requires { Sample<T>::uninhabited; }) {
    return "";
  } else {
    static_assert(
        requires { Sample<T>::value(); },
        "a printed type without a default value needs a spelling::Sample");
    const T x = Sample<T>::value();
    std::string want;
    if constexpr (text<T>)
      want = std::string(x.view());
    else
      want = base::show(x);
    const std::string s = streamed(x), f = fmt::format("{}", x);
    if (s != want || f != want)
      return "<< gives '" + s + "', fmt '" + f + "', expected '" + want + "'";
    if constexpr (text<T>) {
      if (fmt::format("{:.1}", x) != fmt::format("{:.1}", want))
        return "precision does not cut the text";
    } else {
      if (!refused("{:.1}", x))
        return "fmt takes a precision: " + fmt::format(fmt::runtime("{:.1}"), x);
    }
    return "";
  }
}

namespace spelling {
namespace {

int failures = 0;

void expect(const std::string& got, const std::string& want, const char* what) {
  const bool ok = got == want;
  std::printf("%-8s spelling %s: %s\n", ok ? "ok" : "FAILED", what, got.c_str());
  if (!ok) {
    std::printf("         expected: %s\n", want.c_str());
    ++failures;
  }
}

}  // namespace
}  // namespace spelling

// The failures among the runtime checks of the spellings (printed as they run).
int spellingFailures() {
  using spelling::expect;
  using spelling::streamed;
  const base::Integer n(-12);
  expect(streamed(n), "-12", "Integer <<");
  expect(fmt::format("[{}|{:>6}|{:*<6}|{:^7}]", n, n, n, n), "[-12|   -12|-12***|  -12  ]",
         "Integer fmt fill, alignment, width");
  expect(fmt::format("{:>{}}|{:.>5}", n, 5, n), "  -12|..-12",
         "Integer fmt width argument, fill '.'");
  // A precision would cut a number short (123456 as "12", 1 % 3 as "1 %"): refused, also when
  // it is an argument; text takes it.
  const base::Rational third(base::Integer(1), base::Integer(3));
  const Data::Scientific::Scientific decimal(12345, -1);
  expect(std::to_string(spelling::refused("{:.2}", base::Integer(123456))) +
             std::to_string(spelling::refused("{:>8.3}", third)) +
             std::to_string(spelling::refused("{:^9.3}", decimal)) +
             std::to_string(spelling::refused("{:.2}", base::List<int>{123})),
         "1111", "precision refused for numbers");
  expect(spelling::padded(base::List<int>{1, 2, 3}), std::string(33, '*') + "[1,2,3]", "List fmt");
  expect(
      std::to_string(spelling::refused("{:d}", n)) + std::to_string(spelling::refused("{:x}", n)),
      "11", "format options a string refuses");

  // Text types print their characters through << and fmt, as a std::string does.
  const base::Text snow("sn\xC3\xB6w");
  expect(streamed(snow), "sn\xC3\xB6w", "Text <<");
  expect(fmt::format("[{:>6}|{:.2}|{:.3}]", snow, snow, snow), "[  sn\xC3\xB6w|sn|sn\xC3\xB6]",
         "Text fmt");
  const auto br = Data::Brevetta::pack(U"caf\u00E9");
  expect(streamed(br), "caf\xC3\xA9", "Brevetta <<");
  expect(fmt::format("[{:_<6}|{:.1}]", br, br), "[caf\xC3\xA9__|c]", "Brevetta fmt");

  // Calendar and clock values, and their std::hash once almanar is included.
  const base::Day day = base::fromGregorian(base::Integer(2024), 3, 7);
  expect(streamed(day) + fmt::format("|{:>12}", day), "2024-03-07|  2024-03-07", "Day");
  expect(fmt::format("{:<9}|", base::dayOfWeek(day)), "Thursday |", "DayOfWeek fmt");
  const base::UTCTime noon{day, base::DiffTime::fromSeconds(base::Integer(43200))};
  expect(streamed(noon), "2024-03-07 12:00:00 UTC", "UTCTime <<");
  const bool sameHash =
      std::hash<base::Day>{}(day) == static_cast<std::size_t>(base::hash(day)) &&
      std::hash<base::UTCTime>{}(noon) == static_cast<std::size_t>(base::hash(noon));
  expect(sameHash ? "base::hash" : "differs", "base::hash", "std::hash of Day and UTCTime");
  const std::unordered_set<base::Day> days{day, base::addDays(base::Integer(1), day), day};
  expect(std::to_string(days.size()), "2", "Day as a std::unordered_set key");

  // Types of the other libraries, through their own namespaces' operator<<.
  const Data::Zip::Zippy<base::List<int>> zippy{base::List<int>{1, 2}};
  expect(streamed(zippy), base::show(zippy), "Zippy <<");
  const auto uri = Ostrel::parseURI("http://me:pw@example.com/a");
  expect(uri ? fmt::format("{:>30}", *uri) : "none", "   http://me:...@example.com/a", "URI fmt");
  const Data::Scientific::Scientific half(5, -1);
  expect(streamed(half) + fmt::format("|{:-^7}", half), "0.5|--0.5--", "Scientific");

  // Every printed type: << and fmt write the same text, and only text takes a precision.
  int agreeing = 0;
  for (const auto& check : spelling::checks()) {
    const std::string wrong = check.disagreement();
    if (wrong.empty())
      ++agreeing;
    else
      expect(wrong, "", check.name().c_str());
  }
  expect(std::to_string(agreeing) + " of " + std::to_string(spelling::checks().size()),
         std::to_string(spelling::checks().size()) + " of " +
             std::to_string(spelling::checks().size()),
         "printed types whose << equals fmt");
  return spelling::failures;
}
