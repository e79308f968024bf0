// The hexadecimal text form of 8-bit sRGB and the failure of its strict reader.
#include "Data/Colour/SRGB.hpp"

#include "qxbase/Error.hpp"

namespace Data::Colour::SRGB::detail {

namespace {
// Gives 0 to 15, or -1 for any other character, which hexPair detects by its sign.
int hexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<std::uint8_t> hexPair(char hi, char lo) noexcept {
  const int h = hexDigit(hi);
  const int l = hexDigit(lo);
  if (h < 0 || l < 0) return std::nullopt;
  // The largest result is 15 * 16 + 15 = 255, so the cast loses nothing.
  return static_cast<std::uint8_t>(h * 16 + l);
}

// Appends without clearing out; the high four bits come first, so 175 gives "af".
void showHex24(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::string& out) {
  static constexpr char digits[] = "0123456789abcdef";
  out += '#';
  for (std::uint8_t v : {r, g, b}) {
    out += digits[v >> 4];
    out += digits[v & 15];
  }
}

// Must not return: sRGB24read takes parses[0] right after it, even when parses is empty.
void readNoParse() {
  base::raise(
      "Data.Colour.SRGB.sRGB24read: no parse",
      base::CallSite{"error", "colour", "Data.Colour.SRGB", "./Data/Colour/SRGB", 128, 3, 128, 8});
}

}  // namespace Data::Colour::SRGB::detail
