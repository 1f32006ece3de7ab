#include "HostileFolder.h"

#include <string>

#include "text/Failure.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

// A killed run leaves its temporary file; the next run in the folder takes
// it away, and nothing else.
TEST_F(HostileFolder, LeftoverTemporariesOfTheRewriteAreRemoved) {
  setup();
  write("netmail/.morvel-0123456789.tmp", "half a message");
  write("netmail/.morvel-abcdefghij.tmp", "");
  write("netmail/.morvel-short.tmp", "not ours");
  write("netmail/morvel-0123456789.tmp", "not ours");
  fs::create_directories(path("netmail/.morvel-folder0000.tmp"));
  EXPECT_EQ(run("seg.ctl LOG:seg.log").row(3), " Finished");
  EXPECT_FALSE(exists("netmail/.morvel-0123456789.tmp"));
  EXPECT_FALSE(exists("netmail/.morvel-abcdefghij.tmp"));
  for (const char* kept : {"netmail/.morvel-short.tmp", "netmail/morvel-0123456789.tmp",
                           "netmail/.morvel-folder0000.tmp"}) {
    EXPECT_TRUE(exists(kept)) << kept;
  }
}

// A hard link planted at x.lax between its delete and its creation would be
// filled with the listing: the listing is only ever made as a new file.
TEST_F(HostileFolder, ListingIsNeverWrittenIntoAFileFoundThere) {
  write("keep.txt", "keep");
  fs::create_hard_link(path("keep.txt"), path("x.lax"));
  EXPECT_THROW(platform_.files().createForWriting("x.lax"), Failure);
  EXPECT_EQ(read("keep.txt"), "keep");
}

// The first line of a message is searched however long it is, and never
// held whole: a gigabyte of it costs no more memory than a line of ten.
TEST_F(HostileFolder, LongFirstLineIsSearchedWhole) {
  setup();
  const std::string line(3 << 20, 'x');
  write("netmail/19.msg", storedMessage("Someone", "long", line + "\r\nMAKENL"));
  EXPECT_EQ(run("seg.ctl LOG:seg.log").row(3), " Finished");
  EXPECT_EQ(read("netmail/19.msg"), storedMessage("Someone", "long", line + "\r\nMAKENL"));
  EXPECT_EQ(read("netmail/18.msg").substr(0, 7), std::string("Morvel\0", 7));

  write("netmail/19.msg", storedMessage("Someone", "long", line + "makenl\r\n"));
  EXPECT_EQ(run("seg.ctl LOG:seg.log").row(3), " Finished");
  EXPECT_EQ(read("netmail/19.msg").substr(0, 7), std::string("Morvel\0", 7));
}

}  // namespace
}  // namespace morvel::testing
