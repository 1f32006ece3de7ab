#include "console/Console.h"

#include <gtest/gtest.h>

#include <string>

namespace morvel {
namespace {

constexpr ColourPair kNormal = ScreenStyle::Normal;
constexpr ColourPair kAlert = ScreenStyle::Alert;

bool rowColoured(const Console& console, int row, int first, int last, ColourPair colours) {
  for (int column = first; column <= last; ++column) {
    if (!(console.cell(row, column).colours == colours)) return false;
  }
  return true;
}

struct Fitting {
  int column;  // where the cursor stands before writeText
  std::size_t length;
  int row;  // where the text's first byte lands
  int firstColumn;
  int cursorRow;  // and where the cursor is left
  int cursorColumn;
};

class ConsoleFitting : public ::testing::TestWithParam<Fitting> {};

TEST_P(ConsoleFitting, StartsOnTheNextRowOnlyWhenTheRestOfTheRowIsTooShort) {
  const Fitting& c = GetParam();
  Console console;
  console.clearScreen();
  console.moveCursor(1, c.column);
  const std::string text(c.length, 'x');
  console.writeText(text);
  EXPECT_EQ(console.cell(c.row, c.firstColumn).character, 'x');
  // The cell left of the text must still be blank, which shows that no byte landed too early.
  // Column 1 has no such neighbour, and asking for column 0 would index outside the row.
  if (c.firstColumn > 1) {
    EXPECT_EQ(console.cell(c.row, c.firstColumn - 1).character, ' ');
  }
  if (c.row == 2) {
    EXPECT_EQ(console.rowText(1), "") << "the text was split";
  }
  EXPECT_EQ(console.cursorRow(), c.cursorRow);
  EXPECT_EQ(console.cursorColumn(), c.cursorColumn);
}

// The last entry takes both paths: from column 5 only 76 columns are left, so the 100 bytes start
// on row 2, fill its 80 columns, and the other 20 go to row 3, leaving the cursor at column 21.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleFitting,
    ::testing::Values(Fitting{1, 80, 1, 1, 1, 81},    // fills the row from column 1
                      Fitting{2, 79, 1, 2, 1, 81},    // exactly the columns left
                      Fitting{2, 80, 2, 1, 2, 81},    // one too many: next row
                      Fitting{28, 53, 1, 28, 1, 81},  // a 53-character path after the alert
                      Fitting{28, 54, 2, 1, 2, 55}, Fitting{80, 1, 1, 80, 1, 81},
                      Fitting{80, 2, 2, 1, 2, 3},
                      Fitting{5, 100, 2, 1, 3, 21}));  // moved, then runs on

TEST(Console, WriteAfterTheLastColumnGoesOnOnTheNextRow) {
  Console console;
  console.writeText(std::string(80, 'a'));
  // The cursor stands at column 81, so no columns are left and even a single byte moves down.
  console.writeText("b");
  EXPECT_EQ(console.rowText(2), "b");
  EXPECT_EQ(console.cursorColumn(), 2);
}

TEST(Console, TextLongerThanARowFromColumnOneRunsOn) {
  Console console;
  console.clearScreen();
  std::string text;
  // The digits repeat every ten columns, so a byte lost or doubled at the wrap would shift row 2
  // and show up: it has to begin with '0' again, from byte 80.
  for (int i = 0; i < 100; ++i) text += static_cast<char>('0' + i % 10);
  console.writeText(text);
  EXPECT_EQ(console.rowText(1), text.substr(0, 80));
  EXPECT_EQ(console.rowText(2), text.substr(80));
  EXPECT_EQ(console.cursorRow(), 2);
  EXPECT_EQ(console.cursorColumn(), 21);
}

TEST(Console, EmptyTextWritesNothingAndMovesNothing) {
  Console console;
  console.moveCursor(7, 30);
  // Set before the empty write, so a stray paint would show up as Alert on row 7. The Normal
  // expected below comes from the cells' initial state, as nothing clears the screen here.
  console.setColours(kAlert);
  console.writeText("");
  EXPECT_EQ(console.cursorRow(), 7);
  EXPECT_EQ(console.cursorColumn(), 30);
  EXPECT_TRUE(rowColoured(console, 7, 1, 80, kNormal));
}

TEST(Console, EmptyLinePaintsNoCellInAnyColours) {
  for (ColourPair colours : {ScreenStyle::Alert, ScreenStyle::Title, ScreenStyle::Notice}) {
    Console console;
    console.clearScreen();
    console.moveCursor(1, 10);
    console.setColours(colours);
    // An empty text still ends the row: the two calls take the cursor from row 1 to row 3, while
    // both rows keep the colours they were cleared in.
    console.writeLine("");
    console.writeLine("");
    EXPECT_TRUE(rowColoured(console, 1, 1, 80, kNormal));
    EXPECT_TRUE(rowColoured(console, 2, 1, 80, kNormal));
    EXPECT_EQ(console.cursorRow(), 3);
    EXPECT_EQ(console.cursorColumn(), 1);
  }
}

TEST(Console, LineWritesInTheCurrentColoursAndEndsTheRow) {
  Console console;
  console.clearScreen();
  console.moveCursor(4, 3);
  console.setColours(kAlert);
  console.writeLine("abc");
  EXPECT_EQ(console.rowText(4), "  abc");
  EXPECT_TRUE(rowColoured(console, 4, 3, 5, kAlert));
  EXPECT_TRUE(rowColoured(console, 4, 6, 80, kNormal));
  EXPECT_TRUE(rowColoured(console, 4, 1, 2, kNormal));
  EXPECT_EQ(console.cursorRow(), 5);
  EXPECT_EQ(console.cursorColumn(), 1);
}

TEST(Console, LineEndOnRow24ScrollsRowsOneTo24AndLeavesRow25) {
  Console console;
  console.clearScreen();
  console.moveCursor(25, 1);
  console.setColours(kAlert);
  console.writeText("row 25");
  console.setColours(kNormal);
  console.moveCursor(1, 1);
  // The first 23 lines only move the cursor down. The line end after "row 24" finds it on the last
  // writing row and scrolls once, so "row 1" is gone and row 24 is empty.
  for (int row = 1; row <= 24; ++row) console.writeLine("row " + std::to_string(row));
  EXPECT_EQ(console.rowText(1), "row 2");
  EXPECT_EQ(console.rowText(23), "row 24");
  EXPECT_EQ(console.rowText(24), "");
  EXPECT_EQ(console.rowText(25), "row 25");
  EXPECT_TRUE(rowColoured(console, 25, 1, 6, kAlert));
  EXPECT_EQ(console.cursorRow(), 24);
  EXPECT_EQ(console.cursorColumn(), 1);

  console.writeLine("");
  EXPECT_EQ(console.rowText(1), "row 3");
  EXPECT_EQ(console.rowText(22), "row 24");
  EXPECT_EQ(console.rowText(25), "row 25");
}

TEST(Console, RunningOnPastRow24ScrollsToo) {
  Console console;
  console.clearScreen();
  console.moveCursor(1, 1);
  console.writeText("top");
  console.moveCursor(24, 1);
  // Starting at column 1 keeps writeText from moving the text down first. Byte 81 finds the cursor
  // past column 80 and scrolls before it is written, which pushes "top" off the screen.
  console.writeText(std::string(80, 'a') + "b");
  EXPECT_EQ(console.rowText(23), std::string(80, 'a'));
  EXPECT_EQ(console.rowText(24), "b");
  EXPECT_EQ(console.rowText(1), "");
  EXPECT_EQ(console.rowText(25), "");
}

TEST(Console, BlanksAreWrittenWithoutFittingAndInTheCurrentColours) {
  Console console;
  console.clearScreen();
  console.moveCursor(1, 75);
  console.setColours(kAlert);
  console.writeBlanks(10);  // would not fit the rest of the row
  // Columns 75 to 80 take six blanks and the other four wrap to row 2; writeText would have moved
  // a ten-byte text down whole.
  EXPECT_TRUE(rowColoured(console, 1, 75, 80, kAlert));
  EXPECT_TRUE(rowColoured(console, 1, 1, 74, kNormal));
  EXPECT_TRUE(rowColoured(console, 2, 1, 4, kAlert));
  EXPECT_TRUE(rowColoured(console, 2, 5, 80, kNormal));
  EXPECT_EQ(console.cursorRow(), 2);
  EXPECT_EQ(console.cursorColumn(), 5);

  console.writeBlanks(0);
  EXPECT_EQ(console.cursorColumn(), 5);
}

TEST(Console, BlanksOverwriteText) {
  Console console;
  console.writeText("abcdef");
  console.moveCursor(1, 2);
  console.writeBlanks(3);
  EXPECT_EQ(console.rowText(1), "a   ef");
  EXPECT_EQ(console.cursorColumn(), 5);
}

TEST(Console, BeepCountsAndChangesNothing) {
  Console console;
  console.clearScreen();
  console.writeText("abc");
  console.setColours(kAlert);
  const Console before = console;
  console.beep();
  console.beep();
  EXPECT_EQ(console.bells(), 2);
  EXPECT_EQ(console.cursorRow(), before.cursorRow());
  EXPECT_EQ(console.cursorColumn(), before.cursorColumn());
  EXPECT_EQ(console.colours(), before.colours());
  for (int row = 1; row <= Console::kRows; ++row) {
    for (int column = 1; column <= Console::kColumns; ++column) {
      EXPECT_EQ(console.cell(row, column).character, before.cell(row, column).character);
      EXPECT_EQ(console.cell(row, column).colours, before.cell(row, column).colours);
    }
  }
}

TEST(Console, ClearScreenBlanksAllRowsInTheCurrentColoursAndHomesTheCursor) {
  Console console;
  // Row 25 gets a character because line ends never scroll it; clearScreen has to reach it as
  // well.
  console.moveCursor(25, 1);
  console.writeText("x");
  console.moveCursor(10, 10);
  console.writeText("y");
  console.setColours(kAlert);
  console.clearScreen();
  for (int row = 1; row <= Console::kRows; ++row) {
    EXPECT_EQ(console.rowText(row), "") << row;
    EXPECT_TRUE(rowColoured(console, row, 1, 80, kAlert)) << row;
  }
  EXPECT_EQ(console.cursorRow(), 1);
  EXPECT_EQ(console.cursorColumn(), 1);
}

TEST(Console, EveryByteIsKeptAsWritten) {
  Console console;
  console.writeText(std::string("\x01\xE1\x1B\x7F\xFF", 5));
  EXPECT_EQ(console.cell(1, 1).character, 0x01);
  // Holds even where char is signed: writeText takes the bytes as unsigned char, so 0xE1 is stored
  // as 225 and not as a negative value.
  EXPECT_EQ(console.cell(1, 2).character, 0xE1);
  EXPECT_EQ(console.cell(1, 3).character, 0x1B);
  EXPECT_EQ(console.cell(1, 4).character, 0x7F);
  EXPECT_EQ(console.cell(1, 5).character, 0xFF);
  EXPECT_EQ(console.cursorColumn(), 6);
}

}  // namespace
}  // namespace morvel
