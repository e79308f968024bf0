// Rendering and reading of big integers and rationals.
#include "qxbase/NoDestroy.hpp"
#include "qxbase/ShowReadInteger.hpp"

#include <stdexcept>

namespace base {

void Show<Integer>::showsPrec(int d, const Integer& x, std::string& out) {
  // At d = 6 the value -3 renders as -3, at d = 7 as (-3); zero and positive values stay bare at
  // any d.
  const bool paren = x.signum() < 0 && d > 6;
  if (paren) out.push_back('(');
  out.append(x.toString());
  if (paren) out.push_back(')');
}

read::Parser<Integer> Read<Integer>::readPrec() {
  static const base::NoDestroy<read::Parser<Integer>> p([] {
    // Digits only; a value too large to hold does not parse.
    read::Parser<Integer> natural =
        read::numberLexeme().mapMaybe([](read::Number&& n) -> std::optional<Integer> {
          // Refuses 3.0 and 1e3 even though their values are whole.
          if (n.hasFrac || n.hasExp) return std::nullopt;
          try {
            return Integer::fromString(n.intDigits);
          } catch (const std::length_error&) {
            return std::nullopt;
          }
        });
    // The minus sign counts as an operator at precedence 6, so a bare -3 is refused where the
    // context demands more, as in an operand of %. Since natural takes digits only, --3 does not
    // parse.
    read::Parser<Integer> negative =
        read::prec(6, read::symbol("-").then(natural).map([](Integer&& v) { return -v; }));
    return read::parens(read::alt(natural, negative));
  }());
  return *p;
}

void Show<Rational>::showsPrec(int d, const Rational& x, std::string& out) {
  showInfix(d, 7, "%", x.numerator(), x.denominator(), out);
}

read::Parser<Rational> Read<Rational>::readPrec() {
  static const base::NoDestroy<read::Parser<Rational>> p(
      read::infix(
          7, "%", [](Integer&& n, Integer&& m) { return std::pair(std::move(n), std::move(m)); },
          base::readPrec<Integer>(), base::readPrec<Integer>())
          .filter([](const std::pair<Integer, Integer>& f) { return f.second.signum() != 0; })
          .map([](std::pair<Integer, Integer>&& f) {
            // The filter has already dropped zero denominators, so the constructor gets a nonzero
            // one; 2 % (-4) becomes -1 over 2.
            return Rational(std::move(f.first), std::move(f.second));
          }));
  return *p;
}

}  // namespace base
