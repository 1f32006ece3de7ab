/*
 * Tests how a command tail leads to a screen or to the two paths, at three depths:
 * parseCommandLine alone on a console in memory, commandFormOf on text already prepared, and whole
 * runs in a folder. A screen that ends the run shows itself as a thrown EndRun, after which
 * endingOf() tells from row texts and the cursor which screen it was. The whole runs add what the
 * console cannot show: which files were written, and that odd bytes still end on a known screen.
 */
#include "config/CommandLine.h"

#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "RunFixture.h"
#include "report/Screens.h"

namespace morvel::testing {
namespace {

// Paths is not a screen: endingOf() does not return it, and the table test keeps it when
// parseCommandLine returns without ending the run.
enum class Ending {
  Paths,  // the command line gave both paths and the run went on
  CommandLineError,
  Usage,    // banner and usage text
  Version,  // banner and two blank lines
  NoControlFile,
  Fatal,
  Finished,
  Unknown,
};

std::ostream& operator<<(std::ostream& out, Ending ending) {
  // Indexed by the enumerator's value, so the names must stay in the order of Ending, and a new
  // enumerator needs its name here or the index runs past the array.
  static const char* const kNames[] = {"Paths",    "CommandLineError", "Usage",
                                       "Version",  "NoControlFile",    "Fatal",
                                       "Finished", "Unknown"};
  return out << kNames[static_cast<int>(ending)];
}

// 31 blanks and the one that opens the text put the banner's first letter in column 33.
const std::string kBannerRow = std::string(31, ' ') + " Morvel Ver 0.1\xE1";

// Recognises a screen by a few telling rows, and the first match decides. For the command line's
// own screens the cursor's row is tested too, so a screen cut short or followed by more output is
// not accepted.
Ending endingOf(const Console& console) {
  auto row = [&](int r) { return console.rowText(r); };
  if (row(2) == " Command line error" && row(4) == "Command line syntax:-" &&
      console.cursorRow() == 14) {
    return Ending::CommandLineError;
  }
  if (row(1) == kBannerRow && row(8) == "Command line syntax:-" && console.cursorRow() == 18) {
    return Ending::Usage;
  }
  // Version and usage share the banner in row 1. Here row 8 is empty and the cursor stands in row
  // 9, where the usage screen has its syntax heading and ends in row 18.
  if (row(1) == kBannerRow && row(7).empty() && row(8).empty() && console.cursorRow() == 9) {
    return Ending::Version;
  }
  // rfind from position 0 matches only at the start of the row, so whatever follows the message
  // does not matter.
  if (row(2).rfind(" Unable to locate ctl file ", 0) == 0) return Ending::NoControlFile;
  // The heading is looked for in each row, since the fatal screen is not tied to a fixed one here.
  for (int r = 1; r <= Console::kRows; ++r) {
    if (row(r) == "     FATAL ERROR") return Ending::Fatal;
  }
  if (row(3) == " Finished") return Ending::Finished;
  return Ending::Unknown;
}

// One case of the table. The two paths are compared only where the ending is Paths.
struct Tail {
  std::string tail;
  Ending ending;
  std::string controlPath;
  std::string logPath;
};

std::ostream& operator<<(std::ostream& out, const Tail& c) {
  out << '"';
  for (const char byte : c.tail) {
    // Made unsigned first: where char is signed, a byte such as \xE1 would be negative and its
    // shifted value no valid index into the digits. A CR is printed as \x0D.
    const auto ch = static_cast<unsigned char>(byte);
    if (ch < 0x20 || ch >= 0x7F) {
      out << "\\x"
          << "0123456789ABCDEF"[ch >> 4] << "0123456789ABCDEF"[ch & 15];
    } else {
      out << ch;
    }
  }
  return out << '"';
}

Tail screen(std::string tail, Ending ending) {
  return Tail{std::move(tail), ending, "", ""};
}

Tail paths(std::string tail, std::string controlPath, std::string logPath) {
  return Tail{std::move(tail), Ending::Paths, std::move(controlPath), std::move(logPath)};
}

class CommandLineTails : public RunTest, public ::testing::WithParamInterface<Tail> {};

// The tests run in their order on the upper-cased tail; the first that applies decides.
TEST_P(CommandLineTails, DecideTheScreenOrThePaths) {
  const Tail& c = GetParam();
  Console console;
  // Qualified because GoogleTest's Test class has a member function named Run, which the bare name
  // would find inside this test.
  morvel::Run whole(platform_, console, c.tail);
  // Set by hand, as parseCommandLine is called here without the driver; the banner is expected to
  // show this version.
  whole.context.versionText = std::string(kVersionText);
  Ending ending = Ending::Paths;
  try {
    parseCommandLine(whole);
  } catch (const EndRun&) {
    ending = endingOf(console);
  }
  EXPECT_EQ(ending, c.ending);
  if (c.ending == Ending::Paths) {
    EXPECT_EQ(whole.context.controlPath, c.controlPath);
    EXPECT_EQ(whole.context.logPath, c.logPath);
  }
  // Holds for both outcomes: a screen that changed the colours must have set them back.
  EXPECT_EQ(console.colours(), ScreenStyle::Normal);
}

// The tails with a NUL are built with a length, 20 and 23 bytes, because a plain literal would end
// at the NUL. Text after a CR or NUL does not count, so "\r?" at the end still gives paths. A tab
// is not a blank and stays in the path, and bytes such as \x84 keep their value because only a-z
// are upper-cased.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTails,
    ::testing::Values(
        screen("", Ending::CommandLineError), screen("     ", Ending::CommandLineError),
        screen("\r", Ending::CommandLineError),
        screen("  \rSEG.CTL LOG:X.LOG", Ending::CommandLineError), screen("?", Ending::Usage),
        screen("/?", Ending::Usage), screen("-?", Ending::Usage), screen("ver", Ending::Version),
        screen("-ver", Ending::Version), screen("/Ver", Ending::Version),
        screen("c:\\server\\seg.ctl log:seg.log", Ending::Version),
        screen("seg.ctl LOG:c:\\logs\\server.log", Ending::Version), screen("ver ?", Ending::Usage),
        screen("c:\\server\\seg.ctl LOG:seg?.log", Ending::Usage),
        screen("seg.ctl/LOG:seg.log", Ending::Usage), screen("LOG:seg.log", Ending::Usage),
        screen("   LOG:seg.log", Ending::Usage), screen("seg.ctl", Ending::Usage),
        screen("seg.ctl LOG", Ending::Usage), screen("seg.ctl\r LOG:seg.log", Ending::Usage),
        screen(std::string("seg.ctl\0 LOG:seg.log", 20), Ending::Usage),
        paths("c:\\mnl\\segment\\n442list.ctl log:c:\\mnl\\logs\\net442.log",
              "C:\\MNL\\SEGMENT\\N442LIST.CTL", "C:\\MNL\\LOGS\\NET442.LOG"),
        paths("seg.ctl Log:seg.log", "SEG.CTL", "SEG.LOG"),
        paths("   seg.ctl     LOG:seg.log", "SEG.CTL", "SEG.LOG"),
        paths("seg.ctl LOG:a.log LOG:b.log", "SEG.CTL", "A.LOG LOG:B.LOG"),
        paths("seg.ctl LOG: seg.log  ", "SEG.CTL", " SEG.LOG  "),
        paths("seg.ctl LOG:", "SEG.CTL", ""),
        paths("my seg.ctl LOG:seg.log", "MY SEG.CTL", "SEG.LOG"),
        paths("\tseg.ctl LOG:seg.log", "\tSEG.CTL", "SEG.LOG"),
        paths("seg.ctl\t LOG:seg.log", "SEG.CTL\t", "SEG.LOG"),
        paths("\x84seg\xE1.ctl LOG:\x94.log", "\x84SEG\xE1.CTL", "\x94.LOG"),
        paths("seg.ctl LOG:seg.log\r?", "SEG.CTL", "SEG.LOG"),
        paths(std::string("seg.ctl LOG:seg.log\0VER", 23), "SEG.CTL", "SEG.LOG")));

// morvel-check takes the form from here too, so the order of the tests is pinned.
TEST(CommandForm, FirstTestThatAppliesDecides) {
  // These texts skip commandTextOf, which removes leading blanks. So " " is NoLog here, while a
  // tail of blanks is Empty in a run; " LOG:" has its blank and gives Paths with both paths empty,
  // while the tail "   LOG:seg.log" above loses it and ends on the usage.
  const struct {
    const char* text;
    CommandForm form;
  } kCases[] = {
      {"", CommandForm::Empty},
      {" ", CommandForm::NoLog},
      {"VER ? LOG:X", CommandForm::Usage},
      {"SERVER\\SEG.CTL LOG:X", CommandForm::Version},
      {"SEG.CTL LOG:VER.LOG", CommandForm::Version},
      {"SEG.CTL LOG:?", CommandForm::Usage},
      {"SEG.CTL", CommandForm::NoLog},
      {"LOG:X", CommandForm::NoLog},
      {"SEG.CTL LOG:", CommandForm::Paths},
      {" LOG:", CommandForm::Paths},
  };
  for (const auto& c : kCases) EXPECT_EQ(commandFormOf(c.text), c.form) << c.text;
}

class CommandLine : public RunTest {
 protected:
  // Every entry under the folder, folders and empty files included.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      names.insert(std::filesystem::relative(entry.path(), folder_).string());
    }
    return names;
  }
};

