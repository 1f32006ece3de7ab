/*
 * Byte-wise folding, searching and trimming of texts, with no locale involved. The two one-sided
 * trims return views into the caller's text; trimBlanks chains them and copies the result.
 */
#include "text/Text.h"

#include <algorithm>

namespace morvel {

std::string upperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = upperCased(c);
  return upper;
}

bool sameFolded(std::string_view a, std::string_view b) {
  // The sizes must match first, since std::equal reads as many bytes of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upperCased(x) == upperCased(y);
         });
}

bool contains(std::string_view text, std::string_view part) {
  // An empty part is found in any text.
  return text.find(part) != std::string_view::npos;
}

std::string_view trimLeadingBlanks(std::string_view text) {
  const auto start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view trimTrailingBlanks(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string trimBlanks(std::string_view text) {
  return std::string(trimTrailingBlanks(trimLeadingBlanks(text)));
}

}  // namespace morvel
