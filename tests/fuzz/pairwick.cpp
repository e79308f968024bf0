// Fuzz targets of libpairwick: the reader of Zippy's record text form. Besides the reader
// checks of Fuzz.hpp, a Zippy read must hold exactly the value its field reads as on its own.
#include <optional>
#include <string>
#include <string_view>

#include "Data/Zip.hpp"
#include "qxbase/List.hpp"
#include "qxbase/ShowReadList.hpp"
#include "fuzz/Fuzz.hpp"

namespace {

namespace R = base::read;
using Data::Zip::Zippy;
using qxfuzz::Bytes;
using qxfuzz::check;

// The one complete parse of "Zippy {getZippy = <FA>}" (in any parentheses), the field read by
// FA's own reader.
template <class FA>
std::optional<FA> fieldOf(std::string_view text) {
  static const auto p = R::parens(R::prec(base::appPrec1, R::ident("Zippy")
                                                              .then(R::punc('{'))
                                                              .then(R::ident("getZippy"))
                                                              .then(R::symbol("="))
                                                              .then(R::reset(base::readPrec<FA>()))
                                                              .before(R::punc('}'))));
  std::optional<FA> got;
  for (auto& [x, rest] : R::toReadS(p, 0, text))
    if (R::atEnd(text, text.size() - rest.size())) got = std::move(x);
  return got;
}

template <class FA>
void readZippy(Bytes in) {
  const std::string_view text = qxfuzz::asText(in);
  const auto z = qxfuzz::readBack<Zippy<FA>>(text);
  if (!z) return;
  qxfuzz::noThrow("checking a Zippy read", text, [&] {
    const auto field = fieldOf<FA>(text);
    check(field.has_value(), "a Zippy read but its field does not", text);
    check(*field == z->getZippy(), "a Zippy read holds another value than its field", text);
  });
}

// The table: new targets go at the end (seed files begin with their target's index).
const qxfuzz::Target targets[] = {
    {"read-zippy-list", readZippy<base::List<int>>},
    {"read-zippy-optional", readZippy<std::optional<std::string>>},
    {"read-zippy-nested", readZippy<base::List<Zippy<std::optional<int>>>>},
};

}  // namespace

QX_FUZZ_TARGETS(targets)