// The folder holds a complete setup, so a run that went on past its screen would have a message to
// rewrite and would be noticed. Names are compared beside contents to catch a new folder as well.
TEST_F(CommandLine, ScreensEndingTheRunWriteNoFile) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  const auto before = snapshot();
  const auto names = entries();
  for (const char* tail : {"", "   ", "?", "seg.ctl LOG:seg.log /?", "VER",
                           "seg.ctl LOG:server.log", "seg.ctl/LOG:seg.log", "seg.ctl"}) {
    const RunOutcome outcome = run(tail);
    EXPECT_NE(endingOf(outcome.console), Ending::Unknown) << tail;
    EXPECT_EQ(snapshot(), before) << tail;
    EXPECT_EQ(entries(), names) << tail;
    EXPECT_EQ(outcome.bells, 0) << tail;
  }
  EXPECT_FALSE(exists("x.lax"));
}

// The control file is stored in lower case and must be found under its upper-cased name, while the
// log, which does not exist yet, is created as SEG.LOG.
TEST_F(CommandLine, UpperCasedPathsStillFindTheFilesAndNameTheNewLog) {
  writeControlFile("seg.ctl", "2:442/0", "2:24/0");
  write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  const RunOutcome outcome = run("seg.ctl log:seg.log");
  EXPECT_EQ(endingOf(outcome.console), Ending::Finished);
  EXPECT_EQ(read("SEG.LOG"), kSuccessEntry);
}

