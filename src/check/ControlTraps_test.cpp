#include "check/ControlTraps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvel {
namespace {

using namespace std::string_literals;

// Every value present and plain, LF line ends; each case adds line 6.
const std::string kBase =
    "OUTFILE NET442\nSUBMIT 2:24/0\nNETADDRESS 2:442/0\nMASTER master\nMESSAGES netmail\n";

struct Checked {
  CheckReport report;
  ControlReading reading;
  bool usable = false;
};

Checked check(const std::string& bytes) {
  Checked checked;
  MemorySource source(bytes);
  checked.reading = readControlTraps(source, checked.report);
  checked.usable = valuesUsable(checked.reading, checked.report);
  checked.report.finish("fine");
  return checked;
}

// The report's trap lines, each joined back from its wrapped rows.
std::vector<std::string> trapsOf(const CheckReport& report) {
  std::vector<std::string> traps;
  bool inTraps = false;
  for (const std::string& line : report.lines()) {
    if (line.starts_with("Traps (")) {
      inTraps = true;
    } else if (line.empty()) {
      inTraps = false;
    } else if (inTraps && line.starts_with("      ")) {
      traps.back().append(" ").append(line, 6);
    } else if (inTraps) {
      traps.push_back(line.substr(2));
    }
  }
  return traps;
}

struct TrapCase {
  const char* name;
  std::string line;      // line 6
  std::string expected;  // the start of the one trap it gives
  bool usable = true;    // whether a run gets past the values
};

// Each trap, shown on \xFA (blank) and \xAF (tab) as the report shows values.
const TrapCase kTraps[] = {
    {"a comment after the value", "MESSAGES netmail   ; mail folder\n",
     "line 6: the MESSAGES value carries a comment, which Morvel keeps as part of it: "
     "\"netmail\xFA\xFA\xFA;\xFAmail\xFA"
     "folder\""},
    {"a comment after a tab", "OUTFILE NET442\t; name\n",
     "line 6: the OUTFILE value carries a comment"},
    {"trailing blanks", "MASTER master  \n",
     "line 6: the MASTER value ends in blanks, which stay part of it: \"master\xFA\xFA\""},
    {"a tab in the value", "MASTER \tmaster\n",
     "line 6: the MASTER value holds a tab, which Morvel keeps: \"\xAFmaster\""},
    {"an indented keyword", "  MESSAGES netmail\n",
     "line 6: MESSAGES is indented: Morvel cuts 9 bytes from the line's start and reads "
     "\"S\xFAnetmail\""},
    {"an indented keyword behind a tab", "\tMASTER master\n",
     "line 6: MASTER is indented: Morvel cuts 7 bytes from the line's start and reads "
     "\"master\""},
    {"a comment line that holds a keyword", "; the old MESSAGES folder\n",
     "line 6: a comment, yet Morvel reads it as the MESSAGES line: Morvel cuts 9 bytes"},
    {"a commented-out keyword line", ";MESSAGES old\n",
     "line 6: a comment, yet Morvel reads it as the MESSAGES line"},
    {"a longer word that holds a keyword", "forcesubmit 1\n",
     "line 6: holds \"SUBMIT\xFA\" 5 bytes into the line, so Morvel reads it as the SUBMIT line: "
     "Morvel cuts 7 bytes from the line's start and reads \"bmit\xFA"
     "1\"",
     false},
    {"a keyword in the middle of a line", "make network 442 ; master data\n",
     "line 6: holds \"MASTER\xFA\" 19 bytes into the line"},
    {"a keyword followed by a tab", "MESSAGES\tother\n",
     "line 6: MESSAGES is followed by a tab: Morvel needs a blank after the keyword and passes "
     "the line over"},
    {"a keyword alone", "netaddress\n", "line 6: NETADDRESS stands without a value"},
    {"an abbreviated keyword", "mess other\n",
     "line 6: \"mess\" looks like MESSAGES abbreviated: Morvel reads only the whole keyword"},
    {"an abbreviated keyword behind a tab", "netaddr\t2:442/1\n",
     "line 6: \"netaddr\" looks like NETADDRESS abbreviated"},
    {"SUBMIT flags other than CRASH and HOLD", "SUBMIT 2:24/0 crash direct\n",
     "line 6: SUBMIT flags other than CRASH and HOLD: \"DIRECT\"; any word holding CRASH or HOLD "
     "counts as that flag"},
    {"a flag word that holds CRASH", "SUBMIT 2:24/0 nocrash\n",
     "line 6: SUBMIT flags other than CRASH and HOLD: \"NOCRASH\""},
    {"a SUBMIT address without a zone", "SUBMIT 442/0 crash\n",
     "line 6: the SUBMIT address \"442/0\" has no zone: Morvel's split refuses it and the run "
     "ends on the fatal screen",
     false},
    {"an origin without a node", "NETADDRESS 2:442\n",
     "line 6: the NETADDRESS address \"2:442\" has no node", false},
    {"an origin with a point before the node", "NETADDRESS 2:442.1/0\n",
     "line 6: the NETADDRESS address \"2:442.1/0\" is not zone:net/node", false},
    {"an empty value", "MESSAGES    \n", "line 6: MESSAGES has no value here", false},
};

void PrintTo(const TrapCase& c, std::ostream* out) {
  *out << c.name;
}

class Traps : public ::testing::TestWithParam<TrapCase> {};

TEST_P(Traps, EachLineNamesItsTrap) {
  const TrapCase& c = GetParam();
  const Checked checked = check(kBase + c.line);
  std::vector<std::string> traps = trapsOf(checked.report);
  // A value that a later line gives again is named too; that is not this case's trap.
  std::erase_if(traps, [](const std::string& t) { return t.find("replaces the") != t.npos; });
  ASSERT_FALSE(traps.empty()) << c.name;
  EXPECT_EQ(traps.front().substr(0, c.expected.size()), c.expected) << c.name;
  EXPECT_EQ(checked.usable, c.usable) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Lines, Traps, ::testing::ValuesIn(kTraps));

TEST(ControlTraps, PlainLinesGiveNoTrap) {
  const Checked checked = check(kBase + "; a comment\nlogfile makenl.log\n\n");
  EXPECT_EQ(trapsOf(checked.report), std::vector<std::string>{});
  EXPECT_TRUE(checked.usable);
}

TEST(ControlTraps, ALaterLineThatReplacesAValueNamesBoth) {
  const Checked checked = check(kBase + "forcesubmit 1\n");
  const auto traps = trapsOf(checked.report);
  EXPECT_NE(std::find(traps.begin(), traps.end(),
                      "line 6: replaces the SUBMIT value of line 2 (the last line wins)"),
            traps.end());
  EXPECT_EQ(checked.reading.lineOf[kSubmit], 6);
  EXPECT_EQ(checked.reading.values[kSubmit], "bmit 1");
}

TEST(ControlTraps, AKeywordLineAfterAStrayOneIsNoNews) {
  const Checked checked = check("make net ; master data\n" + kBase);
  const auto traps = trapsOf(checked.report);
  ASSERT_EQ(traps.size(), 1u);
  EXPECT_TRUE(traps.front().starts_with("line 1: holds \"MASTER\xFA\" 11 bytes into the line"))
      << traps.front();
  EXPECT_EQ(checked.reading.lineOf[kMaster], 5);
}

TEST(ControlTraps, MissingValuesAreNamed) {
  const Checked checked = check("OUTFILE NET442\nMESSAGES\tnetmail\n");
  const auto traps = trapsOf(checked.report);
  EXPECT_FALSE(checked.usable);
  for (const char* name : {"SUBMIT", "NETADDRESS", "MASTER", "MESSAGES"}) {
    EXPECT_NE(std::find(traps.begin(), traps.end(),
                        "no "s + name + " value: the run ends on the fatal screen"),
              traps.end())
        << name;
  }
  EXPECT_EQ(traps.front(),
            "line 2: MESSAGES is followed by a tab: Morvel needs a blank after "
            "the keyword and passes the line over");
}

// The lines are counted as Morvel's reader ends them: LF, CR LF, CR, and LF CR as two.
TEST(ControlTraps, LinesCountAsTheReaderEndsThem) {
  const Checked checked = check(
      "OUTFILE a\r\nSUBMIT 2:24/0\rNETADDRESS 2:442/0\n\rMASTER m\nMESSAGES n\x1A"
      "MESSAGES late\n");
  EXPECT_EQ(checked.reading.lineOf[kOutFile], 1);
  EXPECT_EQ(checked.reading.lineOf[kSubmit], 2);
  EXPECT_EQ(checked.reading.lineOf[kNetAddress], 3);
  EXPECT_EQ(checked.reading.lineOf[kMaster], 5);
  EXPECT_EQ(checked.reading.lineOf[kMessages], 6);
  EXPECT_EQ(checked.reading.values[kMessages], "n");
}

}  // namespace
}  // namespace morvel
