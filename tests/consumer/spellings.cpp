// The C++ spellings of every type with a text form or a hashing table, in every library: a type
// with a text form prints through operator<< and fmt (with the fill, alignment and width of a
// string), a type with a hashing table has std::hash. Each type is checked at compile time
// right after the header that offers it, before any other header that could supply a missing
// spelling, so a spelling that needs a second header fails here. Only fmt/core.h is included:
// the formatters must compile and link without fmt/format.h. scripts/check_spellings.py fails
// when a type with a table is missing from these lists. A few runtime checks at the end
// compare the texts.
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
struct Printed {
  static_assert(Streams<T>, "a type with a text form must print through operator<<");
  static_assert(fmt::is_formattable<T>::value, "a type with a text form must print through fmt");
  static constexpr std::string (*format)(const T&) = &padded<T>;
  static constexpr bool value = format != nullptr;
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
static_assert(spelling::printed<base::Integer> && spelling::hashed<base::Integer>);
#include "qxbase/Rational.hpp"
static_assert(spelling::printed<base::Rational> && spelling::hashed<base::Rational>);
#include "qxbase/Fixed.hpp"
static_assert(spelling::printed<base::Fixed<base::E2>, base::Fixed<base::E12>>);
#include "qxbase/Text.hpp"
static_assert(spelling::printed<base::Text> && spelling::hashed<base::Text>);
#include "qxbase/ByteString.hpp"
static_assert(spelling::hashed<base::ByteString, base::ShortByteString, base::LazyByteString>);
#include "qxbase/List.hpp"
static_assert(spelling::printed<base::List<int>> && spelling::hashed<base::List<int>>);
#include "qxbase/NonEmpty.hpp"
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
static_assert(spelling::printed<base::Proxy<int>, base::Tagged<spelling::Tag, int>,
                                spelling::VecOpt, spelling::VecAndOpt, spelling::VecOrOpt,
                                base::Solo<int>, base::Void, base::Unit>);
static_assert(spelling::hashed<base::Proxy<int>, base::Tagged<spelling::Tag, int>, spelling::VecOpt,
                               spelling::VecAndOpt, spelling::VecOrOpt, base::Solo<int>, base::Void,
                               base::Unit>);
#include "qxbase/Either.hpp"
static_assert(spelling::printed<base::Either<int, std::string>> &&
              spelling::hashed<base::Either<int, std::string>>);
#include "qxbase/These.hpp"
static_assert(spelling::printed<base::These<int, int>> && spelling::hashed<base::These<int, int>>);
#include "qxbase/Tree.hpp"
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
static_assert(spelling::printed<Data::HashMap::Internal::Array::Array<int>>);
#include "Data/HashMap/Internal/Debug.hpp"
static_assert(spelling::printed<Data::HashMap::Internal::Debug::SubHashPath,
                                Data::HashMap::Internal::Debug::Error<int>,
                                Data::HashMap::Internal::Debug::Validity<int>>);

// ---- rigget, brevetta, pairwick, ostrel
#include "Rigget.hpp"
static_assert(spelling::printed<Rigget::List<int>> && spelling::hashed<Rigget::List<int>>);
#include "Data/Brevetta.hpp"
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
static_assert(spelling::printed<Data::Scientific::Scientific> &&
              spelling::hashed<Data::Scientific::Scientific>);

// ---- tarnel, holmcat
#include "Tarnel/Fix.hpp"
static_assert(spelling::printed<Tarnel::Fix<std::optional<base::Hole>>> &&
              spelling::hashed<Tarnel::Fix<std::optional<base::Hole>>>);
#include "Tarnel/MuNu.hpp"
static_assert(spelling::printed<Tarnel::Mu<std::optional<base::Hole>>,
                                Tarnel::Nu<std::optional<base::Hole>>>);
#include "Data/Holmcat.hpp"
static_assert(spelling::printed<Data::Holmcat::Internal::Holmcat<int>>);
#include "Data/Holmcat/HolmcatNonEmpty.hpp"
static_assert(spelling::printed<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<int>>);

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
  expect(fmt::format("{:>{}}|{:.2}", n, 5, n), "  -12|-1", "Integer fmt width argument, precision");
  expect(spelling::padded(base::List<int>{1, 2, 3}), std::string(33, '*') + "[1,2,3]", "List fmt");
  expect(
      std::to_string(spelling::refused("{:d}", n)) + std::to_string(spelling::refused("{:x}", n)),
      "11", "format options a string refuses");

  // Text types print their text form through <<, their characters through fmt.
  const base::Text snow("sn\xC3\xB6w");
  expect(streamed(snow), "\"sn\\246w\"", "Text <<");
  expect(fmt::format("[{:>6}|{:.2}]", snow, snow), "[  sn\xC3\xB6w|sn]", "Text fmt");
  const auto br = Data::Brevetta::pack(U"h\u00E9");
  expect(streamed(br), "\"h\\233\"", "Brevetta <<");
  expect(fmt::format("[{:_<4}]", br), "[h\xC3\xA9__]", "Brevetta fmt");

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
  return spelling::failures;
}