// Whatever bytes arrive, the run ends on one of its screens.
TEST_F(CommandLine, OddTailsEndOnAScreen) {
  // Without " LOG:" the length and the bytes make no difference and the usage follows. With it the
  // text becomes paths, and the ending then depends on whether the file system takes them: a name
  // of 5,000 letters or a missing folder ends on the fatal screen.
  const struct {
    std::string tail;
    Ending ending;
  } cases[] = {
      {"\x01\x02\x1B[2J\x7F", Ending::Usage},
      {"\xFF\xFE\x80\x90", Ending::Usage},
      {std::string(100'000, 'a'), Ending::Usage},
      {std::string(100'000, ' '), Ending::CommandLineError},
      {std::string(100'000, '?'), Ending::Usage},
      {std::string(5'000, 'x') + " LOG:" + std::string(5'000, 'y'), Ending::Fatal},
      {"\x07 LOG:\x07", Ending::Fatal},
      {"\x1B[2J LOG:x.log", Ending::Fatal},
      {"\xE1\xE1 LOG:x.log", Ending::NoControlFile},
      {"a\\b\\c\\d\\seg.ctl LOG:x.log", Ending::Fatal},
  };
  for (const auto& c : cases) {
    const RunOutcome outcome = run(c.tail);
    // The tail is cut to 40 bytes for the failure message, as some of them are 100,000 long.
    EXPECT_EQ(endingOf(outcome.console), c.ending) << c.tail.substr(0, 40);
    EXPECT_EQ(outcome.console.colours(), ScreenStyle::Normal);
  }
}

}  // namespace
}  // namespace morvel::testing
