#include "console/Console.h"

#include <algorithm>

namespace morvel {

void Console::clearScreen() {
  for (auto& row : cells_) row.fill(Cell{' ', colours_});
  row_ = 1;
  column_ = 1;
  if (observer_) observer_->cleared(colours_);
  settle();
}

void Console::moveCursor(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
  settle();
}

void Console::lineEnd() {
  column_ = 1;
  if (row_ < kWritingRows) {
    ++row_;
    return;
  }
  // Only the first 24 rows shift; row 25 and the cursor's row stay as they are.
  std::move(cells_.begin() + 1, cells_.begin() + kWritingRows, cells_.begin());
  cells_[kWritingRows - 1].fill(Cell{});
  if (observer_) observer_->scrolled();
}

void Console::put(unsigned char character) {
  if (column_ > kColumns) lineEnd();
  Cell& target = cells_[cellIndex(row_)][cellIndex(column_)];
  target = Cell{character, colours_};
  if (observer_) observer_->painted(row_, column_, target);
  ++column_;
}

void Console::writeText(std::string_view text) {
  if (text.empty()) return;
  if (column_ != 1 && static_cast<int>(text.size()) > kColumns + 1 - column_) lineEnd();
  for (const char character : text) put(static_cast<unsigned char>(character));
  settle();
}

void Console::writeLine(std::string_view text) {
  writeText(text);
  lineEnd();
  settle();
}

void Console::writeBlanks(int count) {
  for (int i = 0; i < count; ++i) put(' ');
  settle();
}

void Console::announce(std::string_view line) {
  if (observer_) observer_->announced(line);
}

void Console::beep() {
  ++bells_;
  if (observer_) observer_->bell();
}

void Console::finish() {
  if (observer_) observer_->finished(cells_, row_, column_);
}

void Console::settle() {
  if (observer_) observer_->settled(row_, column_);
}

std::string Console::rowText(int row) const {
  return rowTextOf(cells_[cellIndex(row)]);
}

}  // namespace morvel
