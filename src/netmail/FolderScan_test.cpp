#include "netmail/FolderScan.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <ctime>
#include <set>
#include <sstream>
#include <string>

#include "RunFixture.h"
#include "platform/CommandInterpreter.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

float highestIn(const std::string& listing) {
  MemorySource source(listing);
  TextReader reader(source);
  return highestListedNumber(reader, 0);
}

// File lines as the DOS interpreter writes them.
std::string fileLine(const std::string& base) {
  std::string name = base;
  name.resize(9, ' ');
  return name + "MSG           190 12-22-26  12:14p\r\n";
}

TEST(ListingNumbers, HighestWhateverTheOrder) {
  std::vector<std::string> names = {"1", "2", "17"};
  std::sort(names.begin(), names.end());
  do {
    std::string listing = " Directory of C:\\NET\r\n\r\n";
    for (const std::string& name : names) listing += fileLine(name);
    EXPECT_EQ(highestIn(listing), 17) << listing;
  } while (std::next_permutation(names.begin(), names.end()));
}

TEST(ListingNumbers, Table) {
  const struct {
    const char* what;
    std::string listing;
    float highest;
  } cases[] = {
      {"digits then letters", fileLine("12AB"), 12},
      {"a letter first", fileLine("ABC"), 0},
      {"leading zeros", fileLine("0017"), 17},
      {"blank-first lines are skipped, digits or not",
       fileLine("3") + "        2 file(s)          1,424 bytes\r\n 99\r\n", 3},
      {"empty lines", "\r\n\r\n" + fileLine("4") + "\r\n", 4},
      {"nothing after column 8 enters the number", "1        234         190\r\n", 1},
      {"a full eight-digit name field", "00000123MSG\r\n", 123},
      {"the notice when nothing matches", "File not found\r\n", 0},
      {"nothing after 0x1A is read", fileLine("5") + "\x1A" + fileLine("17"), 5},
      {"a smaller number later changes nothing", fileLine("9") + fileLine("8"), 9},
  };
  for (const auto& c : cases) EXPECT_EQ(highestIn(c.listing), c.highest) << c.what;
}

TEST(ListingNumbers, RealInterpreterListings) {
  const struct {
    const char* file;
    float highest;
  } cases[] = {
      {"dosbox-net-msg.lax", 17},
      {"dosbox-net-all.lax", 17},
      {"dosbox-empty-msg.lax", 0},
      {"dosbox-missing-msg.lax", 0},
  };
  for (const auto& c : cases) {
    const std::string listing = fixture(std::string("listings/") + c.file);
    EXPECT_EQ(highestIn(listing), c.highest) << c.file;
  }
}

class FolderScan : public RunTest {
 protected:
  // A local modification time, so that the listing's date and time are known.
  void setModified(const std::string& relative, int year, int month, int day, int hour,
                   int minute) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    const timeval times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(utimes(path(relative).c_str(), times), 0);
  }

  // An executable shell script in the run's folder, as COMSPEC.
  std::string writeInterpreter(const std::string& body) {
    write("interp.sh", "#!/bin/sh\n" + body);
    fs::permissions(path("interp.sh"), fs::perms::owner_all);
    return path("interp.sh").string();
  }

  static std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
    return lines;
  }

  void writeCompilerMessage(const std::string& relative) {
    write(relative, fixture("compiler/plain/netmail/1.msg"));
  }
};

const std::string kNoMessageEntry =
    " Morvel FATAL ERROR\r\n\r\n Unable to locate any valid MNL messages in netmail folder\r\n\r\n";

void expectNoMessageScreen(const RunOutcome& outcome) {
  EXPECT_EQ(outcome.row(1), "");
  EXPECT_EQ(outcome.row(2), " Unable to locate any MNL messages");
  EXPECT_TRUE(outcome.coloured(2, 1, 35, ScreenStyle::Alert));
  EXPECT_TRUE(outcome.coloured(2, 36, 80, ScreenStyle::Normal));
  EXPECT_EQ(outcome.row(3), "");
  EXPECT_EQ(outcome.bells, 2);
}

void expectFatalScreen(const RunOutcome& outcome) {
  EXPECT_EQ(outcome.row(3), " Reading Config files");
  EXPECT_EQ(outcome.row(5), "     FATAL ERROR");
  EXPECT_EQ(outcome.row(6), " Program Terminated");
  EXPECT_EQ(outcome.row(9), " Please send a copy of your .CTL file to the author.");
  EXPECT_EQ(outcome.bells, 2);
}

// Name 1-8, extension 10-12, size 13-26, date 28-35, time 38-43, as MS-DOS 6.22 lines them up.
TEST_F(FolderScan, BuiltInListingHasTheDosColumns) {
  write("net/1.msg", std::string(190, 'x'));
  write("net/17.MSG", std::string(1234, 'x'));
  write("net/big.Msg", "");
  fs::resize_file(path("net/big.Msg"), 1'234'567);
  write("net/readme.txt", "not listed");
  write("net/toolongname.msg", "not 8.3");
  write("net/two.dots.msg", "not 8.3");
  fs::create_directories(path("net/9.msg"));
  setModified("net/1.msg", 2026, 12, 22, 12, 14);
  setModified("net/17.MSG", 2026, 12, 22, 9, 7);
  setModified("net/big.Msg", 2024, 1, 1, 0, 5);

  runInterpreterCommand(platform_, "dir NET\\*.MSG>x.lax");
  const std::vector<std::string> lines = linesOf(read("x.lax"));

  std::multiset<std::string> fileLines;
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] != ' ') fileLines.insert(line);
  }
  EXPECT_EQ(fileLines, (std::multiset<std::string>{
                           "1        MSG           190 12-22-26  12:14p",
                           "17       MSG         1,234 12-22-26   9:07a",
                           "BIG      MSG     1,234,567 01-01-24  12:05a",
                       }));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0][0], ' ') << "the header begins with a blank";
}

