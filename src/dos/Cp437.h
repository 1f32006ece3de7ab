#pragma once

#include <string>
#include <string_view>

namespace morvel {

// The UTF-8 form of the glyph that code page 437 shows for a byte; control
// bytes have their display glyphs (0x01 is a smiley), 0x00 shows as a blank.
std::string_view cp437Glyph(unsigned char byte);

// The same glyph as one UTF-16 code unit, for a console cell.
wchar_t cp437GlyphCode(unsigned char byte);

// The bytes of a text as their code page 437 glyphs in UTF-8.
std::string cp437ToUtf8(std::string_view text);

}  // namespace morvel
