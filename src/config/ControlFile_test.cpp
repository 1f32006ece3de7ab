#include "config/ControlFile.h"

#include <string>

#include "RunFixture.h"
#include "text/Text.h"

namespace morvel::testing {
namespace {

using namespace std::string_literals;

// Every value present, CR LF line ends; each case adds its own lines after it.
const std::string kBase =
    "OUTFILE NET442\r\nSUBMIT 2:24/0\r\nNETADDRESS 2:442/0\r\nMASTER master\r\nMESSAGES "
    "netmail\r\n";

// Takes the same path through readControlSettings as an opened file does in readControlFile,
// without its length check and screens.
std::optional<ControlSettings> settingsOf(const std::string& bytes) {
  MemorySource source(bytes);
  return readControlSettings(source);
}

// The member pointer lets one table check any string field of the settings. attributeExtra is a
// number and has its own test below.
struct ValueCase {
  const char* name;
  std::string bytes;
  std::string ControlSettings::*field;
  std::string expected;
};

// A case whose added line must be ignored expects the value from kBase: "netmail\" after
// "SUBMESSAGES x" means the line set nothing. The lone LF case for OUTFILE drops the first line of
// kBase instead, as "OUTFILE NET442" and its CR LF are 8 + 6 + 2 = 16 bytes; otherwise the later
// NET442 would win over x. The texts with NUL bytes need the s suffix, since a plain literal would
// end at the first NUL.
const ValueCase kValueCases[] = {
    // The compiler's comments are cut.
    {"a comment after blanks", kBase + "NETADDRESS 2:442/0   ; us\r\n",
     &ControlSettings::netAddress, "2:442/0"},
    {"a comment after a tab", kBase + "messages netmail\t; mail (*.msg)\n",
     &ControlSettings::messagesDir, "netmail\\"},
    {"a comment right after the value", kBase + "MESSAGES netmail;mail\r\n",
     &ControlSettings::messagesDir, "netmail\\"},
    {"a comment naming the flags sets none", kBase + "SUBMIT 2:24/0   ; or: CRASH, HOLD\r\n",
     &ControlSettings::submitFlags, ""},
    {"a commented-out keyword line is not read", kBase + ";MESSAGES other\r\n",
     &ControlSettings::messagesDir, "netmail\\"},
    {"a comment line holding a keyword text is not read", kBase + "; the old MESSAGES folder\r\n",
     &ControlSettings::messagesDir, "netmail\\"},
    {"an indented comment line is not read", kBase + "  ; SUBMIT 1:1/0\r\n",
     &ControlSettings::submitAddress, "2:24/0"},
    // Where a keyword line begins.
    {"an indented keyword line is read", kBase + "  MESSAGES other\n",
     &ControlSettings::messagesDir, "other\\"},
    {"a keyword line indented by tabs is read", kBase + "\t \tMASTER other\r\n",
     &ControlSettings::masterDir, "other\\"},
    {"a keyword inside a longer word is not read", kBase + "SUBMESSAGES x\r\n",
     &ControlSettings::messagesDir, "netmail\\"},
    {"the compiler's forcesubmit is not SUBMIT", kBase + "forcesubmit 1\n",
     &ControlSettings::submitAddress, "2:24/0"},
    {"a keyword later on a line is not read", kBase + "make hub 100 MESSAGES x\r\n",
     &ControlSettings::messagesDir, "netmail\\"},
    {"a keyword later on a keyword line stays in its value", kBase + "OUTFILE x MESSAGES y\r\n",
     &ControlSettings::outFile, "x MESSAGES y"},
    {"a keyword later on a keyword line sets nothing else", kBase + "OUTFILE x MESSAGES y\r\n",
     &ControlSettings::messagesDir, "netmail\\"},
    // What stays.
    {"keyword in lower case, value keeps its case", kBase + "messages NetMail\r\n",
     &ControlSettings::messagesDir, "NetMail\\"},
    {"keyword in mixed case", kBase + "NetAddress 1:2/3\r\n", &ControlSettings::netAddress,
     "1:2/3"},
    {"a tab after the keyword does not match", kBase + "MESSAGES\tother\r\n",
     &ControlSettings::messagesDir, "netmail\\"},
    {"an abbreviated keyword does not match", kBase + "MESS other\r\n",
     &ControlSettings::messagesDir, "netmail\\"},
    {"a keyword at the end of a line does not match", kBase + "MESSAGES\r\n",
     &ControlSettings::messagesDir, "netmail\\"},
    {"the last line wins", kBase + "MESSAGES first\r\nMESSAGES second\r\n",
     &ControlSettings::messagesDir, "second\\"},
    {"trailing blanks and tabs are not part of the value", kBase + "MESSAGES netmail \t \r\n",
     &ControlSettings::messagesDir, "netmail\\"},
    {"blanks inside a value stay", kBase + "MASTER my master\r\n", &ControlSettings::masterDir,
     "my master\\"},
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
    {"a NUL does not hide a comment", kBase + "MESSAGES other \0; x\r\n"s,
     &ControlSettings::messagesDir, "other\\"},
    {"SUBMIT loses its trailing blanks", kBase + "SUBMIT 1:2/3   \r\n",
     &ControlSettings::submitAddress, "1:2/3"},
    {"SUBMIT flags upper-cased, leading blanks gone", kBase + "SUBMIT 1:2/3   crash  hold  \r\n",
     &ControlSettings::submitFlags, "CRASH  HOLD"},
    {"SUBMIT address is the first word", kBase + "SUBMIT 1:2/3 crash\r\n",
     &ControlSettings::submitAddress, "1:2/3"},
    {"SUBMIT without flags", kBase + "SUBMIT 1:2/3\r\n", &ControlSettings::submitFlags, ""},
    {"an address without a zone is kept as written", kBase + "SUBMIT 442/0 crash ; zone 2\r\n",
     &ControlSettings::submitAddress, "442/0"},
    {"a lone LF ends the line", "OUTFILE x\nMESSAGES y\r\n" + kBase.substr(16),
     &ControlSettings::outFile, "x"},
    {"a lone LF ends the line: the next line is read", kBase + "OUTFILE x\nMESSAGES y\r\n",
     &ControlSettings::messagesDir, "y\\"},
    {"LF CR is a line end and an empty line", kBase + "MESSAGES a\n\rMASTER b\n",
     &ControlSettings::messagesDir, "a\\"},
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const ValueCase& c, std::ostream* out) {
  *out << c.name;
}

// Inside this namespace the fixture hides the ControlValues alias of the header, so the alias
// would need its full name here.
class ControlValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ControlValues, Table) {
  const auto settings = settingsOf(GetParam().bytes);
  ASSERT_TRUE(settings) << GetParam().name;
  EXPECT_EQ((*settings).*GetParam().field, GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Lines, ControlValues, ::testing::ValuesIn(kValueCases));

// A flag counts wherever its letters stand together, so "nocrashing" gives 2 and "threshold" 512,
// while "c rash" gives 0. A lone "crash" also gives 0, because the first word is taken as the
// address and no flags remain. Word order does not matter: both orders give 2 + 512 = 514.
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
  // After the empty file, five texts each lack one keyword. The next four are complete but end
  // with an empty value for a keyword already set, which must replace the good one and not be
  // skipped. In the last, MESSAGES stands after a 0x1A, where the text has already ended, so it
  // counts as missing.
  const std::string missing[] = {
      "",
      "SUBMIT 2:24/0\r\nNETADDRESS 2:442/0\r\nMASTER master\r\nMESSAGES netmail\r\n",
      "OUTFILE NET442\r\nNETADDRESS 2:442/0\r\nMASTER master\r\nMESSAGES netmail\r\n",
      "OUTFILE NET442\r\nSUBMIT 2:24/0\r\nMASTER master\r\nMESSAGES netmail\r\n",
      "OUTFILE NET442\r\nSUBMIT 2:24/0\r\nNETADDRESS 2:442/0\r\nMESSAGES netmail\r\n",
      "OUTFILE NET442\r\nSUBMIT 2:24/0\r\nNETADDRESS 2:442/0\r\nMASTER master\r\n",
      kBase + "MESSAGES    \r\n",  // a blank value replaces the good one
      kBase + "SUBMIT   \r\n",
      kBase + "MESSAGES   ; none yet\r\n",  // the comment is no value
      kBase + "NETADDRESS \t\r\n",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one file's bytes, split to fit the line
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

class ControlRun : public RunTest {};

TEST_F(ControlRun, TooShortControlFileEndsOnItsOwnScreen) {
  // Lengths 0 and 1 are the two below the 2-byte minimum; the test with a bare CR LF covers the
  // minimum itself.
  for (const std::string& bytes : {""s, "O"s}) {
    write("SEG.CTL", bytes);
    // Each pass starts without a log, so the entry compared below comes from this run alone.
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
  // No file exists yet, so the run creates it before measuring it, finds length 0 and stops. Its
  // name is in upper case because the command text was upper-cased before it was cut.
  const RunOutcome outcome = run("n442.ctl LOG:seg.log");
  EXPECT_EQ(outcome.row(2), " Unable to locate ctl file N442.CTL");
  ASSERT_TRUE(exists("N442.CTL")) << "created with the name as the command line gave it";
  EXPECT_EQ(read("N442.CTL"), "");
  EXPECT_EQ(read("SEG.LOG"), kNoControlFileEntry);
}

TEST_F(ControlRun, PathOf53FitsRowTwoAnd54StartsRowThree) {
  // The text before the path takes 27 columns, blank included. 49 + 4 = 53 more fill row 2 to
  // column 80 exactly; 54 would need 81, so the whole path moves to row 3 and is not split.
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
  // Column 27 is the blank after "file": it is coloured although the row text compared above ends
  // at column 26.
  EXPECT_TRUE(second.coloured(2, 1, 27, ScreenStyle::Alert));
  EXPECT_TRUE(second.coloured(2, 28, 80, ScreenStyle::Normal)) << "nothing of the path on row 2";
  EXPECT_EQ(second.row(3), longer);
  EXPECT_TRUE(second.coloured(3, 1, 54, ScreenStyle::Alert));
}

TEST_F(ControlRun, TwoByteControlFileWithoutKeywordsIsFatal) {
  write("SEG.CTL", "\r\n");
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  EXPECT_TRUE(fatalScreenUnder(outcome, "Reading Config files"));
  EXPECT_FALSE(exists("SEG.LOG"));
  EXPECT_FALSE(exists("seg.log"));
}

TEST_F(ControlRun, MissingKeywordIsFatalAndLogsNothing) {
  write("SEG.CTL", "OUTFILE NET442\r\nNETADDRESS 2:442/0\r\nMASTER master\r\nSUBMIT 2:24/0\r\n");
  write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  write("seg.log", "earlier\r\n");
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  EXPECT_TRUE(fatalScreenUnder(outcome, "Reading Config files"));
  EXPECT_EQ(read("seg.log"), "earlier\r\n");
  EXPECT_EQ(read("netmail/1.msg"), fixture("compiler/plain/netmail/1.msg"));
  EXPECT_FALSE(exists("x.lax")) << "the folder was never listed";
}

// The compiler's own control files as they stand, and with CR LF line ends:
// each rewrites as its plain seg.ctl does, byte for byte; hub's SUBMIT has
// no zone and stays fatal.
class CompilerControlFile : public RunTest, public ::testing::WithParamInterface<const char*> {};

// Expects LF line ends only: a CR already there would be doubled, which is why the test first
// asserts that the file has none.
std::string withCrLf(const std::string& lf) {
  std::string crLf;
  for (char c : lf) crLf += c == '\n' ? "\r\n" : std::string(1, c);
  return crLf;
}

TEST_P(CompilerControlFile, ReadsAsItsPlainCopy) {
  const std::string setup = std::string("compiler/") + GetParam() + "/";
  const bool fatal = contains(fixture(setup + "expect-compiler.json"), "fatal");
  const std::string message = fixture(setup + "netmail/1.msg");
  const std::string compilerFile = fixture(setup + "compiler.ctl");
  ASSERT_EQ(compilerFile.find('\r'), std::string::npos) << "the compiler writes LF line ends";

  write("netmail/1.msg", message);
  write("seg.ctl", fixture(setup + "seg.ctl"));
  const bool plainFinished = run("seg.ctl LOG:seg.log").row(3) == " Finished";
  const std::string fromPlain = read("netmail/1.msg");
  const std::string plainLog = read("SEG.LOG");

  for (const std::string& bytes : {compilerFile, withCrLf(compilerFile)}) {
    write("netmail/1.msg", message);
    std::filesystem::remove(path("SEG.LOG"));
    write("compiler.ctl", bytes);
    const RunOutcome outcome = run("compiler.ctl LOG:seg.log");
    if (fatal) {
      EXPECT_TRUE(fatalScreenUnder(outcome, "Rewriting nessage number 1"))
          << "the split of SUBMIT fails";
      EXPECT_EQ(read("netmail/1.msg"), message);
      EXPECT_FALSE(exists("SEG.LOG"));
      continue;
    }
    ASSERT_TRUE(plainFinished);
    EXPECT_EQ(outcome.row(3), " Finished");
    EXPECT_EQ(read("netmail/1.msg"), fromPlain);
    EXPECT_EQ(read("SEG.LOG"), plainLog);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CompilerControlFile,
                         ::testing::Values("plain", "crash", "interzone", "hub"),
                         [](const auto& test) { return std::string(test.param); });

TEST_F(ControlRun, LineFeedOnlyControlFileIsRead) {
  write("SEG.CTL",
        "OUTFILE NET442\nNETADDRESS 2:442/0\nMASTER master\nMESSAGES netmail\nSUBMIT 2:24/0\n");
  write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  EXPECT_EQ(outcome.row(3), " Finished");
  EXPECT_EQ(read("SEG.LOG"), kSuccessEntry);
  EXPECT_EQ(read("netmail/1.msg").substr(0, 6), "Morvel");
}

}  // namespace
}  // namespace morvel::testing
