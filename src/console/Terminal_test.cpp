/*
 * Feeds calls straight to the two observers and compares the bytes they write, with no Console
 * involved. StringSink gathers the output. Each entry of kDrawings gets a fresh live terminal,
 * whose cursor position and colours start out unknown, so a first paint has to send both. The
 * plain output and rowTextOf have a test of their own.
 */
#include "console/Terminal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace morvel {
namespace {

class StringSink : public ByteSink {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

constexpr ColourPair kNormal{7, 0};
constexpr ColourPair kAlert{14, 4};
// Must stay above kDrawings: these globals are initialised in order of definition, and the table
// joins this string into its expected bytes.
const std::string kNormalColours = "\x1b[0;37;40m";

// Calls as the screen model makes them, and the bytes a terminal gets.
struct Drawing {
  const char* what;
  std::function<void(ConsoleObserver&)> operations;
  std::string bytes;
};

const Drawing kDrawings[] = {
    {"a clear in the current colours, the cursor home",
     [](ConsoleObserver& t) {
       t.cleared(kNormal);
       t.settled(1, 1);
     },
     kNormalColours + "\x1b[2J\x1b[1;1H"},
    {"code page 437 glyphs, control bytes and 0xE1 included",
     [](ConsoleObserver& t) {
       t.painted(1, 1, Cell{0x01, kNormal});
       t.painted(1, 2, Cell{0xE1, kNormal});
       t.painted(1, 3, Cell{0x00, kNormal});
       t.painted(1, 4, Cell{0x1F, kNormal});
       t.painted(1, 5, Cell{0x0D, kNormal});
       t.settled(1, 6);
     },
     "\x1b[1;1H" + kNormalColours + "☺ß ▼♪"},
    {"colours change only where a cell's differ",
     [](ConsoleObserver& t) {
       t.painted(2, 3, Cell{'x', kAlert});
       t.painted(2, 4, Cell{'y', kAlert});
       t.painted(2, 5, Cell{'z', kNormal});
       t.settled(2, 6);
     },
     "\x1b[2;3H\x1b[0;93;41mxy" + kNormalColours + "z"},
    {"column 80, then the wrap to the next row: never the terminal's own",
     [](ConsoleObserver& t) {
       t.painted(1, 80, Cell{'a', kNormal});
       // After column 80 the terminal's position counts as unknown, so settled sends row 1, column
       // 80 (81 cut to 80), and the paint on row 2 is placed explicitly too.
       t.settled(1, 81);
       t.painted(2, 1, Cell{'b', kNormal});
       t.settled(2, 2);
     },
     "\x1b[1;80H" + kNormalColours + "a\x1b[1;80H\x1b[2;1Hb"},
    {"a scroll moves rows 1 to 24 only, then the cursor is placed again",
     [](ConsoleObserver& t) {
       t.scrolled();
       t.settled(24, 1);
     },
     kNormalColours + "\x1b[1;24r\x1b[24;1H\n\x1b[r\x1b[24;1H"},
    {"the bell as the byte 0x07", [](ConsoleObserver& t) { t.bell(); }, "\x07"},
    {"the end leaves the cursor where the model has it",
     [](ConsoleObserver& t) { t.finished(ScreenCells{}, 14, 81); }, "\x1b[14;80H\x1b[0m"},
};

class LiveTerminalDrawing : public ::testing::TestWithParam<Drawing> {};

TEST_P(LiveTerminalDrawing, Bytes) {
  const Drawing& c = GetParam();
  StringSink sink;
  auto terminal = makeLiveTerminal(sink);
  c.operations(*terminal);
  EXPECT_EQ(sink.text, c.bytes) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, LiveTerminalDrawing, ::testing::ValuesIn(kDrawings));

TEST(PlainOutput, OnlyBellsWhileRunningThenTheRowsAsText) {
  StringSink sink;
  auto plain = makePlainOutput(sink);
  ScreenCells screen{};
  screen[0][0] = Cell{0xE1, kAlert};
  screen[0][1] = Cell{0x00, kNormal};
  screen[0][2] = Cell{'x', kNormal};
  // Sits in the last column of row 3, so row 2 has to come out as an empty line and the 79 blanks
  // before the glyph have to stay.
  screen[2][79] = Cell{0x01, kNormal};
  plain->cleared(kNormal);
  plain->painted(1, 1, screen[0][0]);
  plain->scrolled();
  plain->settled(1, 2);
  plain->bell();
  EXPECT_EQ(sink.text, "\x07");
  plain->finished(screen, 4, 1);
  // Trailing blanks go, rows after the last written one are left out.
  EXPECT_EQ(sink.text, "\x07ß x\n\n" + std::string(79, ' ') + "☺\n");
}

TEST(RowText, TrailingBlanksGoAndNulReadsAsABlank) {
  ScreenRow row{};
  EXPECT_EQ(rowTextOf(row), "");
  row[0] = Cell{0x00, kNormal};
  row[1] = Cell{'a', kNormal};
  // Cells 2 and 3, a default cell and a NUL, both count as trailing, while the NUL in front of the
  // 'a' is kept as a blank.
  row[3] = Cell{0x00, kNormal};
  EXPECT_EQ(rowTextOf(row), " a");
}

}  // namespace
}  // namespace morvel
