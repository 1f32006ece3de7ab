#include "console/Terminal.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "dos/Cp437.h"
#include "platform/StandardOutput.h"

namespace morvel {
namespace {

constexpr char kBell = '\x07';

// The text palette's order differs from ECMA-48's in blue/red and cyan/yellow.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string sgr(ColourPair colours) {
  const int fg = colours.foreground & 15;
  const int foreground = (fg < 8 ? 30 : 90) + kAnsiColour[fg & 7];
  const int background = 40 + kAnsiColour[colours.background & 7];
  return "\x1b[0;" + std::to_string(foreground) + ";" + std::to_string(background) + "m";
}

std::string cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

class LiveTerminal : public ConsoleObserver {
 public:
  explicit LiveTerminal(ByteSink& out) : out_(out) {}

  void cleared(ColourPair colours) override {
    pending_ += setColours(colours) + "\x1b[2J" + cursorTo(1, 1);
    row_ = 1;
    column_ = 1;
  }

  void painted(int row, int column, const Cell& cell) override {
    if (row != row_ || column != column_) pending_ += cursorTo(row, column);
    pending_ += setColours(cell.colours);
    pending_ += cp437Glyph(cell.character);
    row_ = row;
    // The terminal's own wrap at the last column is not ours; always reposition.
    column_ = column < kScreenColumns ? column + 1 : 0;
  }

  void scrolled() override {
    // Row 25 stays: scroll only inside a region of rows 1 to 24.
    pending_ += setColours(ColourPair{}) + "\x1b[1;24r" + cursorTo(24, 1) + "\n\x1b[r";
    row_ = 0;
  }

  void bell() override {
    pending_ += kBell;
    flush();
  }

  // The cursor is shown where the model has it, as a program that runs next
  // (the listing's interpreter) would find it.
  void settled(int row, int column) override {
    const int shown = std::min(column, kScreenColumns);
    if (row != row_ || shown != column_) {
      pending_ += cursorTo(row, shown);
      row_ = row;
      column_ = shown;
    }
    flush();
  }

  void finished(const ScreenCells&, int row, int column) override {
    pending_ += cursorTo(row, std::min(column, kScreenColumns)) + "\x1b[0m";
    current_.reset();
    flush();
  }

 private:
  std::string setColours(ColourPair colours) {
    if (current_ && *current_ == colours) return {};
    current_ = colours;
    return sgr(colours);
  }

  void flush() {
    out_.write(pending_);
    pending_.clear();
  }

  ByteSink& out_;
  std::string pending_;
  std::optional<ColourPair> current_;
  int row_ = 0;  // where the terminal's cursor is, 0 when unknown
  int column_ = 0;
};

// Not a terminal: no escape sequences, the bells as they sound, and the
// screen as plain text when the run is over.
class PlainOutput : public ConsoleObserver {
 public:
  explicit PlainOutput(ByteSink& out) : out_(out) {}

  void cleared(ColourPair) override {}
  void painted(int, int, const Cell&) override {}
  void scrolled() override {}
  void bell() override { out_.write(std::string_view(&kBell, 1)); }
  void settled(int, int) override {}
  void announced(std::string_view line) override { out_.write(cp437ToUtf8(line) + "\n"); }

  void finished(const ScreenCells& screen, int, int) override {
    std::string rows[kScreenRows];
    std::size_t last = 0;
    for (std::size_t r = 0; r < screen.size(); ++r) {
      rows[r] = rowTextOf(screen[r]);
      if (!rows[r].empty()) last = r + 1;
    }
    std::string text;
    for (std::size_t r = 0; r < last; ++r) text += cp437ToUtf8(rows[r]) + "\n";
    out_.write(text);
  }

 private:
  ByteSink& out_;
};

// The status line alone, kept on one line of a terminal: for a program that
// runs the run quietly and only wants to show that it is at work.
class StatusEcho : public ConsoleObserver {
 public:
  explicit StatusEcho(ByteSink& out) : out_(out) {}

  void cleared(ColourPair) override { row_.fill(Cell{' ', ColourPair{}}); }
  void painted(int row, int column, const Cell& cell) override {
    if (row == kStatusRow) row_[static_cast<std::size_t>(column - 1)] = cell;
  }
  void scrolled() override {}
  void bell() override {}
  void settled(int, int) override {
    const std::string text = rowTextOf(row_);
    if (text == shown_) return;
    // Back to the line's start, the new text over the old, its rest blanked.
    std::string line(1, '\r');
    line += cp437ToUtf8(text);
    if (text.size() < shown_.size()) line += std::string(shown_.size() - text.size(), ' ');
    out_.write(line);
    shown_ = text;
  }
  void finished(const ScreenCells&, int, int) override {
    if (shown_.empty()) return;
    std::string blank(shown_.size() + 2, ' ');
    blank.front() = blank.back() = '\r';
    out_.write(blank);
    shown_.clear();
  }

 private:
  static constexpr int kStatusRow = 3;
  ByteSink& out_;
  ScreenRow row_{};
  std::string shown_;
};

}  // namespace

std::unique_ptr<ConsoleObserver> makeLiveTerminal(ByteSink& out) {
  return std::make_unique<LiveTerminal>(out);
}

std::unique_ptr<ConsoleObserver> makePlainOutput(ByteSink& out) {
  return std::make_unique<PlainOutput>(out);
}

std::unique_ptr<ConsoleObserver> makeStandardOutputTerminal() {
  if (auto window = systemConsole()) return window;
  ByteSink& out = standardOutput();
  return standardOutputIsTerminal() ? makeLiveTerminal(out) : makePlainOutput(out);
}

std::unique_ptr<ConsoleObserver> makeStatusEcho(ByteSink& out) {
  return std::make_unique<StatusEcho>(out);
}

}  // namespace morvel
