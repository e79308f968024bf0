// The named colours: every keyword's constant and lookup against its bytes, the aliases, and
// the lookup's failures.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Data/Colour/Names.hpp"
#include "Data/Colour/SRGB.hpp"
#include "qxbase/List.hpp"
#include "qxbase/MonadFail.hpp"
#include "colour/NamedBytes.hpp"
#include "colour/Support.hpp"

namespace N = Data::Colour::Names;
namespace SRGB = Data::Colour::SRGB;
using colour_test::Colour;
using colour_test::colourOf;

namespace {

// The expected bytes come from a separate table, so a wrong value in the library's own keyword
// list shows up here. Each name is looked up twice, as an optional of double and as a vector of
// float, because the type argument of readColourName chooses how a result or a failure is
// returned.
TEST(Names, EveryKeywordReadsAsItsBytes) {
  // Both sizes are pinned. The loop proves only that each name in the test table can be looked up;
  // a keyword present in the library but absent from the table would show up as a differing count.
  EXPECT_EQ(std::size(colour_test::namedBytes), 147u);
  EXPECT_EQ(N::detail::keywords().size(), 147u);
  for (const auto& k : colour_test::namedBytes) {
    const auto c = N::readColourName<std::optional<Colour<double>>>(k.name);
    // An assertion that ends the test, since the next lines dereference the optional. The first
    // keyword not found therefore also stops the check of the keywords after it.
    ASSERT_TRUE(c.has_value()) << k.name;
    // Exact equality of doubles is intended: the lookup must give the very components that sRGB24
    // computes from the same three bytes, with no tolerance.
    EXPECT_EQ(*c, SRGB::sRGB24<double>(k.r, k.g, k.b)) << k.name;
    // The way back: decoding the bytes to linear components and quantising them again must return
    // the same bytes, so a keyword loses nothing on a round trip.
    const auto bytes = SRGB::toSRGB24(*c);
    EXPECT_EQ(bytes.channelRed, k.r) << k.name;
    EXPECT_EQ(bytes.channelGreen, k.g) << k.name;
    EXPECT_EQ(bytes.channelBlue, k.b) << k.name;
    const auto f = N::readColourName<std::vector<Colour<float>>>(k.name);
    // In a vector, success is exactly one element. The size is asserted first because f[0] on an
    // empty vector would be undefined.
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0], SRGB::sRGB24<float>(k.r, k.g, k.b)) << k.name;
  }
}