TEST_F(FolderScan, BuiltInListingWithoutMatchesSaysFileNotFound) {
  write("empty/readme.txt", "x");
  runInterpreterCommand(platform_, "dir EMPTY\\*.MSG>x.lax");
  std::vector<std::string> lines = linesOf(read("x.lax"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "File not found"), 1);
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.empty() || line[0] == ' ' || line == "File not found") << line;
  }
  runInterpreterCommand(platform_, "dir NOWHERE\\*.MSG>x.lax");
  lines = linesOf(read("x.lax"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "File not found"), 1);
}

TEST_F(FolderScan, FolderWithoutMessagesEndsOnTheNoMessageScreen) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("netmail/readme.txt", "x");
  write("SEG.LOG", "old\r\n");
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  expectNoMessageScreen(outcome);
  EXPECT_EQ(read("SEG.LOG"), "old\r\n" + kNoMessageEntry);
  EXPECT_FALSE(exists("x.lax"));
}

TEST_F(FolderScan, MissingFolderEndsOnTheNoMessageScreen) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0", "nowhere");
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  expectNoMessageScreen(outcome);
  EXPECT_EQ(read("SEG.LOG"), kNoMessageEntry);
  EXPECT_FALSE(exists("x.lax"));
}

TEST_F(FolderScan, InterpreterThatCannotStartIsFatal) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  writeCompilerMessage("netmail/1.msg");
  write("not-executable.sh", "#!/bin/sh\n");
  for (const std::string& comspec :
       {path("no-such-program").string(), path("not-executable.sh").string(), folder_.string()}) {
    platform_.comspec = comspec;
    expectFatalScreen(run("seg.ctl LOG:seg.log"));
    EXPECT_FALSE(exists("SEG.LOG")) << comspec;
    EXPECT_FALSE(exists("x.lax")) << comspec;
  }
}

TEST_F(FolderScan, InterpreterThatLeavesNoListingIsFatal) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  writeCompilerMessage("netmail/1.msg");
  // A listing from an earlier run must not stand in for the missing one.
  write("x.lax", fileLine("1"));
  platform_.comspec = writeInterpreter("exit 0\n");
  expectFatalScreen(run("seg.ctl LOG:seg.log"));
  EXPECT_FALSE(exists("x.lax"));
  EXPECT_FALSE(exists("SEG.LOG"));
  EXPECT_EQ(read("netmail/1.msg"), fixture("compiler/plain/netmail/1.msg"));
}

TEST_F(FolderScan, InterpretersListingIsUsed) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  writeCompilerMessage("netmail/1.msg");
  writeCompilerMessage("netmail/5.msg");
  // A DOS-style interpreter names its listing in upper case and lists only 1.
  platform_.comspec = writeInterpreter(
      "printf '%s|%s|%s\\n' \"$#\" \"$1\" \"$2\" > args.txt\n"
      "printf ' Directory of NETMAIL\\r\\n\\r\\n1        MSG           217 12-22-26  12:14p\\r\\n' "
      "> X.LAX\n");
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  EXPECT_EQ(outcome.row(3), " Finished");
  EXPECT_EQ(read("args.txt"), "2|/C|dir netmail\\*.MSG>x.lax\n");
  EXPECT_NE(read("netmail/1.msg"), fixture("compiler/plain/netmail/1.msg"));
  EXPECT_EQ(read("netmail/5.msg"), fixture("compiler/plain/netmail/1.msg"));
  EXPECT_FALSE(exists("X.LAX"));
  EXPECT_FALSE(exists("x.lax"));
}

TEST_F(FolderScan, FolderThatCouldNameMoreIsRefusedBeforeTheInterpreterStarts) {
  for (const std::string folder : {"net&mail", "net|mail", "net<mail", "net\"mail"}) {
    writeControlFile("SEG.CTL", "2:442/0", "2:24/0", folder);
    platform_.comspec = writeInterpreter("touch started\n");
    expectFatalScreen(run("seg.ctl LOG:seg.log"));
    EXPECT_FALSE(exists("started")) << folder;
  }
}

TEST_F(FolderScan, ListingCommandOf124BytesRunsAnd125IsFatal) {
  const std::string fits(108, 'n');  // with its backslash 109: "dir " + 109 + "*.MSG>x.lax" = 124
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0", fits);
  writeCompilerMessage(fits + "/1.msg");
  EXPECT_EQ(run("seg.ctl LOG:seg.log").row(3), " Finished");
  EXPECT_FALSE(exists("x.lax"));

  const std::string longer(109, 'n');
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0", longer);
  writeCompilerMessage(longer + "/1.msg");
  expectFatalScreen(run("seg.ctl LOG:seg.log"));
  EXPECT_EQ(read(longer + "/1.msg"), fixture("compiler/plain/netmail/1.msg"));
  EXPECT_FALSE(exists("x.lax"));
}

TEST_F(FolderScan, NoListingLeftAfterSuccess) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  writeCompilerMessage("netmail/1.msg");
  write("x.lax", "left from an earlier run\r\n");
  EXPECT_EQ(run("seg.ctl LOG:seg.log").row(3), " Finished");
  EXPECT_FALSE(exists("x.lax"));
}

}  // namespace
}  // namespace morvel::testing
