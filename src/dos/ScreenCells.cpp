/*
 * Reads a row of screen cells back as text.
 */
#include "dos/ScreenCells.h"

namespace morvel {

std::string rowTextOf(const ScreenRow& row) {
  std::string text;
  for (const Cell& cell : row)
    text += cell.character == 0 ? ' ' : static_cast<char>(cell.character);
  // For a row of blanks npos + 1 wraps to 0, and the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace morvel
