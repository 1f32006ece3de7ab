#include "config/ControlFile.h"

#include <string>

#include "RunFixture.h"

namespace morvel::testing {
namespace {

using namespace std::string_literals;

// Every value present, CR LF line ends; each case adds its own lines after it.
const std::string kBase =
    "OUTFILE NET442\r\nSUBMIT 2:24/0\r\nNETADDRESS 2:442/0\r\nMASTER master\r\nMESSAGES "
    "netmail\r\n";

std::optional<ControlSettings> settingsOf(const std::string& bytes) {
  MemorySource source(bytes);
  return readControlSettings(source);
}

struct ValueCase {
  const char* name;
  std::string bytes;
  std::string ControlSettings::*field;
  std::string expected;
};

const ValueCase kValueCases[] = {
    {"keyword in lower case, value keeps its case", kBase + "messages NetMail\r\n",
     &ControlSettings::messagesDir, "NetMail\\"},
    {"keyword in mixed case", kBase + "NetAddress 1:2/3\r\n", &ControlSettings::netAddress,
     "1:2/3"},
    {"a tab after the keyword does not match", kBase + "MESSAGES\tother\r\n",
     &ControlSettings::messagesDir, "netmail\\"},
    {"a keyword at the end of a line does not match", kBase + "; see MESSAGES\r\n",
     &ControlSettings::messagesDir, "netmail\\"},
    {"one byte before the keyword gives the same value", kBase + ";MESSAGES other\r\n",
     &ControlSettings::messagesDir, "other\\"},
    {"two bytes before the keyword: the cut ends inside it", kBase + "; MASTER old\r\n",
     &ControlSettings::masterDir, "R old\\"},
    {"a later comment line replaces the value", kBase + "; the old MESSAGES folder\r\n",
     &ControlSettings::messagesDir, "MESSAGES folder\\"},
    {"a keyword inside a longer word", kBase + "SUBMESSAGES x\r\n", &ControlSettings::messagesDir,
     "ES x\\"},
    {"two keywords on one line: OUTFILE comes first in the table", kBase + "MESSAGES OUTFILE x\r\n",
     &ControlSettings::outFile, "OUTFILE x"},
    {"two keywords on one line: the other field stays", kBase + "MESSAGES OUTFILE x\r\n",
     &ControlSettings::messagesDir, "netmail\\"},
    {"the last line wins", kBase + "MESSAGES first\r\nMESSAGES second\r\n",
     &ControlSettings::messagesDir, "second\\"},
    {"trailing blanks kept before the backslash", kBase + "MESSAGES netmail  \r\n",
     &ControlSettings::messagesDir, "netmail  \\"},
    {"trailing comment kept", kBase + "NETADDRESS 2:442/0   ; us\r\n", &ControlSettings::netAddress,
     "2:442/0   ; us"},
    {"leading blanks removed, tabs kept", kBase + "MASTER    \tm\r\n", &ControlSettings::masterDir,
     "\tm\\"},
    {"backslash appended once", kBase + "MESSAGES C:\\NET\\\r\n", &ControlSettings::messagesDir,
     "C:\\NET\\"},
    {"the root folder stays a lone backslash", kBase + "MESSAGES \\\r\n",
     &ControlSettings::messagesDir, "\\"},
    {"slash is not a backslash", kBase + "MASTER C:/MNL/\r\n", &ControlSettings::masterDir,
     "C:/MNL/\\"},
    {"keyword lines after 0x1A are ignored", kBase + "\x1AMESSAGES late\r\n",
     &ControlSettings::messagesDir, "netmail\\"},
    {"NUL bytes vanish from keyword and value", kBase + "MESS\0AGES o\0ther\0\r\n"s,
     &ControlSettings::messagesDir, "other\\"},
    {"SUBMIT loses its trailing blanks", kBase + "SUBMIT 1:2/3   \r\n",
     &ControlSettings::submitAddress, "1:2/3"},
    {"SUBMIT flags upper-cased, leading blanks gone", kBase + "SUBMIT 1:2/3   crash  hold  \r\n",
     &ControlSettings::submitFlags, "CRASH  HOLD"},
    {"SUBMIT address is the first word", kBase + "SUBMIT 1:2/3 crash\r\n",
     &ControlSettings::submitAddress, "1:2/3"},
    {"SUBMIT without flags", kBase + "SUBMIT 1:2/3\r\n", &ControlSettings::submitFlags, ""},
    {"a lone LF ends the line", "OUTFILE x\nMESSAGES y\r\n" + kBase.substr(16),
     &ControlSettings::outFile, "x"},
    {"a lone LF ends the line: the next line is read", kBase + "OUTFILE x\nMESSAGES y\r\n",
     &ControlSettings::messagesDir, "y\\"},
    {"LF CR is a line end and an empty line", kBase + "MESSAGES a\n\rMASTER b\n",
     &ControlSettings::messagesDir, "a\\"},
    {"an indented keyword is cut from the start of the line", kBase + "  MESSAGES other\n",
     &ControlSettings::messagesDir, "S other\\"},
    {"a comment after the value stays with LF line ends", kBase + "messages netmail  ; mail\n",
     &ControlSettings::messagesDir, "netmail  ; mail\\"},
    {"a longer word holding a keyword replaces the value", kBase + "forcesubmit 1\n",
     &ControlSettings::submitAddress, "bmit"},
};

void PrintTo(const ValueCase& c, std::ostream* out) {
  *out << c.name;
}

class ControlValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ControlValues, Table) {
  const auto settings = settingsOf(GetParam().bytes);
  ASSERT_TRUE(settings) << GetParam().name;
  EXPECT_EQ((*settings).*GetParam().field, GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Lines, ControlValues, ::testing::ValuesIn(kValueCases));

TEST(ControlFlags, CrashAndHoldAnywhereInTheFlags) {
  const struct {
    const char* submit;
    int attributeExtra;
  } cases[] = {
      {"2:24/0", 0},
      {"2:24/0 crash", 2},
      {"2:24/0 HOLD", 512},
      {"2:24/0 crash hold", 514},
      {"2:24/0 hold crash", 514},
      {"2:24/0 nocrashing", 2},
      {"2:24/0 threshold", 512},
      {"2:24/0 direct", 0},
      {"crash", 0},
      {"2:24/0 c rash", 0},
  };
  for (const auto& c : cases) {
    const auto settings = settingsOf(kBase + "SUBMIT " + c.submit + "\r\n");
    ASSERT_TRUE(settings) << c.submit;
    EXPECT_EQ(settings->attributeExtra, c.attributeExtra) << c.submit;
  }
}

TEST(ControlMissing, AnyMissingOrEmptyValueGivesNothing) {
  const std::string missing[] = {
      "",
      "SUBMIT 2:24/0\r\nNETADDRESS 2:442/0\r\nMASTER master\r\nMESSAGES netmail\r\n",
      "OUTFILE NET442\r\nNETADDRESS 2:442/0\r\nMASTER master\r\nMESSAGES netmail\r\n",
      "OUTFILE NET442\r\nSUBMIT 2:24/0\r\nMASTER master\r\nMESSAGES netmail\r\n",
      "OUTFILE NET442\r\nSUBMIT 2:24/0\r\nNETADDRESS 2:442/0\r\nMESSAGES netmail\r\n",
      "OUTFILE NET442\r\nSUBMIT 2:24/0\r\nNETADDRESS 2:442/0\r\nMASTER master\r\n",
      kBase + "MESSAGES    \r\n",  // a blank value replaces the good one
      kBase + "SUBMIT   \r\n",
      "OUTFILE NET442\r\nSUBMIT 2:24/0\r\nNETADDRESS 2:442/0\r\nMASTER master\r\n\x1AMESSAGES "
      "n\r\n",
  };
  for (const std::string& bytes : missing) EXPECT_FALSE(settingsOf(bytes)) << bytes;
}

TEST(ControlBase, TheCompilersOwnLinesGiveTheirValues) {
  const auto settings = settingsOf(fixture("compiler/crash/seg.ctl"));
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->outFile, "NET442");
  EXPECT_EQ(settings->netAddress, "2:442/0");
  EXPECT_EQ(settings->messagesDir, "netmail\\");
  EXPECT_EQ(settings->masterDir, "master\\");
  EXPECT_EQ(settings->submitAddress, "2:24/0");
  EXPECT_EQ(settings->submitFlags, "CRASH");
  EXPECT_EQ(settings->attributeExtra, 2);
}

// Whole runs: what the user sees of a control file that is missing or unusable.

const std::string kRequest = " Please send a copy of your .CTL file to the author.";

void expectFatalScreen(const RunOutcome& outcome) {
  EXPECT_EQ(outcome.row(3), " Reading Config files");
  EXPECT_EQ(outcome.row(5), "     FATAL ERROR");
  EXPECT_EQ(outcome.row(6), " Program Terminated");
  EXPECT_TRUE(outcome.coloured(5, 1, 20, ScreenStyle::Alert));
  EXPECT_EQ(outcome.row(9), kRequest);
  EXPECT_EQ(outcome.bells, 2);
}

class ControlRun : public RunTest {};

TEST_F(ControlRun, TooShortControlFileEndsOnItsOwnScreen) {
  for (const std::string& bytes : {""s, "O"s}) {
    write("SEG.CTL", bytes);
    std::filesystem::remove(path("SEG.LOG"));
    const RunOutcome outcome = run("seg.ctl LOG:seg.log");
    EXPECT_EQ(outcome.row(1), "");
    EXPECT_EQ(outcome.row(2), " Unable to locate ctl file SEG.CTL");
    EXPECT_TRUE(outcome.coloured(2, 1, 34, ScreenStyle::Alert));
    EXPECT_TRUE(outcome.coloured(2, 35, 80, ScreenStyle::Normal));
    EXPECT_EQ(outcome.row(3), "") << "the screen was cleared";
    EXPECT_EQ(outcome.bells, 2);
    EXPECT_EQ(read("SEG.LOG"), kNoControlFileEntry);
    EXPECT_EQ(read("SEG.CTL"), bytes) << "the control file is never changed";
  }
}

TEST_F(ControlRun, MissingControlFileIsLeftEmptyOnDisk) {
  const RunOutcome outcome = run("n442.ctl LOG:seg.log");
  EXPECT_EQ(outcome.row(2), " Unable to locate ctl file N442.CTL");
  ASSERT_TRUE(exists("N442.CTL")) << "created with the name as the command line gave it";
  EXPECT_EQ(read("N442.CTL"), "");
  EXPECT_EQ(read("SEG.LOG"), kNoControlFileEntry);
}

TEST_F(ControlRun, PathOf53FitsRowTwoAnd54StartsRowThree) {
  const std::string fits = std::string(49, 'A') + ".CTL";
  const std::string longer = std::string(50, 'A') + ".CTL";
  ASSERT_EQ(fits.size(), 53u);

  const RunOutcome first = run(fits + " LOG:X.LOG");
  EXPECT_EQ(first.row(2), " Unable to locate ctl file " + fits);
  EXPECT_EQ(first.row(2).size(), 80u);
  EXPECT_TRUE(first.coloured(2, 1, 80, ScreenStyle::Alert));
  EXPECT_EQ(first.row(3), "");

  const RunOutcome second = run(longer + " LOG:X.LOG");
  EXPECT_EQ(second.row(2), " Unable to locate ctl file");
  EXPECT_TRUE(second.coloured(2, 1, 27, ScreenStyle::Alert));
  EXPECT_TRUE(second.coloured(2, 28, 80, ScreenStyle::Normal)) << "nothing of the path on row 2";
  EXPECT_EQ(second.row(3), longer);
  EXPECT_TRUE(second.coloured(3, 1, 54, ScreenStyle::Alert));
}

TEST_F(ControlRun, TwoByteControlFileWithoutKeywordsIsFatal) {
  write("SEG.CTL", "\r\n");
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  expectFatalScreen(outcome);
  EXPECT_FALSE(exists("SEG.LOG"));
  EXPECT_FALSE(exists("seg.log"));
}

TEST_F(ControlRun, MissingKeywordIsFatalAndLogsNothing) {
  write("SEG.CTL", "OUTFILE NET442\r\nNETADDRESS 2:442/0\r\nMASTER master\r\nSUBMIT 2:24/0\r\n");
  write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  write("seg.log", "earlier\r\n");
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  expectFatalScreen(outcome);
  EXPECT_EQ(read("seg.log"), "earlier\r\n");
  EXPECT_EQ(read("netmail/1.msg"), fixture("compiler/plain/netmail/1.msg"));
  EXPECT_FALSE(exists("x.lax")) << "the folder was never listed";
}

TEST_F(ControlRun, LineFeedOnlyControlFileIsRead) {
  write("SEG.CTL",
        "OUTFILE NET442\nNETADDRESS 2:442/0\nMASTER master\nMESSAGES netmail\nSUBMIT 2:24/0\n");
  write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  EXPECT_EQ(outcome.row(3), " Finished");
  EXPECT_EQ(read("SEG.LOG"), "Morvel created Y2K message without error\r\n\r\n");
  EXPECT_EQ(read("netmail/1.msg").substr(0, 6), "Morvel");
}

}  // namespace
}  // namespace morvel::testing
