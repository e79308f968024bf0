// The constructor-name lexeme of the colour reader.
#include "Data/Colour/Text.hpp"

#include "qxbase/Unicode.hpp"

namespace Data::Colour::detail {

namespace {
bool isWordChar(char32_t c) {
  return c == U'.' || c == U'_' || c == U'\'' || base::isLetter(c) || base::isNumber(c);
}
}  // namespace

std::size_t matchConstructorName(std::string_view s, std::size_t pos) {
  const std::size_t start = base::read::skipSpace(s, pos);
  std::size_t end = start;
  while (end < s.size()) {
    std::size_t next = end;
    // Decoding advances next, but end moves only once the character is accepted, so the one that
    // stops the run stays unread.
    if (!isWordChar(base::detail::decodeUtf8Lenient(s, next))) break;
    end = next;
  }
  // The whole run must match, so "rgb2" gives npos rather than matching its first three letters;
  // an empty run gives npos too.
  const std::string_view word = s.substr(start, end - start);
  return word == linearConstructorName || word == linearConstructorQualifiedName ? end
                                                                                 : base::read::npos;
}

base::read::Parser<base::Unit> constructorName() {
  namespace R = base::read;
  return R::make<base::Unit>([](R::Input& in, std::size_t pos, int, R::Sink<base::Unit> k) {
    const std::size_t end = matchConstructorName(in.text(), pos);
    // On npos the continuation k is not called, so the parser yields no result here.
    if (end != R::npos) k(base::Unit{}, end);
  });
}

}  // namespace Data::Colour::detail
