#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/ScreenStyle.h"

namespace morvel {

// The 80x25 text screen: cells of code page 437 bytes with their colours, a
// cursor and the current colours. Rows and columns count from 1.
class Console {
 public:
  static constexpr int kColumns = kScreenColumns;
  static constexpr int kRows = kScreenRows;
  static constexpr int kWritingRows = 24;

  explicit Console(ConsoleObserver* observer = nullptr) : observer_(observer) {}

  void clearScreen();
  void setColours(ColourPair colours) { colours_ = colours; }
  void moveCursor(int row, int column);
  // A text that does not fit the rest of the row, written away from column 1,
  // starts on the next row; a longer one runs on over the following rows.
  void writeText(std::string_view text);
  // writeText, then a line end; an empty text paints nothing.
  void writeLine(std::string_view text);
  void writeBlanks(int count);
  void beep();
  // Tells the observer a line that the screen also shows (see announced).
  void announce(std::string_view line);

  const Cell& cell(int row, int column) const { return cells_[cellIndex(row)][cellIndex(column)]; }
  // The characters of a row, trailing blanks removed.
  std::string rowText(int row) const;
  int cursorRow() const { return row_; }
  // 81 right after a character was written in column 80: the next one wraps.
  int cursorColumn() const { return column_; }
  ColourPair colours() const { return colours_; }
  int bells() const { return bells_; }
  // The run is over: the observer leaves its device showing this screen.
  void finish();

 private:
  void put(unsigned char character);
  void lineEnd();
  void settle();

  ConsoleObserver* observer_;
  ScreenCells cells_{};
  int row_ = 1;
  int column_ = 1;
  ColourPair colours_ = ScreenStyle::Normal;
  int bells_ = 0;
};

}  // namespace morvel
