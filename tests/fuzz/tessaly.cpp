// Fuzz targets of libtessaly: the text readers of HashMap and HashSet. Besides the reader
// checks of Fuzz.hpp, every map or set read must pass the trie checker and hold exactly what
// a std::map or std::set model built from the same pairs holds (a later pair replaces an
// earlier one with an equal key). Keys of the Collider type hash to one of four values, so
// reading them builds collision nodes as well as the trie.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/HashSet/Internal.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/ShowReadInteger.hpp"
#include "fuzz/Fuzz.hpp"

namespace {

// An integer key whose hash is only its lowest two bits.
struct Collider {
  int v;
  friend bool operator==(const Collider&, const Collider&) = default;
  friend auto operator<=>(const Collider&, const Collider&) = default;
};

}  // namespace

template <>
struct base::Hashable<Collider> {
  static std::int64_t hashWithSalt(std::int64_t s, const Collider& x) noexcept {
    return base::mixWord(s, x.v & 3);
  }
};
template <>
struct base::Show<Collider> : base::ShowDefaults<Collider> {
  static void showsPrec(int d, const Collider& x, std::string& out) {
    base::showsPrec(d, x.v, out);
  }
};
template <>
struct base::Read<Collider> : base::ReadDefaults<Collider> {
  static base::read::Parser<Collider> readPrec() {
    static const auto p = base::readPrec<int>().map([](int&& v) { return Collider{v}; });
    return p;
  }
};

namespace {

namespace HM = Data::HashMap::Internal;
namespace HS = Data::HashSet::Internal;
namespace R = base::read;
using qxfuzz::Bytes;
using qxfuzz::check;

// The one complete parse of "fromList <list of A>" (in any parentheses), read by the same
// element rules as the map and set readers use.
template <class A>
std::optional<std::vector<A>> elementsOf(std::string_view text) {
  static const auto p =
      R::parens(R::prec(base::appPrec, R::ident("fromList").then(base::readListPrec<A>())));
  std::optional<std::vector<A>> got;
  for (auto& [xs, rest] : R::toReadS(p, 0, text))
    if (R::atEnd(text, text.size() - rest.size())) got = std::move(xs);
  return got;
}

template <class K, class V>
void readMap(Bytes in) {
  const std::string_view text = qxfuzz::asText(in);
  const auto m = qxfuzz::readBack<HM::HashMap<K, V>>(text);
  if (!m) return;
  qxfuzz::noThrow("checking a map read", text, [&] {
    check(HM::Debug::valid(*m).isValid(), "a map read breaks the trie invariants", text);
    const auto pairs = elementsOf<std::pair<K, V>>(text);
    check(pairs.has_value(), "a map read but its pairs do not", text);
    std::map<K, V> model;
    for (const auto& [k, v] : *pairs) model.insert_or_assign(k, v);
    check(HM::size(*m) == static_cast<std::int64_t>(model.size()),
          "a map read has another size than its model", text);
    for (const auto& [k, v] : model) {
      const auto got = HM::lookup(k, *m);
      check(got.has_value() && got->force() == v, "a map read lost or changed a pair", text);
    }
  });
}

template <class A>
void readSet(Bytes in) {
  const std::string_view text = qxfuzz::asText(in);
  const auto s = qxfuzz::readBack<HS::HashSet<A>>(text);
  if (!s) return;
  qxfuzz::noThrow("checking a set read", text, [&] {
    check(HM::Debug::valid(s->asMap).isValid(), "a set read breaks the trie invariants", text);
    const auto xs = elementsOf<A>(text);
    check(xs.has_value(), "a set read but its elements do not", text);
    const std::set<A> model(xs->begin(), xs->end());
    check(HS::size(*s) == static_cast<std::int64_t>(model.size()),
          "a set read has another size than its model", text);
    for (const auto& x : model) check(HS::member(x, *s), "a set read lost an element", text);
  });
}

// The table: new targets go at the end (seed files begin with their target's index).
const qxfuzz::Target targets[] = {
    {"read-map", readMap<int, std::string>},
    {"read-map-colliding", readMap<Collider, base::Integer>},
    {"read-set", readSet<std::string>},
    {"read-set-colliding", readSet<Collider>},
    {"read-set-chars", readSet<char32_t>},
    {"read-map-nested", readMap<std::string, HS::HashSet<Collider>>},
};

}  // namespace

QX_FUZZ_TARGETS(targets)