// Each constant, by name, against the lookup of that name.
#define QX_CONSTANT_CASE(n) \
  { #n, N::n < double>() }
// The macro builds each row from a single token, giving the string and the call together, so a
// row's name and constant cannot drift apart. The constant black has no row here; its name is
// looked up in ExactValues.
TEST(Names, ConstantsEqualTheirLookup) {
  // The views point at string literals made by the macro, which live as long as the program, so
  // storing them in the array is sound. Both spellings of the greys have rows, as gray and grey
  // are separate functions.
  const std::pair<std::string_view, Colour<double>> cases[] = {
      QX_CONSTANT_CASE(aliceblue),
      QX_CONSTANT_CASE(antiquewhite),
      QX_CONSTANT_CASE(aqua),
      QX_CONSTANT_CASE(aquamarine),
      QX_CONSTANT_CASE(azure),
      QX_CONSTANT_CASE(beige),
      QX_CONSTANT_CASE(bisque),
      QX_CONSTANT_CASE(blanchedalmond),
      QX_CONSTANT_CASE(blue),
      QX_CONSTANT_CASE(blueviolet),
      QX_CONSTANT_CASE(brown),
      QX_CONSTANT_CASE(burlywood),
      QX_CONSTANT_CASE(cadetblue),
      QX_CONSTANT_CASE(chartreuse),
      QX_CONSTANT_CASE(chocolate),
      QX_CONSTANT_CASE(coral),
      QX_CONSTANT_CASE(cornflowerblue),
      QX_CONSTANT_CASE(cornsilk),
      QX_CONSTANT_CASE(crimson),
      QX_CONSTANT_CASE(cyan),
      QX_CONSTANT_CASE(darkblue),
      QX_CONSTANT_CASE(darkcyan),
      QX_CONSTANT_CASE(darkgoldenrod),
      QX_CONSTANT_CASE(darkgray),
      QX_CONSTANT_CASE(darkgreen),
      QX_CONSTANT_CASE(darkgrey),
      QX_CONSTANT_CASE(darkkhaki),
      QX_CONSTANT_CASE(darkmagenta),
      QX_CONSTANT_CASE(darkolivegreen),
      QX_CONSTANT_CASE(darkorange),
      QX_CONSTANT_CASE(darkorchid),
      QX_CONSTANT_CASE(darkred),
      QX_CONSTANT_CASE(darksalmon),
      QX_CONSTANT_CASE(darkseagreen),
      QX_CONSTANT_CASE(darkslateblue),
      QX_CONSTANT_CASE(darkslategray),
      QX_CONSTANT_CASE(darkslategrey),
      QX_CONSTANT_CASE(darkturquoise),
      QX_CONSTANT_CASE(darkviolet),
      QX_CONSTANT_CASE(deeppink),
      QX_CONSTANT_CASE(deepskyblue),
      QX_CONSTANT_CASE(dimgray),
      QX_CONSTANT_CASE(dimgrey),
      QX_CONSTANT_CASE(dodgerblue),
      QX_CONSTANT_CASE(firebrick),
      QX_CONSTANT_CASE(floralwhite),
      QX_CONSTANT_CASE(forestgreen),
      QX_CONSTANT_CASE(fuchsia),
      QX_CONSTANT_CASE(gainsboro),
      QX_CONSTANT_CASE(ghostwhite),
      QX_CONSTANT_CASE(gold),
      QX_CONSTANT_CASE(goldenrod),
      QX_CONSTANT_CASE(gray),
      QX_CONSTANT_CASE(grey),
      QX_CONSTANT_CASE(green),
      QX_CONSTANT_CASE(greenyellow),
      QX_CONSTANT_CASE(honeydew),
      QX_CONSTANT_CASE(hotpink),
      QX_CONSTANT_CASE(indianred),
      QX_CONSTANT_CASE(indigo),
      QX_CONSTANT_CASE(ivory),
      QX_CONSTANT_CASE(khaki),
      QX_CONSTANT_CASE(lavender),
      QX_CONSTANT_CASE(lavenderblush),
      QX_CONSTANT_CASE(lawngreen),
      QX_CONSTANT_CASE(lemonchiffon),
      QX_CONSTANT_CASE(lightblue),
      QX_CONSTANT_CASE(lightcoral),
      QX_CONSTANT_CASE(lightcyan),
      QX_CONSTANT_CASE(lightgoldenrodyellow),
      QX_CONSTANT_CASE(lightgray),
      QX_CONSTANT_CASE(lightgreen),
      QX_CONSTANT_CASE(lightgrey),
      QX_CONSTANT_CASE(lightpink),
      QX_CONSTANT_CASE(lightsalmon),
      QX_CONSTANT_CASE(lightseagreen),
      QX_CONSTANT_CASE(lightskyblue),
      QX_CONSTANT_CASE(lightslategray),
      QX_CONSTANT_CASE(lightslategrey),
      QX_CONSTANT_CASE(lightsteelblue),
      QX_CONSTANT_CASE(lightyellow),
      QX_CONSTANT_CASE(lime),
      QX_CONSTANT_CASE(limegreen),
      QX_CONSTANT_CASE(linen),
      QX_CONSTANT_CASE(magenta),
      QX_CONSTANT_CASE(maroon),
      QX_CONSTANT_CASE(mediumaquamarine),
      QX_CONSTANT_CASE(mediumblue),
      QX_CONSTANT_CASE(mediumorchid),
      QX_CONSTANT_CASE(mediumpurple),
      QX_CONSTANT_CASE(mediumseagreen),
      QX_CONSTANT_CASE(mediumslateblue),
      QX_CONSTANT_CASE(mediumspringgreen),
      QX_CONSTANT_CASE(mediumturquoise),
      QX_CONSTANT_CASE(mediumvioletred),
      QX_CONSTANT_CASE(midnightblue),
      QX_CONSTANT_CASE(mintcream),
      QX_CONSTANT_CASE(mistyrose),
      QX_CONSTANT_CASE(moccasin),
      QX_CONSTANT_CASE(navajowhite),
      QX_CONSTANT_CASE(navy),
      QX_CONSTANT_CASE(oldlace),
      QX_CONSTANT_CASE(olive),
      QX_CONSTANT_CASE(olivedrab),
      QX_CONSTANT_CASE(orange),
      QX_CONSTANT_CASE(orangered),
      QX_CONSTANT_CASE(orchid),
      QX_CONSTANT_CASE(palegoldenrod),
      QX_CONSTANT_CASE(palegreen),
      QX_CONSTANT_CASE(paleturquoise),
      QX_CONSTANT_CASE(palevioletred),
      QX_CONSTANT_CASE(papayawhip),
      QX_CONSTANT_CASE(peachpuff),
      QX_CONSTANT_CASE(peru),
      QX_CONSTANT_CASE(pink),
      QX_CONSTANT_CASE(plum),
      QX_CONSTANT_CASE(powderblue),
      QX_CONSTANT_CASE(purple),
      QX_CONSTANT_CASE(red),
      QX_CONSTANT_CASE(rosybrown),
      QX_CONSTANT_CASE(royalblue),
      QX_CONSTANT_CASE(saddlebrown),
      QX_CONSTANT_CASE(salmon),
      QX_CONSTANT_CASE(sandybrown),
      QX_CONSTANT_CASE(seagreen),
      QX_CONSTANT_CASE(seashell),
      QX_CONSTANT_CASE(sienna),
      QX_CONSTANT_CASE(silver),
      QX_CONSTANT_CASE(skyblue),
      QX_CONSTANT_CASE(slateblue),
      QX_CONSTANT_CASE(slategray),
      QX_CONSTANT_CASE(slategrey),
      QX_CONSTANT_CASE(snow),
      QX_CONSTANT_CASE(springgreen),
      QX_CONSTANT_CASE(steelblue),
      QX_CONSTANT_CASE(tan),
      QX_CONSTANT_CASE(teal),
      QX_CONSTANT_CASE(thistle),
      QX_CONSTANT_CASE(tomato),
      QX_CONSTANT_CASE(turquoise),
      QX_CONSTANT_CASE(violet),
      QX_CONSTANT_CASE(wheat),
      QX_CONSTANT_CASE(white),
      QX_CONSTANT_CASE(whitesmoke),
      QX_CONSTANT_CASE(yellow),
      QX_CONSTANT_CASE(yellowgreen),
  };
  // The optional is compared directly with a colour. An empty optional is unequal to any value, so
  // a failed lookup is reported as an ordinary mismatch under its name, without a dereference.
  for (const auto& [name, c] : cases)
    EXPECT_EQ(N::readColourName<std::optional<Colour<double>>>(name), c) << name;
  // The 147 keywords less black. A row dropped from the list by accident changes this count, which
  // the loop alone would not notice.
  EXPECT_EQ(std::size(cases), 146u);
}
#undef QX_CONSTANT_CASE

// Byte 255 divides to 1 and byte 0 to 0, and the decoding curve keeps both ends exactly, so these
// colours can be compared with plain linear components in double and in float.
TEST(Names, ExactValues) {
  EXPECT_EQ(N::white<double>(), colourOf(1.0, 1.0, 1.0));
  EXPECT_EQ(N::red<double>(), colourOf(1.0, 0.0, 0.0));
  EXPECT_EQ(N::white<float>(), colourOf(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(N::red<float>(), colourOf(1.0f, 0.0f, 0.0f));
  // Zero in all three channels is still a found colour: the result is an optional holding black,
  // not an empty one.
  EXPECT_EQ(N::readColourName<std::optional<Colour<double>>>("black"), colourOf(0.0, 0.0, 0.0));
  // Two names for the same bytes must give equal colours; likewise magenta and fuchsia on the next
  // line.
  EXPECT_EQ(N::cyan<float>(), N::aqua<float>());
  EXPECT_EQ(N::magenta<float>(), N::fuchsia<float>());
  // Runs from the constant through quantising to text: the channels 240, 248 and 255 print as f0,
  // f8 and ff.
  EXPECT_EQ(SRGB::sRGB24show(N::aliceblue<double>()), "#f0f8ff");
}

// The lookup matches whole names exactly. It does not fold case, trim spaces, or accept a prefix
// such as "gre" or an extension such as "greyy". CSS words outside the 147 keywords, such as
// "transparent" and "rebeccapurple", fail as well.
TEST(Names, UnknownNames) {
  for (std::string_view s : {"RED", " red", "red ", "", "AliceBlue", "transparent", "rebeccapurple",
                             "Purple", "gre", "greyy", "re\0d"}) {
    // The same failure is read through two result types: an optional comes back empty and a list
    // comes back null, and neither throws.
    EXPECT_FALSE((N::readColourName<std::optional<Colour<double>>>(s)).has_value()) << s;
    EXPECT_TRUE((N::readColourName<base::List<Colour<double>>>(s)).null()) << s;
  }
  // The message is tested through the helper that builds it, since the optional and list results
  // above carry no text.
  EXPECT_EQ(N::detail::unknownColourName("Purple"),
            "Data.Colour.Names.readColourName: Unknown colour name \"Purple\"");
  // The name is quoted with escapes. The four characters a, quote, b, backslash come out with a
  // backslash before the quote and before the backslash, so the end of the name stays unambiguous.
  EXPECT_EQ(N::detail::unknownColourName("a\"b\\"),
            "Data.Colour.Names.readColourName: Unknown colour name \"a\\\"b\\\\\"");
  // The length 2 is given explicitly because a view made from the bare literal would stop at the
  // leading NUL and be empty. Both control characters must appear in the message as escapes, not
  // as raw bytes.
  EXPECT_EQ(N::detail::unknownColourName(std::string_view("\0\n", 2)),
            "Data.Colour.Names.readColourName: Unknown colour name \"\\0\\n\"");
}

}  // namespace
