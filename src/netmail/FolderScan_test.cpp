/*
 * Tests the reading of listings first on texts in memory and on recorded interpreter listings,
 * then the whole scan through complete runs. The runs cover the ways out of the scan: a message
 * found, none found, and a command too long to be given to the interpreter. After each of them
 * x.lax has to be gone.
 */
#include "netmail/FolderScan.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "RunFixture.h"
#include "netmail/FolderScan_test.h"
#include "platform/CommandInterpreter.h"

namespace morvel::testing {
namespace {

// Starts from 0, so a result of 0 means that no line gave a usable number.
float highestIn(const std::string& listing) {
  MemorySource source(listing);
  TextReader reader(source);
  return highestListedNumber(reader, 0);
}

TEST(ListingNumbers, HighestWhateverTheOrder) {
  std::vector<std::string> names = {"1", "2", "17"};
  // next_permutation visits all six orders only when it starts from the sorted one, which as text
  // is 1, 17, 2.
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
      {"the highest number a file name can hold", fileLine("9999999"), 9'999'999},
      {"above it: no message could be named so", fileLine("3") + fileLine("10000000"), 3},
      {"above it, written with an exponent", fileLine("3") + "1E7      MSG\r\n", 3},
      {"not a whole number", fileLine("2") + fileLine("12.5"), 2},
  };
  // The exact comparison holds because single precision has every whole number up to 16,777,216,
  // well above the 9,999,999 expected here.
  for (const auto& c : cases) EXPECT_EQ(highestIn(c.listing), c.highest) << c.what;
}

// Recorded listings of a folder with messages, of an empty one and of a missing one. The last two
// must both count as holding no message.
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

// The folder exists but has no message in it. The entry has to be added after the log's old text,
// not written over it.
TEST_F(FolderScan, FolderWithoutMessagesEndsOnTheNoMessageScreen) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("netmail/readme.txt", "x");
  write("SEG.LOG", "old\r\n");
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  expectNoMessageScreen(outcome);
  EXPECT_EQ(read("SEG.LOG"), "old\r\n" + kNoMessageEntry);
  EXPECT_FALSE(exists("x.lax"));
}

// A folder that isn't there ends the run in the same way as an empty one, not on the fatal screen.
TEST_F(FolderScan, MissingFolderEndsOnTheNoMessageScreen) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0", "nowhere");
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  expectNoMessageScreen(outcome);
  EXPECT_EQ(read("SEG.LOG"), kNoMessageEntry);
  EXPECT_FALSE(exists("x.lax"));
}

TEST_F(FolderScan, ListingCommandOf124BytesRunsAnd125IsFatal) {
  const std::string fits(108, 'n');  // with its backslash 109: "dir " + 109 + "*.MSG>x.lax" = 124
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0", fits);
  writeCompilerMessage(fits + "/1.msg");
  EXPECT_EQ(run("seg.ctl LOG:seg.log").row(3), " Finished");
  EXPECT_FALSE(exists("x.lax"));

  // One letter more gives 4 + 110 + 11 = 125 bytes. The length is checked before the interpreter
  // is called, so the message must still be as it was written.
  const std::string longer(109, 'n');
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0", longer);
  writeCompilerMessage(longer + "/1.msg");
  EXPECT_TRUE(fatalScreenUnder(run("seg.ctl LOG:seg.log"), "Reading Config files"));
  EXPECT_EQ(read(longer + "/1.msg"), fixture("compiler/plain/netmail/1.msg"));
  EXPECT_FALSE(exists("x.lax"));
}

TEST_F(FolderScan, NoListingLeftAfterSuccess) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  writeCompilerMessage("netmail/1.msg");
  // The scan removes a stale listing before it asks for a new one, and removes the new one once it
  // is read.
  write("x.lax", "left from an earlier run\r\n");
  EXPECT_EQ(run("seg.ctl LOG:seg.log").row(3), " Finished");
  EXPECT_FALSE(exists("x.lax"));
}

}  // namespace
}  // namespace morvel::testing
