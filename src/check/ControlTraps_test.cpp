/*
 * Runs small control files through both passes of the trap search and compares the finished
 * report's trap lines with the expected text. A table holds the cases where one added line gives
 * one trap, and the separate tests cover silent text, replaced and missing values, and line
 * counting. The expected texts are exact, so rewording a trap means changing them here as well.
 */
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

// Keeps the report beside the reading, since the tests look at both the printed traps and the line
// numbers.
struct Checked {
  CheckReport report;
  ControlReading reading;
  bool usable = false;
};

// The two passes run in the order they need, and finish comes last because it is what moves the
// traps into the report's lines.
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
  // Rows are told apart by their indent: two blanks begin a trap, six continue the one before.
  // Joining with one blank restores the blank dropped at the wrap; a word longer than a row would
  // gain a blank it never had.
  std::vector<std::string> traps;
  bool inTraps = false;
  for (const std::string& line : report.lines()) {
    if (line.starts_with("Warnings (")) {
      inTraps = true;
    } else if (line.empty()) {
      // An empty line closes the list, which keeps the verdict after it from being read as a trap.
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
    {"a tab in the value", "MASTER \tmaster\n",
     "line 6: the MASTER value holds a tab, which Morvel keeps: \"\xAFmaster\""},
    {"a keyword followed by a tab", "MESSAGES\tother   ; mail\n",
     "line 6: MESSAGES is followed by a tab: Morvel needs a blank after the keyword and passes "
     "the line over; write instead: MESSAGES other"},
    {"a keyword alone", "netaddress\n", "line 6: NETADDRESS stands without a value"},
    {"an abbreviated keyword", "mess other ; mail\n",
     "line 6: \"mess\" looks like MESSAGES abbreviated: the compiler takes it, Morvel reads only "
     "the whole keyword and passes the line over; write instead: MESSAGES other"},
    {"an abbreviated keyword behind a tab", "  netaddr\t2:442/1\n",
     "line 6: \"netaddr\" looks like NETADDRESS abbreviated"},
    {"an indented line with a mark before the keyword", "  *messages other\n",
     "line 6: the mark \"*\" before MESSAGES hides the line from Morvel, which reads a line only "
     "from its keyword on (a comment starts with ;); write instead: MESSAGES other"},
    {"a mark before an abbreviated keyword", "#mast\tm\n",
     "line 6: the mark \"#\" before MASTER hides the line"},
    {"SUBMIT flags other than CRASH and HOLD", "SUBMIT 2:24/0 crash direct\n",
     "line 6: SUBMIT flags other than CRASH and HOLD: \"DIRECT\"; any word holding CRASH or HOLD "
     "counts as that flag"},
    {"a flag word that holds CRASH", "SUBMIT 2:24/0 nocrash\n",
     "line 6: SUBMIT flags other than CRASH and HOLD: \"NOCRASH\""},
    {"a SUBMIT address without a zone", "SUBMIT 442/0 crash  ; zone of NETADDRESS\n",
     "line 6: the SUBMIT address \"442/0\" has no zone: Morvel's split refuses it and the run "
     "ends on the fatal screen; write instead: SUBMIT 2:442/0 crash",
     false},
    {"an origin without a zone", "NETADDRESS 442/7\n",
     "line 6: the NETADDRESS address \"442/7\" has no zone: Morvel's split refuses it and the "
     "run ends on the fatal screen; write instead: NETADDRESS 2:442/7",
     false},
    {"an origin without a node", "NETADDRESS 2:442\n",
     "line 6: the NETADDRESS address \"2:442\" has no node", false},
    {"an origin with a point before the node", "NETADDRESS 2:442.1/0\n",
     "line 6: the NETADDRESS address \"2:442.1/0\" is not zone:net/node", false},
    {"an empty value", "MESSAGES    \n", "line 6: MESSAGES has no value here", false},
    {"a value that is only a comment", "MESSAGES  ; none yet\n",
     "line 6: MESSAGES has no value here", false},
};

// GoogleTest finds this by its name and argument types and shows the case's name; without it a
// failing case would be printed as raw bytes.
void PrintTo(const TrapCase& c, std::ostream* out) {
  *out << c.name;
}

class Traps : public ::testing::TestWithParam<TrapCase> {};

TEST_P(Traps, EachLineNamesItsTrap) {
  const TrapCase& c = GetParam();
  // The added line often gives a keyword a second time, and the last line wins even when it is
  // empty: "MESSAGES" followed by blanks wipes out "netmail" and makes the values unusable.
  const Checked checked = check(kBase + c.line);
  std::vector<std::string> traps = trapsOf(checked.report);
  // A value that a later line gives again is named too; that is not this case's trap.
  std::erase_if(traps,
                [](const std::string& t) { return t.find("replaces the") != std::string::npos; });
  // Stops the test here when there is no trap, since front() of an empty vector is undefined.
  ASSERT_FALSE(traps.empty()) << c.name;
  // Traps of single lines are stored before those of the values together, so an empty MESSAGES is
  // first met as "has no value here" and only later as a missing value.
  EXPECT_EQ(traps.front().substr(0, c.expected.size()), c.expected) << c.name;
  EXPECT_EQ(checked.usable, c.usable) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Lines, Traps, ::testing::ValuesIn(kTraps));

// What the reader leaves alone is no trap: comments, keyword texts inside
// them or inside longer words, indented keyword lines, the compiler's other
// settings.
TEST(ControlTraps, TextTheReaderLeavesAloneGivesNoTrap) {
  // Each line comes near a trap without being one. The "submit" line is indented by a tab, which
  // the reader accepts; the "master" line has its tab behind the value, before the comment;
  // "forcesubmit" holds a keyword inside a longer word; "mess;age" leaves only a short form
  // without a value.
  const Checked checked = check(
      "; MakeNL control file: SUBMIT to the RC, MESSAGES in netmail\n"
      "make network 442 ; master data in MASTER \n"
      "  outfile NET442          ; generic\n"
      "\tsubmit  2:24/0 crash      ; or HOLD\n"
      "netaddress 2:442/0        ; our address\n"
      "master master\t; data\n"
      "messages   netmail        ; netmail folder (*.msg)\n"
      "forcesubmit 1\n"
      ";messages old\n"
      "mess;age\n"
      "logfile makenl.log\n\n");
  EXPECT_EQ(trapsOf(checked.report), std::vector<std::string>{});
  EXPECT_TRUE(checked.usable);
  EXPECT_EQ(checked.reading.values[kSubmit], "2:24/0 crash");
  EXPECT_EQ(checked.reading.lineOf[kSubmit], 4);
}

TEST(ControlTraps, ALaterLineThatReplacesAValueNamesBoth) {
  // The line number has to move along with the value, or later traps about the address would point
  // to the line that no longer counts.
  const Checked checked = check(kBase + "  submit 2:24/1\n");
  const auto traps = trapsOf(checked.report);
  EXPECT_EQ(traps,
            std::vector<std::string>{"line 6: replaces the SUBMIT value of line 2 (the last line "
                                     "wins)"});
  EXPECT_EQ(checked.reading.lineOf[kSubmit], 6);
  EXPECT_EQ(checked.reading.values[kSubmit], "2:24/1");
}

TEST(ControlTraps, MissingValuesAreNamed) {
  const Checked checked = check("OUTFILE NET442\nMESSAGES\tnetmail\n");
  const auto traps = trapsOf(checked.report);
  EXPECT_FALSE(checked.usable);
  for (const char* name : {"SUBMIT", "NETADDRESS", "MASTER", "MESSAGES"}) {
    // These traps carry no line number, since no line gave the value.
    EXPECT_NE(std::find(traps.begin(), traps.end(),
                        "no "s + name + " value: the run ends on the fatal screen"),
              traps.end())
        << name;
  }
  EXPECT_EQ(traps.front(),
            "line 2: MESSAGES is followed by a tab: Morvel needs a blank after "
            "the keyword and passes the line over; write instead: MESSAGES netmail");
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
