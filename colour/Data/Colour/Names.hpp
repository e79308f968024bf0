// The 147 colour keywords: one constant per name (black excepted: it is the core black),
// each the colour of a gamma-encoded 24-bit sRGB triple built by sRGB24 at the caller's number
// type, and readColourName, which looks a keyword up. The names spelled with "grey" are the
// same constants as their twins spelled with "gray"; cyan is aqua and magenta is fuchsia.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Data/Colour/Internal.hpp"
#include "Data/Colour/SRGB.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/MonadFail.hpp"

namespace Data::Colour::Names {

using Internal::Colour;

namespace detail {
// A keyword and its sRGB bytes; black is the one entry with isBlack set.
struct Keyword {
  // A view, not a copy, so the characters behind it must outlive the entry; string literals
  // satisfy that.
  std::string_view name;
  // The three bytes are gamma-encoded, not linear light, and 0 to 255 is the full range of the
  // type, so no range check is needed.
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  // Comes last, so a brace initializer that leaves it out gets false. When it is set,
  // keywordColour does not read the three bytes.
  bool isBlack;
};

// The 147 keywords in ascending character-code order.
std::span<const Keyword> keywords() noexcept;
// The keyword equal to the whole of name (case-sensitive, nothing trimmed), or null.
const Keyword* findKeyword(std::string_view name) noexcept;
// "Data.Colour.Names.readColourName: Unknown colour name " and name as a string literal.
std::string unknownColourName(std::string_view name);
}  // namespace detail

// The colour of a keyword: black of the core for "black", sRGB24 of its bytes otherwise.
template <SRGB::SRGBNumber A>
Colour<A> keywordColour(const detail::Keyword& k) {
  // The flag decides, not the bytes: an entry with bytes 0, 0, 0 and the flag clear would go
  // through sRGB24 instead of giving the core black.
  if (k.isBlack) return Internal::black<A>();
  // Works from the bytes in the entry and never calls the constants below. A change to a colour
  // must therefore be made both here in the keyword's entry and in its constant, or lookup by name
  // and the constant would disagree.
  return SRGB::sRGB24<A>(k.red, k.green, k.blue);
}

// The colour named name, in the caller's failing context M (std::optional<Colour<A>>,
// std::vector<Colour<A>>, base::List<Colour<A>>, ...): pure of the colour, or base::fail with
// "Data.Colour.Names.readColourName: Unknown colour name " followed by name as a string literal.
template <class M>
  requires base::MonadFailType<M> M readColourName(std::string_view name) {
    using C = typename M::value_type;
    using A = std::remove_cvref_t<decltype(std::declval<const C&>().red.value)>;
    // The lookup does not depend on A or M, so one non-template function serves every
    // instantiation of this template.
    const detail::Keyword* k = detail::findKeyword(name);
    // This test must come before the dereference below. The message is built on a miss alone, so a
    // successful lookup does not pay for the string.
    if (k == nullptr) return base::fail<M>(detail::unknownColourName(name));
    // A was taken from the type of the red channel's value in M's element, so the result type the
    // caller names also picks the number type; there is no separate argument for it.
    return base::pure<M>(Names::keywordColour<A>(*k));
  }

// ---- Constants ----

template <SRGB::SRGBNumber A>
Colour<A> aliceblue() {
  // The arguments are encoded bytes in the order red, green, blue. As in every constant here, no
  // parameter lets A be deduced, so a caller has to spell it, as in aliceblue<double>(). Each call
  // asks sRGB24 for the colour again; nothing is cached at this level.
  return SRGB::sRGB24<A>(240, 248, 255);
}

template <SRGB::SRGBNumber A>
Colour<A> antiquewhite() {
  return SRGB::sRGB24<A>(250, 235, 215);
}

// Also the body behind cyan, so a change to these bytes changes both names.
template <SRGB::SRGBNumber A>
Colour<A> aqua() {
  return SRGB::sRGB24<A>(0, 255, 255);
}

// mediumaquamarine is this colour scaled by 205/255: 127 becomes 102, 255 becomes 205 and 212
// becomes 170, after rounding.
template <SRGB::SRGBNumber A>
Colour<A> aquamarine() {
  return SRGB::sRGB24<A>(127, 255, 212);
}

template <SRGB::SRGBNumber A>
Colour<A> azure() {
  return SRGB::sRGB24<A>(240, 255, 255);
}

template <SRGB::SRGBNumber A>
Colour<A> beige() {
  return SRGB::sRGB24<A>(245, 245, 220);
}

template <SRGB::SRGBNumber A>
Colour<A> bisque() {
  return SRGB::sRGB24<A>(255, 228, 196);
}

template <SRGB::SRGBNumber A>
Colour<A> blanchedalmond() {
  return SRGB::sRGB24<A>(255, 235, 205);
}

// The full blue primary. mediumblue, darkblue and navy keep red and green at 0 and lower the blue
// byte to 205, 139 and 128.
template <SRGB::SRGBNumber A>
Colour<A> blue() {
  return SRGB::sRGB24<A>(0, 0, 255);
}

template <SRGB::SRGBNumber A>
Colour<A> blueviolet() {
  return SRGB::sRGB24<A>(138, 43, 226);
}

template <SRGB::SRGBNumber A>
Colour<A> brown() {
  return SRGB::sRGB24<A>(165, 42, 42);
}

template <SRGB::SRGBNumber A>
Colour<A> burlywood() {
  return SRGB::sRGB24<A>(222, 184, 135);
}

template <SRGB::SRGBNumber A>
Colour<A> cadetblue() {
  return SRGB::sRGB24<A>(95, 158, 160);
}

// Easily confused with lawngreen (124, 252, 0), which is 3 lower in both red and green.
template <SRGB::SRGBNumber A>
Colour<A> chartreuse() {
  return SRGB::sRGB24<A>(127, 255, 0);
}

template <SRGB::SRGBNumber A>
Colour<A> chocolate() {
  return SRGB::sRGB24<A>(210, 105, 30);
}

template <SRGB::SRGBNumber A>
Colour<A> coral() {
  return SRGB::sRGB24<A>(255, 127, 80);
}

template <SRGB::SRGBNumber A>
Colour<A> cornflowerblue() {
  return SRGB::sRGB24<A>(100, 149, 237);
}

template <SRGB::SRGBNumber A>
Colour<A> cornsilk() {
  return SRGB::sRGB24<A>(255, 248, 220);
}

template <SRGB::SRGBNumber A>
Colour<A> crimson() {
  return SRGB::sRGB24<A>(220, 20, 60);
}

template <SRGB::SRGBNumber A>
Colour<A> darkblue() {
  return SRGB::sRGB24<A>(0, 0, 139);
}

// Not derived from cyan in code: it has its own bytes, and sits slightly above teal, 139 against
// 128 in green and blue.
template <SRGB::SRGBNumber A>
Colour<A> darkcyan() {
  return SRGB::sRGB24<A>(0, 139, 139);
}

template <SRGB::SRGBNumber A>
Colour<A> darkgoldenrod() {
  return SRGB::sRGB24<A>(184, 134, 11);
}

// Lighter than gray in spite of the name: 169 against 128. By byte the neutral constants run
// dimgray 105, gray 128, darkgray 169, silver 192, lightgray 211, gainsboro 220, whitesmoke 245,
// white 255.
template <SRGB::SRGBNumber A>
Colour<A> darkgray() {
  return SRGB::sRGB24<A>(169, 169, 169);
}

template <SRGB::SRGBNumber A>
Colour<A> darkgreen() {
  return SRGB::sRGB24<A>(0, 100, 0);
}

template <SRGB::SRGBNumber A>
Colour<A> darkkhaki() {
  return SRGB::sRGB24<A>(189, 183, 107);
}

// Close to purple, which has 128 where this has 139.
template <SRGB::SRGBNumber A>
Colour<A> darkmagenta() {
  return SRGB::sRGB24<A>(139, 0, 139);
}

template <SRGB::SRGBNumber A>
Colour<A> darkolivegreen() {
  return SRGB::sRGB24<A>(85, 107, 47);
}

template <SRGB::SRGBNumber A>
Colour<A> darkorange() {
  return SRGB::sRGB24<A>(255, 140, 0);
}

template <SRGB::SRGBNumber A>
Colour<A> darkorchid() {
  return SRGB::sRGB24<A>(153, 50, 204);
}

// Close to maroon, which has 128 where this has 139.
template <SRGB::SRGBNumber A>
Colour<A> darkred() {
  return SRGB::sRGB24<A>(139, 0, 0);
}

template <SRGB::SRGBNumber A>
Colour<A> darksalmon() {
  return SRGB::sRGB24<A>(233, 150, 122);
}

// Higher than seagreen (46, 139, 87) in every channel, so the "dark" in the name does not mean
// darker than that constant.
template <SRGB::SRGBNumber A>
Colour<A> darkseagreen() {
  return SRGB::sRGB24<A>(143, 188, 143);
}

template <SRGB::SRGBNumber A>
Colour<A> darkslateblue() {
  return SRGB::sRGB24<A>(72, 61, 139);
}

// Shared with darkslategrey, which calls this function.
template <SRGB::SRGBNumber A>
Colour<A> darkslategray() {
  return SRGB::sRGB24<A>(47, 79, 79);
}

// Blue is above green here, 209 over 206, while turquoise and mediumturquoise have green above
// blue; swapping the last two arguments would be hard to spot by eye.
template <SRGB::SRGBNumber A>
Colour<A> darkturquoise() {
  return SRGB::sRGB24<A>(0, 206, 209);
}

template <SRGB::SRGBNumber A>
Colour<A> darkviolet() {
  return SRGB::sRGB24<A>(148, 0, 211);
}

template <SRGB::SRGBNumber A>
Colour<A> deeppink() {
  return SRGB::sRGB24<A>(255, 20, 147);
}

template <SRGB::SRGBNumber A>
Colour<A> deepskyblue() {
  return SRGB::sRGB24<A>(0, 191, 255);
}

template <SRGB::SRGBNumber A>
Colour<A> dimgray() {
  return SRGB::sRGB24<A>(105, 105, 105);
}

template <SRGB::SRGBNumber A>
Colour<A> dodgerblue() {
  return SRGB::sRGB24<A>(30, 144, 255);
}

template <SRGB::SRGBNumber A>
Colour<A> firebrick() {
  return SRGB::sRGB24<A>(178, 34, 34);
}

template <SRGB::SRGBNumber A>
Colour<A> floralwhite() {
  return SRGB::sRGB24<A>(255, 250, 240);
}

template <SRGB::SRGBNumber A>
Colour<A> forestgreen() {
  return SRGB::sRGB24<A>(34, 139, 34);
}

// Also the body behind magenta, so a change to these bytes changes both names.
template <SRGB::SRGBNumber A>
Colour<A> fuchsia() {
  return SRGB::sRGB24<A>(255, 0, 255);
}

template <SRGB::SRGBNumber A>
Colour<A> gainsboro() {
  return SRGB::sRGB24<A>(220, 220, 220);
}

template <SRGB::SRGBNumber A>
Colour<A> ghostwhite() {
  return SRGB::sRGB24<A>(248, 248, 255);
}

template <SRGB::SRGBNumber A>
Colour<A> gold() {
  return SRGB::sRGB24<A>(255, 215, 0);
}

template <SRGB::SRGBNumber A>
Colour<A> goldenrod() {
  return SRGB::sRGB24<A>(218, 165, 32);
}

// 128 is about half of the encoded scale (128 / 255 = 0.502) but not half of the light: the sRGB
// curve decodes it to roughly 0.216.
template <SRGB::SRGBNumber A>
Colour<A> gray() {
  return SRGB::sRGB24<A>(128, 128, 128);
}

// Not the full green primary: the byte is 128. The constant with green at 255 and the others at 0
// is lime.
template <SRGB::SRGBNumber A>
Colour<A> green() {
  return SRGB::sRGB24<A>(0, 128, 0);
}

template <SRGB::SRGBNumber A>
Colour<A> greenyellow() {
  return SRGB::sRGB24<A>(173, 255, 47);
}

template <SRGB::SRGBNumber A>
Colour<A> honeydew() {
  return SRGB::sRGB24<A>(240, 255, 240);
}

template <SRGB::SRGBNumber A>
Colour<A> hotpink() {
  return SRGB::sRGB24<A>(255, 105, 180);
}

template <SRGB::SRGBNumber A>
Colour<A> indianred() {
  return SRGB::sRGB24<A>(205, 92, 92);
}

template <SRGB::SRGBNumber A>
Colour<A> indigo() {
  return SRGB::sRGB24<A>(75, 0, 130);
}

template <SRGB::SRGBNumber A>
Colour<A> ivory() {
  return SRGB::sRGB24<A>(255, 255, 240);
}

template <SRGB::SRGBNumber A>
Colour<A> khaki() {
  return SRGB::sRGB24<A>(240, 230, 140);
}

template <SRGB::SRGBNumber A>
Colour<A> lavender() {
  return SRGB::sRGB24<A>(230, 230, 250);
}

template <SRGB::SRGBNumber A>
Colour<A> lavenderblush() {
  return SRGB::sRGB24<A>(255, 240, 245);
}

template <SRGB::SRGBNumber A>
Colour<A> lawngreen() {
  return SRGB::sRGB24<A>(124, 252, 0);
}

template <SRGB::SRGBNumber A>
Colour<A> lemonchiffon() {
  return SRGB::sRGB24<A>(255, 250, 205);
}

template <SRGB::SRGBNumber A>
Colour<A> lightblue() {
  return SRGB::sRGB24<A>(173, 216, 230);
}

template <SRGB::SRGBNumber A>
Colour<A> lightcoral() {
  return SRGB::sRGB24<A>(240, 128, 128);
}

template <SRGB::SRGBNumber A>
Colour<A> lightcyan() {
  return SRGB::sRGB24<A>(224, 255, 255);
}

template <SRGB::SRGBNumber A>
Colour<A> lightgoldenrodyellow() {
  return SRGB::sRGB24<A>(250, 250, 210);
}

template <SRGB::SRGBNumber A>
Colour<A> lightgray() {
  return SRGB::sRGB24<A>(211, 211, 211);
}

template <SRGB::SRGBNumber A>
Colour<A> lightgreen() {
  return SRGB::sRGB24<A>(144, 238, 144);
}

// Slightly deeper than pink in spite of the name: green and blue are each 10 lower, 182 and 193
// against 192 and 203.
template <SRGB::SRGBNumber A>
Colour<A> lightpink() {
  return SRGB::sRGB24<A>(255, 182, 193);
}

template <SRGB::SRGBNumber A>
Colour<A> lightsalmon() {
  return SRGB::sRGB24<A>(255, 160, 122);
}

template <SRGB::SRGBNumber A>
Colour<A> lightseagreen() {
  return SRGB::sRGB24<A>(32, 178, 170);
}

// Differs from skyblue in the blue byte alone, 250 against 235.
template <SRGB::SRGBNumber A>
Colour<A> lightskyblue() {
  return SRGB::sRGB24<A>(135, 206, 250);
}

// The channels climb in steps of 17 (119, 136, 153), where slategray climbs in steps of 16 (112,
// 128, 144).
template <SRGB::SRGBNumber A>
Colour<A> lightslategray() {
  return SRGB::sRGB24<A>(119, 136, 153);
}

template <SRGB::SRGBNumber A>
Colour<A> lightsteelblue() {
  return SRGB::sRGB24<A>(176, 196, 222);
}

template <SRGB::SRGBNumber A>
Colour<A> lightyellow() {
  return SRGB::sRGB24<A>(255, 255, 224);
}

// The full green primary, twice the byte of green less one: 255 against 128.
template <SRGB::SRGBNumber A>
Colour<A> lime() {
  return SRGB::sRGB24<A>(0, 255, 0);
}

template <SRGB::SRGBNumber A>
Colour<A> limegreen() {
  return SRGB::sRGB24<A>(50, 205, 50);
}

template <SRGB::SRGBNumber A>
Colour<A> linen() {
  return SRGB::sRGB24<A>(250, 240, 230);
}

// One of three constants with a single channel at 128 and the rest at 0; the other two are green
// and navy. olive, purple and teal are the pairs at the same level.
template <SRGB::SRGBNumber A>
Colour<A> maroon() {
  return SRGB::sRGB24<A>(128, 0, 0);
}

template <SRGB::SRGBNumber A>
Colour<A> mediumaquamarine() {
  return SRGB::sRGB24<A>(102, 205, 170);
}

template <SRGB::SRGBNumber A>
Colour<A> mediumblue() {
  return SRGB::sRGB24<A>(0, 0, 205);
}

template <SRGB::SRGBNumber A>
Colour<A> mediumorchid() {
  return SRGB::sRGB24<A>(186, 85, 211);
}

// palevioletred with red and blue exchanged: (147, 112, 219) against (219, 112, 147). Getting the
// argument order wrong here yields another valid colour, not an error.
template <SRGB::SRGBNumber A>
Colour<A> mediumpurple() {
  return SRGB::sRGB24<A>(147, 112, 219);
}

template <SRGB::SRGBNumber A>
Colour<A> mediumseagreen() {
  return SRGB::sRGB24<A>(60, 179, 113);
}

// slateblue and darkslateblue are this colour scaled by 205/238 and 139/238: 123 becomes 106 and
// 72, 104 becomes 90 and 61, after rounding.
template <SRGB::SRGBNumber A>
Colour<A> mediumslateblue() {
  return SRGB::sRGB24<A>(123, 104, 238);
}

template <SRGB::SRGBNumber A>
Colour<A> mediumspringgreen() {
  return SRGB::sRGB24<A>(0, 250, 154);
}

template <SRGB::SRGBNumber A>
Colour<A> mediumturquoise() {
  return SRGB::sRGB24<A>(72, 209, 204);
}

template <SRGB::SRGBNumber A>
Colour<A> mediumvioletred() {
  return SRGB::sRGB24<A>(199, 21, 133);
}

template <SRGB::SRGBNumber A>
Colour<A> midnightblue() {
  return SRGB::sRGB24<A>(25, 25, 112);
}

template <SRGB::SRGBNumber A>
Colour<A> mintcream() {
  return SRGB::sRGB24<A>(245, 255, 250);
}

template <SRGB::SRGBNumber A>
Colour<A> mistyrose() {
  return SRGB::sRGB24<A>(255, 228, 225);
}

template <SRGB::SRGBNumber A>
Colour<A> moccasin() {
  return SRGB::sRGB24<A>(255, 228, 181);
}

template <SRGB::SRGBNumber A>
Colour<A> navajowhite() {
  return SRGB::sRGB24<A>(255, 222, 173);
}

template <SRGB::SRGBNumber A>
Colour<A> navy() {
  return SRGB::sRGB24<A>(0, 0, 128);
}

template <SRGB::SRGBNumber A>
Colour<A> oldlace() {
  return SRGB::sRGB24<A>(253, 245, 230);
}

template <SRGB::SRGBNumber A>
Colour<A> olive() {
  return SRGB::sRGB24<A>(128, 128, 0);
}

template <SRGB::SRGBNumber A>
Colour<A> olivedrab() {
  return SRGB::sRGB24<A>(107, 142, 35);
}

// With red at 255 and blue at 0, the green byte alone separates a run of constants: yellow 255,
// gold 215, orange 165, darkorange 140, orangered 69, red 0.
template <SRGB::SRGBNumber A>
Colour<A> orange() {
  return SRGB::sRGB24<A>(255, 165, 0);
}

template <SRGB::SRGBNumber A>
Colour<A> orangered() {
  return SRGB::sRGB24<A>(255, 69, 0);
}

template <SRGB::SRGBNumber A>
Colour<A> orchid() {
  return SRGB::sRGB24<A>(218, 112, 214);
}

template <SRGB::SRGBNumber A>
Colour<A> palegoldenrod() {
  return SRGB::sRGB24<A>(238, 232, 170);
}

// Red and blue are equal, as in lightgreen (144, 238, 144), which is a little lower in every
// channel.
template <SRGB::SRGBNumber A>
Colour<A> palegreen() {
  return SRGB::sRGB24<A>(152, 251, 152);
}

template <SRGB::SRGBNumber A>
Colour<A> paleturquoise() {
  return SRGB::sRGB24<A>(175, 238, 238);
}

template <SRGB::SRGBNumber A>
Colour<A> palevioletred() {
  return SRGB::sRGB24<A>(219, 112, 147);
}

template <SRGB::SRGBNumber A>
Colour<A> papayawhip() {
  return SRGB::sRGB24<A>(255, 239, 213);
}

template <SRGB::SRGBNumber A>
Colour<A> peachpuff() {
  return SRGB::sRGB24<A>(255, 218, 185);
}

template <SRGB::SRGBNumber A>
Colour<A> peru() {
  return SRGB::sRGB24<A>(205, 133, 63);
}

template <SRGB::SRGBNumber A>
Colour<A> pink() {
  return SRGB::sRGB24<A>(255, 192, 203);
}

template <SRGB::SRGBNumber A>
Colour<A> plum() {
  return SRGB::sRGB24<A>(221, 160, 221);
}

template <SRGB::SRGBNumber A>
Colour<A> powderblue() {
  return SRGB::sRGB24<A>(176, 224, 230);
}

template <SRGB::SRGBNumber A>
Colour<A> purple() {
  return SRGB::sRGB24<A>(128, 0, 128);
}

template <SRGB::SRGBNumber A>
Colour<A> red() {
  return SRGB::sRGB24<A>(255, 0, 0);
}

template <SRGB::SRGBNumber A>
Colour<A> rosybrown() {
  return SRGB::sRGB24<A>(188, 143, 143);
}

template <SRGB::SRGBNumber A>
Colour<A> royalblue() {
  return SRGB::sRGB24<A>(65, 105, 225);
}

template <SRGB::SRGBNumber A>
Colour<A> saddlebrown() {
  return SRGB::sRGB24<A>(139, 69, 19);
}

// darksalmon (233, 150, 122) is lower than this in red but higher in green and blue, so the two
// are not scaled copies of each other.
template <SRGB::SRGBNumber A>
Colour<A> salmon() {
  return SRGB::sRGB24<A>(250, 128, 114);
}

template <SRGB::SRGBNumber A>
Colour<A> sandybrown() {
  return SRGB::sRGB24<A>(244, 164, 96);
}

template <SRGB::SRGBNumber A>
Colour<A> seagreen() {
  return SRGB::sRGB24<A>(46, 139, 87);
}

template <SRGB::SRGBNumber A>
Colour<A> seashell() {
  return SRGB::sRGB24<A>(255, 245, 238);
}

template <SRGB::SRGBNumber A>
Colour<A> sienna() {
  return SRGB::sRGB24<A>(160, 82, 45);
}

template <SRGB::SRGBNumber A>
Colour<A> silver() {
  return SRGB::sRGB24<A>(192, 192, 192);
}

template <SRGB::SRGBNumber A>
Colour<A> skyblue() {
  return SRGB::sRGB24<A>(135, 206, 235);
}

template <SRGB::SRGBNumber A>
Colour<A> slateblue() {
  return SRGB::sRGB24<A>(106, 90, 205);
}

template <SRGB::SRGBNumber A>
Colour<A> slategray() {
  return SRGB::sRGB24<A>(112, 128, 144);
}

template <SRGB::SRGBNumber A>
Colour<A> snow() {
  return SRGB::sRGB24<A>(255, 250, 250);
}

// chartreuse with red and blue exchanged: (0, 255, 127) against (127, 255, 0).
template <SRGB::SRGBNumber A>
Colour<A> springgreen() {
  return SRGB::sRGB24<A>(0, 255, 127);
}

template <SRGB::SRGBNumber A>
Colour<A> steelblue() {
  return SRGB::sRGB24<A>(70, 130, 180);
}

// Shares its name with the maths library's tangent; the explicit template argument and the empty
// argument list tell the two apart in a call.
template <SRGB::SRGBNumber A>
Colour<A> tan() {
  return SRGB::sRGB24<A>(210, 180, 140);
}

template <SRGB::SRGBNumber A>
Colour<A> teal() {
  return SRGB::sRGB24<A>(0, 128, 128);
}

template <SRGB::SRGBNumber A>
Colour<A> thistle() {
  return SRGB::sRGB24<A>(216, 191, 216);
}

template <SRGB::SRGBNumber A>
Colour<A> tomato() {
  return SRGB::sRGB24<A>(255, 99, 71);
}

template <SRGB::SRGBNumber A>
Colour<A> turquoise() {
  return SRGB::sRGB24<A>(64, 224, 208);
}

// Red equals blue, as in plum (221, 160, 221) and thistle (216, 191, 216); the lower green byte,
// 130, makes this the most saturated of the three.
template <SRGB::SRGBNumber A>
Colour<A> violet() {
  return SRGB::sRGB24<A>(238, 130, 238);
}

template <SRGB::SRGBNumber A>
Colour<A> wheat() {
  return SRGB::sRGB24<A>(245, 222, 179);
}

// Every channel is at the top of the encoded range, and 255 / 255 = 1 stays 1 through the sRGB
// curve.
template <SRGB::SRGBNumber A>
Colour<A> white() {
  return SRGB::sRGB24<A>(255, 255, 255);
}

template <SRGB::SRGBNumber A>
Colour<A> whitesmoke() {
  return SRGB::sRGB24<A>(245, 245, 245);
}

template <SRGB::SRGBNumber A>
Colour<A> yellow() {
  return SRGB::sRGB24<A>(255, 255, 0);
}

// Differs from limegreen (50, 205, 50) in the red byte alone.
template <SRGB::SRGBNumber A>
Colour<A> yellowgreen() {
  return SRGB::sRGB24<A>(154, 205, 50);
}

// ---- Aliases ----

template <SRGB::SRGBNumber A>
Colour<A> cyan() {
  // Forwards instead of repeating the bytes, so the two names cannot drift apart. The qualified
  // name is looked up where this template is defined, so an alias has to stay below the constant
  // it calls.
  return Names::aqua<A>();
}

template <SRGB::SRGBNumber A>
Colour<A> darkgrey() {
  // Inherits the ordering noted at darkgray: this is lighter than grey.
  return Names::darkgray<A>();
}

template <SRGB::SRGBNumber A>
Colour<A> darkslategrey() {
  return Names::darkslategray<A>();
}

template <SRGB::SRGBNumber A>
Colour<A> dimgrey() {
  return Names::dimgray<A>();
}

template <SRGB::SRGBNumber A>
Colour<A> grey() {
  // The forwarding covers the constants alone; readColourName("grey") goes by the bytes in that
  // keyword's own entry.
  return Names::gray<A>();
}

template <SRGB::SRGBNumber A>
Colour<A> lightgrey() {
  return Names::lightgray<A>();
}

template <SRGB::SRGBNumber A>
Colour<A> lightslategrey() {
  return Names::lightslategray<A>();
}

template <SRGB::SRGBNumber A>
Colour<A> magenta() {
  // The result is (255, 0, 255), the full-strength colour; darkmagenta is separate and keeps its
  // own bytes.
  return Names::fuchsia<A>();
}

template <SRGB::SRGBNumber A>
Colour<A> slategrey() {
  return Names::slategray<A>();
}

}  // namespace Data::Colour::Names
