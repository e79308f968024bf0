// One call into each qx library, through the headers and the shared libraries as a user
// project sees them; exits non-zero when a result is not the expected one.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Env.hpp"
#include "Data/Align.hpp"
#include "Data/Ardentine.hpp"
#include "Data/Bifunctor/Pivolt.hpp"
#include "Data/Brevetta.hpp"
#include "Data/Colour/Names.hpp"
#include "Data/Format.hpp"
#include "Data/Colour/SRGB.hpp"
#include "Data/Functor/WithIndex/Instances.hpp"
#include "Data/HashMap/Lazy.hpp"
#include "Data/HashSet.hpp"
#include "Data/Holmcat.hpp"
#include "Data/Quorvid.hpp"
#include "Data/Scientific.hpp"
#include "Data/Tamberly.hpp"
#include "Data/Time/Calendar/Private.hpp"
#include "Ostrel.hpp"
#include "Rigget.hpp"
#include "System/Random/SplitMix.hpp"
#include "Tarnel.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/ShowReadList.hpp"

static_assert(__cplusplus >= 202002L, "the qx targets must bring C++20 to their users");

// spellings.cpp: the failures among the runtime checks of operator<<, fmt and std::hash.
int spellingFailures();

namespace {

int failures = 0;

void expect(bool ok, const char* what, const std::string& got) {
  std::printf("%-8s %s: %s\n", ok ? "ok" : "FAILED", what, got.c_str());
  if (!ok) ++failures;
}

}  // namespace

