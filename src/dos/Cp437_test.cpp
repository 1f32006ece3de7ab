#include "dos/Cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace morvel {
namespace {

std::string utf8Of(wchar_t code) {
  // NOLINTNEXTLINE(bugprone-signed-char-misuse): a wchar_t code point, never negative
  const auto c = static_cast<unsigned>(code);
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  if (c < 0x800) {
    // 0xDF gives 0xC0 | 3 and 0x80 | 0x1F, that is 0xC3 0x9F.
    return {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
  }
  return {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

// A console cell (Windows) shows the very glyph that a terminal is sent.
TEST(Cp437Glyphs, EveryCellsCodeIsItsGlyph) {
  // The counter is an int because an unsigned char would never reach 256 and the loop would not
  // end.
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    EXPECT_EQ(utf8Of(cp437GlyphCode(b)), cp437Glyph(b)) << byte;
  }
  EXPECT_EQ(cp437GlyphCode(0x00), L' ');
  EXPECT_EQ(cp437GlyphCode(0x01), L'\u263A');
  EXPECT_EQ(cp437GlyphCode(0x84), L'\u00E4');
  EXPECT_EQ(cp437GlyphCode(0xE1), L'\u00DF');
}

}  // namespace
}  // namespace morvel
