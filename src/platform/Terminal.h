#pragma once

#include <array>
#include <cstdint>
#include <memory>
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
  // The run is over: leave the device showing `screen`, the cursor where it stands.
  virtual void finished(const ScreenCells& screen, int row, int column) = 0;
};

// Where a renderer's bytes go: standard output, or a string in a test.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

// Draws every operation at once with ECMA-48 sequences, code page 437 glyphs
// in UTF-8, and leaves the cursor where the model has it.
std::unique_ptr<ConsoleObserver> makeLiveTerminal(ByteSink& out);
// No escape sequences: the bells as they sound, and the screen as plain text
// when the run is over.
std::unique_ptr<ConsoleObserver> makePlainOutput(ByteSink& out);
// The live terminal when standard output is one (on Windows: the console
// drawn cell by cell), the plain output otherwise.
std::unique_ptr<ConsoleObserver> makeStandardOutputTerminal();

}  // namespace morvel
