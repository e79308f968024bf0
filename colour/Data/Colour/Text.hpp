// Text forms of colours. A colour renders as "Data.Colour.SRGB.Linear.rgb r g b" (its linear
// channels, each at precedence 11; parenthesised above precedence 10); a colour with opacity
// as "<colour> `withOpacity` <alpha>" (the colour un-premultiplied, parenthesised above
// precedence 9), or "transparent" when alpha equals 0. Reading accepts these forms, the short
// constructor name "rgb", white space and enclosing parentheses; the opacity form is
// premultiplied again by withOpacity, and "transparent" never reads in parentheses.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "Data/Colour/Internal.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Num.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"

namespace Data::Colour {

inline constexpr std::string_view linearConstructorName = "rgb";
inline constexpr std::string_view linearConstructorQualifiedName = "Data.Colour.SRGB.Linear.rgb";

namespace detail {
// After white space at pos: the end of the longest run of word characters (Unicode letters
// and numbers, '.', '_', '\'') when that run is "rgb" or the qualified name; npos otherwise.
std::size_t matchConstructorName(std::string_view s, std::size_t pos);
// The constructor name as a parser.
base::read::Parser<base::Unit> constructorName();
}  // namespace detail

}  // namespace Data::Colour

template <base::ShowType A>
struct base::Show<Data::Colour::Internal::Colour<A>>
    : base::ShowDefaults<Data::Colour::Internal::Colour<A>> {
  static void showsPrec(int d, const Data::Colour::Internal::Colour<A>& c, std::string& out) {
    if (d > 10) out += '(';
    out += Data::Colour::linearConstructorQualifiedName;
    out += ' ';
    base::showsPrec(11, c.red.value, out);
    out += ' ';
    base::showsPrec(11, c.green.value, out);
    out += ' ';
    base::showsPrec(11, c.blue.value, out);
    if (d > 10) out += ')';
  }
};

template <class A>
  requires base::ShowType<A> && base::FractionalType<A>
struct base::Show<Data::Colour::Internal::AlphaColour<A>>
    : base::ShowDefaults<Data::Colour::Internal::AlphaColour<A>> {
  static void showsPrec(int d, const Data::Colour::Internal::AlphaColour<A>& c, std::string& out) {
    if (c.alpha.value == base::fromInteger<A>(base::Integer(0))) {
      out += "transparent";
      return;
    }
    if (d > 9) out += '(';
    base::Show<Data::Colour::Internal::Colour<A>>::showsPrec(
        10, Data::Colour::Internal::colourChannel(c), out);
    out += " `withOpacity` ";
    base::showsPrec(10, c.alpha.value, out);
    if (d > 9) out += ')';
  }
};

template <base::ReadType A>
struct base::Read<Data::Colour::Internal::Colour<A>>
    : base::ReadDefaults<Data::Colour::Internal::Colour<A>> {
  using C = Data::Colour::Internal::Colour<A>;
  static base::read::Parser<C> readPrec() {
    namespace R = base::read;
    static const base::NoDestroy<R::Parser<C>> p([] {
      const R::Parser<A> channel = R::step(base::readPrec<A>());
      auto body = Data::Colour::detail::constructorName().then(R::seq(channel, channel, channel));
      return R::parens(R::prec(10, body.map([](std::tuple<A, A, A>&& t) {
        return Data::Colour::Internal::colourOf(
            std::move(std::get<0>(t)), std::move(std::get<1>(t)), std::move(std::get<2>(t)));
      })));
    }());
    return *p;
  }
};

template <class A>
  requires base::ReadType<A> && base::NumType<A>
struct base::Read<Data::Colour::Internal::AlphaColour<A>>
    : base::ReadDefaults<Data::Colour::Internal::AlphaColour<A>> {
  using C = Data::Colour::Internal::AlphaColour<A>;
  static base::read::Parser<C> readPrec() {
    namespace R = base::read;
    static const base::NoDestroy<R::Parser<C>> p([] {
      const R::Parser<C> transparent =
          R::ident("transparent")
              .then(R::make<C>([](R::Input&, std::size_t pos, int, R::Sink<C> k) {
                k(Data::Colour::Internal::transparent<A>(), pos);
              }));
      const R::Parser<Data::Colour::Internal::Colour<A>> colour =
          R::step(base::readPrec<Data::Colour::Internal::Colour<A>>());
      auto op = R::punc('`').then(R::ident("withOpacity")).then(R::punc('`'));
      auto body = R::seq(colour, op.then(R::step(base::readPrec<A>())));
      auto opacity = R::parens(R::prec(9, body.map([](auto&& t) {
        return Data::Colour::Internal::withOpacity(std::get<0>(t), std::get<1>(t));
      })));
      return R::alt(transparent, R::Parser<C>(opacity));
    }());
    return *p;
  }
};

template <class A>
inline constexpr bool base::enableInterop<Data::Colour::Internal::Colour<A>> = true;
template <class A>
inline constexpr bool base::enableInterop<Data::Colour::Internal::AlphaColour<A>> = true;

namespace Data::Colour::Internal {
using base::operator<<;
}  // namespace Data::Colour::Internal
