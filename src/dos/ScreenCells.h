#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvel {

// A foreground (0-15) and background (0-7) colour of the text palette.
struct ColourPair {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  friend bool operator==(ColourPair, ColourPair) = default;
};

// One screen cell: a code page 437 byte in its colours.
struct Cell {
  unsigned char character = ' ';
  ColourPair colours{};
};

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
using ScreenRow = std::array<Cell, kScreenColumns>;
using ScreenCells = std::array<ScreenRow, kScreenRows>;
// Where a row or a column, counted from 1, stands in a ScreenCells or a ScreenRow.
constexpr std::size_t cellIndex(int fromOne) {
  return static_cast<std::size_t>(fromOne - 1);
}

// The characters of a row, trailing blanks removed; 0x00 reads as a blank.
std::string rowTextOf(const ScreenRow& row);

// Told of every change to the screen model, to show it on a real device.
class ConsoleObserver {
 public:
  virtual ~ConsoleObserver() = default;
  virtual void cleared(ColourPair colours) = 0;
  virtual void painted(int row, int column, const Cell& cell) = 0;
  virtual void scrolled() = 0;  // rows 1 to 24 up by one, a black row below
  virtual void bell() = 0;
  virtual void settled(int row, int column) = 0;  // an operation is complete
  // A line for a device that shows the screen only at the end, so that a
  // wait shows while it lasts; one drawn live has it on the screen already.
  virtual void announced(std::string_view) {}
  // The run is over: leave the device showing `screen`, the cursor where it stands.
  virtual void finished(const ScreenCells& screen, int row, int column) = 0;
};

}  // namespace morvel
