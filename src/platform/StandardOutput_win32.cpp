#include "platform/StandardOutput.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string>

#include "dos/Cp437.h"

namespace morvel {
namespace {

// A console: the model's cells put into the console's window as they
// change, in the text palette's colours (a console attribute is the DOS one)
// and code page 437 glyphs, and the cursor where the model has it.
class ConsoleCells : public ConsoleObserver {
 public:
  explicit ConsoleCells(HANDLE out) : out_(out) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(out, &info)) origin_ = {info.srWindow.Left, info.srWindow.Top};
    cleared(ColourPair{});
  }

  void cleared(ColourPair colours) override {
    for (auto& row : cells_) row.fill(charInfo(Cell{' ', colours}));
    dirty_ = true;
  }
  void painted(int row, int column, const Cell& cell) override {
    cells_[cellIndex(row)][cellIndex(column)] = charInfo(cell);
    dirty_ = true;
  }
  void scrolled() override {
    std::move(cells_.begin() + 1, cells_.begin() + kScreenRows - 1, cells_.begin());
    cells_[kScreenRows - 2].fill(charInfo(Cell{' ', ColourPair{}}));
    dirty_ = true;
  }
  void bell() override {
    show();
    DWORD written = 0;
    WriteConsoleW(out_, L"\a", 1, &written, nullptr);
  }
  void settled(int row, int column) override {
    show();
    placeCursor(row, column);
  }
  void finished(const ScreenCells& screen, int row, int column) override {
    for (std::size_t r = 0; r < screen.size(); ++r) {
      for (std::size_t c = 0; c < screen[r].size(); ++c) cells_[r][c] = charInfo(screen[r][c]);
    }
    dirty_ = true;
    settled(row, column);
  }

 private:
  static CHAR_INFO charInfo(const Cell& cell) {
    CHAR_INFO shown{};
    shown.Char.UnicodeChar = cp437GlyphCode(cell.character);
    shown.Attributes =
        static_cast<WORD>((cell.colours.foreground & 15) | (cell.colours.background & 7) << 4);
    return shown;
  }

  void show() {
    if (!dirty_) return;
    SMALL_RECT area{origin_.X, origin_.Y, static_cast<SHORT>(origin_.X + kScreenColumns - 1),
                    static_cast<SHORT>(origin_.Y + kScreenRows - 1)};
    WriteConsoleOutputW(out_, cells_[0].data(), COORD{kScreenColumns, kScreenRows}, COORD{0, 0},
                        &area);
    dirty_ = false;
  }

  void placeCursor(int row, int column) {
    const int shown = std::min(column, kScreenColumns);
    SetConsoleCursorPosition(out_, COORD{static_cast<SHORT>(origin_.X + shown - 1),
                                         static_cast<SHORT>(origin_.Y + row - 1)});
  }

  HANDLE out_;
  COORD origin_{0, 0};
  std::array<std::array<CHAR_INFO, kScreenColumns>, kScreenRows> cells_{};
  bool dirty_ = false;
};

}  // namespace

// A pipe or a file: the bytes as they are, no CR put before an LF.
std::size_t writeToStream(NativeFile out, std::string_view bytes) {
  DWORD n = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
  return WriteFile(out, bytes.data(), wanted, &n, nullptr) ? n : 0;
}

ByteSink& standardOutput() {
  // Holds no state but the handle: one sink serves the process.
  static StreamOutput file(GetStdHandle(STD_OUTPUT_HANDLE));
  return file;
}

// The escape sequences are not ours to rely on: a console is drawn cell by cell.
bool standardOutputIsTerminal() {
  return false;
}

// A console takes a carriage return as a terminal does.
ByteSink* standardErrorTerminal() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (error == INVALID_HANDLE_VALUE || error == nullptr || !GetConsoleMode(error, &mode)) {
    return nullptr;
  }
  static StreamOutput console(error);
  return &console;
}

std::unique_ptr<ConsoleObserver> systemConsole() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == INVALID_HANDLE_VALUE || out == nullptr || !GetConsoleMode(out, &mode)) return nullptr;
  return std::make_unique<ConsoleCells>(out);
}

}  // namespace morvel
