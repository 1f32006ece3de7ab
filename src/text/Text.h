#pragma once

#include <string>
#include <string_view>

namespace morvel {

// The end-of-text mark (Ctrl-Z): a text ends at it, whatever follows.
inline constexpr char kTextEnd = 0x1A;

// What may stand around a line's words: a blank or a tab.
inline constexpr std::string_view kBlankOrTab = " \t";

// Texts are code page 437 bytes: only a-z have an upper case, and a blank is
// the byte 0x20 and nothing else. This is the one fold of letter case, for
// keywords and for names alike, as DOS folds them.
constexpr char upperCased(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string upperCased(std::string_view text);
// Whether two texts differ at most in the letter case of a-z.
bool sameFolded(std::string_view a, std::string_view b);
bool contains(std::string_view text, std::string_view part);
std::string_view trimLeadingBlanks(std::string_view text);
std::string_view trimTrailingBlanks(std::string_view text);
std::string trimBlanks(std::string_view text);

}  // namespace morvel
