/*
 * Maps bytes of code page 437 to glyphs through one constant table, indexed by the byte and
 * holding each glyph in UTF-8. The wide code unit is decoded from the same entry that the string
 * forms use, so a console cell and a terminal agree on a glyph. No state is kept, and calls may
 * come in any order.
 */
#include "dos/Cp437.h"

#include <array>

namespace morvel {
namespace {

// Eight to a row, as the code page is usually drawn.
// clang-format off
constexpr std::array<std::string_view, 256> kGlyphs = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•",
    "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨",
    "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'",
    "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7",
    "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç",
    "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù",
    "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º",
    "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖",
    "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟",
    "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫",
    "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ",
    "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈",
    "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};

// The code point of a glyph of one to three UTF-8 bytes.
wchar_t codePointOf(std::string_view glyph) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(glyph[i]); };
  if (glyph.size() == 1) return byte(0);
  // Five bits of the first byte, then six of the second: ä is C3 A4, and 3 << 6 | 0x24 gives 0xE4.
  if (glyph.size() == 2) return static_cast<wchar_t>((byte(0) & 0x1F) << 6 | (byte(1) & 0x3F));
  // Four bits, then six and six: ☺ is E2 98 BA, which gives 0x263A. Three bytes never need more
  // than 16 bits, so a 16-bit wchar_t holds the result.
  return static_cast<wchar_t>((byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F));
}

}  // namespace

std::string_view cp437Glyph(unsigned char byte) { return kGlyphs[byte]; }

wchar_t cp437GlyphCode(unsigned char byte) {
  return codePointOf(kGlyphs[byte]);
}

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  // A lower bound, as a glyph takes one to three bytes.
  out.reserve(text.size());
  // Without the cast, bytes from 0x80 up would be negative indexes where char is signed.
  for (const char byte : text) out += kGlyphs[static_cast<unsigned char>(byte)];
  return out;
}

}  // namespace morvel