int main() {
  // libqxbase.so: shortest text that reads back exactly.
  const std::string shown = base::show(0.1);
  expect(shown == "0.1", "qxbase show", shown);

  // libtessaly.so: a set built from a list with a repeated element.
  namespace S = Data::HashSet;
  const auto set = S::fromList<std::string>({"red", "green", "red"});
  expect(S::size(set) == 2 && S::member(std::string("green"), set), "tessaly set", base::show(set));

  // libquorvid.so: parse and render the canonical text form.
  namespace Q = Data::Quorvid;
  const std::string text = "550e8400-e29b-41d4-a716-446655440000";
  const auto uuid = Q::fromString(text);
  expect(uuid && Q::toString(*uuid) == text, "quorvid uuid", uuid ? Q::toString(*uuid) : "none");

  // libkestrand.so: a generator renders as its seed and its (odd) gamma.
  namespace SM = System::Random::SplitMix;
  const std::string gen = base::show(SM::seedSMGen(42, 43));
  expect(gen == "SMGen 42 43", "kestrand generator", gen);

  // libcolour.so: an 8-bit sRGB colour renders as its hexadecimal text.
  namespace SRGB = Data::Colour::SRGB;
  const std::string hex = SRGB::sRGB24show(SRGB::sRGB24<double>(10, 11, 255));
  expect(hex == "#0a0bff", "colour srgb24", hex);
  // A colour keyword looked up by name renders as its bytes.
  const auto named =
      Data::Colour::Names::readColourName<std::optional<Data::Colour::Names::Colour<double>>>(
          "aliceblue");
  const std::string namedHex = named ? SRGB::sRGB24show(*named) : "none";
  expect(namedHex == "#f0f8ff", "colour names", namedHex);

  // libostrel.so: parse a URI and render it with its password masked.
  const auto uri = Ostrel::parseURI("http://me:pw@example.com/a?b#c");
  const std::string uriShown = uri ? base::show(*uri) : "none";
  expect(uri && uri->uriAuthority->uriRegName == "example.com" &&
             uriShown == "http://me:...@example.com/a?b#c",
         "ostrel uri", uriShown);
  // A literal checked at compile time, and a field update through a lens.
  using namespace Ostrel::literals;
  const Ostrel::URI moved = Ostrel::set(Ostrel::uriPathLens, std::string("/b"), "s://h/a"_uri);
  expect(base::show(moved) == "s://h/b", "ostrel literal and lens", base::show(moved));

  // libscientific.so: an exact decimal quotient, not normalised.
  namespace DS = Data::Scientific;
  const DS::Scientific q = DS::Scientific(1, 0) / DS::Scientific(8, 3);
  expect(q.coefficient() == 125 && q.base10Exponent() == -6 && base::show(q) == "1.25e-4",
         "scientific quotient", base::show(q));

  // libardentine.so: a long digit string to a big integer.
  const std::string digits = "1234567890123456789012345678901234567890123";
  const std::string back = Data::Ardentine::stringToInteger(digits).toString();
  expect(back == digits, "ardentine digits", back);

  // libbrevetta.so: characters to compact UTF-8 text, counted by the C helper.
  namespace B = Data::Brevetta;
  const B::Brevetta text8 = B::pack(U"h\u00E9llo \U0001F600");
  expect(B::length(text8) == 7 && text8.size() == 11 && B::isValidUtf8(text8), "brevetta text",
         std::string(text8.view()));
  // Slicing by code point and the text form.
  const std::string tail8 = base::show(B::takeEnd(2, text8));
  expect(tail8 == "\" \\128512\"", "brevetta takeEnd", tail8);

  // libholmcat.so: a difference list built at both ends renders as its contents.
  namespace DL = Data::Holmcat;
  const std::string dl = base::show(DL::snoc(DL::cons(1, DL::singleton(2)), 3));
  expect(dl == "fromList [1,2,3]", "holmcat difference list", dl);

  // librigget.so: a strict list renders in constructor form and reads back.
  const Rigget::List<int> sl = Rigget::reverse(Rigget::List<int>{3, 2, 1});
  const std::string slText = base::show(sl);
  expect(
      slText == "Cons 1 (Cons 2 (Cons 3 Nil))" && base::readMaybe<Rigget::List<int>>(slText) == sl,
      "rigget strict list", slText);

  // libtamberly.so: an atomic update of a reference cell through the state-variable interface.
  namespace TB = Data::Tamberly;
  base::IORef<int> cell(20);
  TB::modifyStrict(cell, [](const int& x) { return x + 22; }).run();
  const int got = TB::get(cell).run().force();
  expect(got == 42, "tamberly modify", std::to_string(got));

  // libpivolt.so: ((1, 2), 3) regrouped to the right.
  const auto regrouped = Data::Bifunctor::Pivolt::pivolt(std::pair(std::pair(1, 2), 3));
  expect(regrouped == std::pair(1, std::pair(2, 3)), "pivolt pivolt", base::show(regrouped));

  // libtarnel.so: a natural number as a fixed point, rendered.
  using Nat = Tarnel::Fix<std::optional<base::Hole>>;
  const Nat one{std::optional<Nat>(Nat{std::optional<Nat>()})};
  expect(base::show(one) == "Fix (Just (Fix Nothing))", "tarnel fix", base::show(one));

  // libwendrix.so: an indexed fold of a hash map, keys and values summed.
  namespace HM = Data::HashMap::Lazy;
  const auto hm = HM::fromList<int, int>(std::vector<std::pair<int, int>>{{1, 10}, {2, 20}});
  const int total = base::ifoldl_([](int k, int acc, int v) { return acc + k + v; }, 0, hm);
  expect(total == 33, "wendrix ifoldl'", std::to_string(total));

  // libpairwick.so: two lists aligned, the shorter one padded with This.
  namespace AL = Data::Align;
  const auto aligned = AL::align(base::List<int>{1, 2}, base::List<int>{5});
  expect(base::show(aligned) == "[These 1 5,This 2]", "pairwick align", base::show(aligned));

  // libalmanar.so: a number description reads a signed padded number and writes it back,
  // and the padded two-digit form keeps the sign outside the width.
  namespace DF = Data::Format;
  const auto number = DF::integerFormat<std::int64_t>(DF::NegSign, 3);
  const base::Result<std::int64_t> read = DF::formatParseM(number, "-007");
  const std::string written = read ? DF::formatShow(number, *read) : "none";
  expect(read && *read == -7 && written == "-007" &&
             Data::Time::Calendar::Private::show2(std::int64_t{-5}) == "-05",
         "almanar format", written);

  // libcomonad.so: extend over a non-empty list gives the length of every suffix.
  namespace CM = Control::Comonad;
  const base::NonEmpty<int> ne(7, base::List<int>::fromVector({8, 9}));
  const auto lengths = CM::extend([](const base::NonEmpty<int>& w) { return w.length(); }, ne);
  const std::string lenText = base::show(lengths.toList());
  expect(lenText == "[3,2,1]", "comonad extend", lenText);
  // The environment transformer's reflection descriptions are compiled into the library.
  const auto envT = Control::Comonad::Trans::Env::env(std::string("cfg"), 4);
  const std::string envTName = base::dataTypeOf(envT).name();
  expect(envTName == "Control.Comonad.Trans.Env.EnvT" && CM::extract(envT) == 4, "comonad EnvT",
         envTName);

  failures += spellingFailures();
  return failures == 0 ? 0 : 1;
}
