/*
 * Tests the reader's line splitting with one table of byte strings and the lines they must give.
 * Four parameterized tests run every row with different refill sizes and through readTextLine or
 * lineHolds, so all paths must agree on where lines end. The single tests after them cover what
 * the table cannot: searches and line ends across the edge of the reader's buffer, very long
 * lines, and behaviour at the end of the text.
 */
#include "text/TextReader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "text/Text.h"

namespace morvel {
namespace {

using namespace std::string_literals;

// Reads until atTextEnd, so a stray extra line at the end would show up as an additional element.
std::vector<std::string> linesOf(ByteSource& source, LineEnds lineEnds = LineEnds::Dos) {
  TextReader reader(source, lineEnds);
  std::vector<std::string> lines;
  while (!reader.atTextEnd()) lines.push_back(reader.readTextLine());
  return lines;
}

// One row: what it shows, the input, and the lines expected from it. Rows that name no line-end
// rule use Dos.
struct LineCase {
  const char* rule;
  std::string bytes;
  std::vector<std::string> lines;
  LineEnds lineEnds = LineEnds::Dos;
};

constexpr LineEnds kLf = LineEnds::DosOrLineFeed;

// The s suffix keeps NULs inside a literal, which would otherwise end at the first one. Literals
// are split after \x1A where a letter such as b follows, because a hex escape takes in every hex
// digit after it.
const LineCase kLineCases[] = {
    {"bytes as they stand", "\x80\xE1\xFF\x01\t\x7F", {"\x80\xE1\xFF\x01\t\x7F"}},
    {"NUL dropped", "a\0b\0\r\0"s, {"ab", ""}},
    {"only NULs", "\0\0\0"s, {""}},
    {"CR ends the line", "a\rb\r", {"a", "b"}},
    {"CR LF is one line end", "a\r\nb\r\n", {"a", "b"}},
    {"only one LF goes with the CR", "a\r\n\nb", {"a", "\nb"}},
    {"empty lines", "\r\r\n\r", {"", "", ""}},
    {"CR CR LF", "a\r\r\n", {"a", ""}},
    {"NUL after CR stays for the next line", "a\r\0\nb"s, {"a", "\nb"}},
    {"LF alone is a byte of the line", "a\nb\nc\n", {"a\nb\nc\n"}},
    {"LF CR never ends a line", "a\n\rb\rc", {"a\n\rb", "c"}},
    {"run of LFs then CR", "a\n\n\rb\r", {"a\n\n\rb"}},
    {"LF CR at a line start", "\n\rx\r", {"\n\rx"}},
    {"LF right after a line end starts the next line", "a\r\n\n\rb\r", {"a", "\n\rb"}},
    {"a NUL between LF and CR: the CR no longer follows the LF", "A\n\0\rB\r"s, {"A\n", "B"}},
    {"0x1A ends the text",
     "a\x1A"
     "b\rc\r",
     {"a"}},
    {"0x1A right after a line end",
     "a\r\n\x1A"
     "b\r",
     {"a"}},
    {"0x1A ends a line after LF", "a\n\x1A\r", {"a\n"}},
    {"end of file ends the line", "abc", {"abc"}},
    {"CR at the end gives no extra line", "abc\r", {"abc"}},
    {"first byte 0x1A",
     "\x1A"
     "abc\r",
     {}},
    {"empty", "", {}},
    // A text of this machine: LF ends a line as well.
    {"LF ends a line", "a\nb\nc\n", {"a", "b", "c"}, kLf},
    {"CR LF stays one line end", "a\r\nb\r\n", {"a", "b"}, kLf},
    {"CR alone still ends a line", "a\rb\nc", {"a", "b", "c"}, kLf},
    {"LF CR: a line end, then an empty line", "a\n\rb\n", {"a", "", "b"}, kLf},
    {"LF LF: an empty line between", "a\n\nb", {"a", "", "b"}, kLf},
    {"CR LF LF", "a\r\n\nb", {"a", "", "b"}, kLf},
    {"NUL dropped", "a\0b\n\0\nc"s, {"ab", "", "c"}, kLf},
    {"a NUL between CR and LF parts them", "a\r\0\nb"s, {"a", "", "b"}, kLf},
    {"0x1A ends the text",
     "a\n\x1A"
     "b\n",
     {"a"},
     kLf},
    {"LF at the end gives no extra line", "abc\n", {"abc"}, kLf},
    {"only an LF", "\n", {""}, kLf},
};

// GoogleTest finds this by argument type and prints the rule's name for a row instead of its raw
// bytes.
void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.rule;
}

class TextReaderLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(TextReaderLines, FromMemory) {
  MemorySource source(GetParam().bytes);
  EXPECT_EQ(linesOf(source, GetParam().lineEnds), GetParam().lines) << GetParam().rule;
}

TEST_P(TextReaderLines, OneByteAtATime) {
  // With one byte per refill, every look at a following byte needs a new fill, so state such as
  // "the last byte was an LF" must survive it.
  MemorySource source(GetParam().bytes, 1);
  EXPECT_EQ(linesOf(source, GetParam().lineEnds), GetParam().lines) << GetParam().rule;
}

// A line read into a string that held a longer one holds the new line alone.
TEST_P(TextReaderLines, IntoOneKeptString) {
  // Three bytes at a time puts the refills at other places than the two tests above.
  MemorySource source(GetParam().bytes, 3);
  TextReader reader(source, GetParam().lineEnds);
  std::string line = "a longer line left from before";
  std::vector<std::string> lines;
  while (!reader.atTextEnd()) {
    reader.readTextLine(line);
    lines.push_back(line);
  }
  EXPECT_EQ(lines, GetParam().lines) << GetParam().rule;
}

// The search that keeps a few bytes gives what a search of the whole line
// gives, and leaves the reader where readTextLine would.
TEST_P(TextReaderLines, LineHoldsAgreesWithTheWholeLine) {
  // lineHolds folds only the line, so the searched texts must be upper case already. Those with LF
  // and CR match only where these bytes belong to the line, and \x80\xE1 shows that bytes beyond
  // a-z are compared unchanged.
  for (std::string_view upper : {"A", "AB", "B\n", "\n\rB", "\x80\xE1", "NONE"}) {
    for (std::size_t chunk : {std::size_t{1}, SIZE_MAX}) {
      MemorySource source(GetParam().bytes, chunk);
      TextReader reader(source, GetParam().lineEnds);
      for (const std::string& line : GetParam().lines) {
        // An assertion rather than an expectation: lineHolds would throw here if the reader had
        // run out of lines too early.
        ASSERT_FALSE(reader.atTextEnd());
        EXPECT_EQ(reader.lineHolds(upper), contains(upperCased(line), upper))
            << GetParam().rule << " / " << upper;
      }
      // Shows that the last search consumed its whole line, even when the match came early.
      EXPECT_TRUE(reader.atTextEnd()) << GetParam().rule;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, TextReaderLines, ::testing::ValuesIn(kLineCases));

// Covers matches that a plain scan could miss: after a false start, as in MAKEMAKENL, with a NUL
// in the middle, or across two fills. With 65,533 leading bytes, "mak" ends the first 65,536-byte
// fill and "enl" begins the second. A CR or 0x1A inside the word must prevent a match, and so must
// a word that stands on the next line.
TEST(TextReader, LineHoldsFoldsCaseSkipsNulsAndSpansTheBuffer) {
  const struct {
    std::string bytes;
    bool holds;
  } cases[] = {
      {"makenl", true},
      {"xMaKeNlx\r", true},
      {"MAK\0ENL"s, true},
      {"MAKEN\rL", false},
      {"MAKEN\x1AL", false},
      {"MAKE NL", false},
      {"MMAKENL", true},
      {"MAKEMAKENL", true},
      {std::string(65'533, 'x') + "makenl", true},
      {std::string(65'536, 'x') + "makenl\r", true},
      {std::string(200'000, 'x') + "\rMAKENL", false},
  };
  for (const auto& c : cases) {
    // Small chunks move the refills into the word itself for the short rows too.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{4}, SIZE_MAX}) {
      MemorySource source(c.bytes, chunk);
      TextReader reader(source);
      EXPECT_EQ(reader.lineHolds("MAKENL"), c.holds) << c.bytes.substr(0, 20) << " " << chunk;
    }
  }
  // The source still has a byte, but 0x1A counts as the end, so there is no line to search.
  MemorySource end("\x1A");
  TextReader reader(end);
  EXPECT_THROW(reader.lineHolds("MAKENL"), std::out_of_range);
}

TEST(TextReader, LineHasNoLengthLimit) {
  const std::string longLine(200'000, 'x');
  // At 200,005 bytes this takes four fills, so the first line is put together from several runs.
  const std::string bytes = longLine + "\r\nend";
  MemorySource source(bytes);
  EXPECT_EQ(linesOf(source), (std::vector<std::string>{longLine, "end"}));
}

// The reader's own buffer holds 64 KiB; pairs split across its edge still pair.
TEST(TextReader, LineEndSplitAcrossTheBuffer) {
  // At 65,535 the first byte of the pair is the last of the first fill and its partner opens the
  // second. At 65,536 the pair starts a fresh fill, and 131,071 repeats the split one fill later.
  for (std::size_t at : {65'535u, 65'536u, 131'071u}) {
    const std::string first(at, 'a');
    // Kept in a named string because MemorySource holds only a view of it.
    const std::string crlfBytes = first + "\r\nb\r";
    MemorySource crlf(crlfBytes);
    EXPECT_EQ(linesOf(crlf), (std::vector<std::string>{first, "b"})) << at;
    const std::string lfcrBytes = first + "\n\rb\r";
    MemorySource lfcr(lfcrBytes);
    // The CR is an ordinary byte only if the reader still knows, after the refill, that an LF came
    // before it.
    EXPECT_EQ(linesOf(lfcr), (std::vector<std::string>{first + "\n\rb"})) << at;
    MemorySource lfcrHere(lfcrBytes);
    // The same bytes under the other rule: the LF ends the first line and the CR then ends an
    // empty one.
    EXPECT_EQ(linesOf(lfcrHere, LineEnds::DosOrLineFeed),
              (std::vector<std::string>{first, "", "b"}))
        << at;
  }
}

// Repeated calls must not eat a byte, neither at the start nor between lines. The last line has no
// CR and ends with the source.
TEST(TextReader, AtTextEndConsumesNothing) {
  MemorySource source("ab\rcd");
  TextReader reader(source);
  EXPECT_FALSE(reader.atTextEnd());
  EXPECT_FALSE(reader.atTextEnd());
  EXPECT_EQ(reader.readTextLine(), "ab");
  EXPECT_FALSE(reader.atTextEnd());
  EXPECT_EQ(reader.readTextLine(), "cd");
  EXPECT_TRUE(reader.atTextEnd());
}

TEST(TextReader, ReadingAtTextEndFails) {
  // Four ways to be at the end: no bytes, 0x1A first, a finished line, and 0x1A with a byte behind
  // it that must stay unread.
  for (const std::string& bytes : {""s, "\x1A"s, "x\r"s, "x\r\x1Ay"s}) {
    MemorySource source(bytes);
    TextReader reader(source);
    while (!reader.atTextEnd()) reader.readTextLine();
    EXPECT_THROW(reader.readTextLine(), std::out_of_range) << bytes;
    // The failed read changes nothing: the reader is still at its end.
    EXPECT_TRUE(reader.atTextEnd());
  }
}

}  // namespace
}  // namespace morvel
