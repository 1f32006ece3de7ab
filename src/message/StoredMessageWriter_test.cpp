/*
 * Runs the program on messages left by the compiler and compares the rewritten file byte for byte
 * with one assembled here from fields, words and kludge lines. Snapshots of the run's folder taken
 * before and after show that nothing but the message and the log changes, and that a failed run
 * changes nothing. The later tests look at single header fields by their offsets.
 */
#include "message/StoredMessageWriter.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "RunFixture.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPid = "\x01PID: Morvel Ver 0.1\xE1\r\n";

// A header word as two bytes, low byte first: 0x191 becomes 0x91 0x01. The braces build the string
// from the two characters, so a zero byte is kept.
std::string word(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// Pads with NULs up to the width, and would cut a longer text without leaving it a closing NUL.
std::string field(std::string text, std::size_t width) {
  text.resize(width, '\0');
  return text;
}

// The subject field is the 72 bytes after the two 36-byte names; its text ends at the first NUL.
std::string subjectOfMessage(const std::string& bytes) {
  const std::string field = bytes.substr(72, 72);
  return field.substr(0, field.find('\0'));
}

// The numbers stand in the order in which the header holds them: the destination's node comes
// before the origin's, but the origin's net before the destination's.
struct CompilerSetup {
  const char* folder;
  int number;  // of the compiler's message, as the setup's expect.json has it
  unsigned destNode, origNode, origNet, destNet, origZone, attribute;
  std::string kludges;
};

// The texts take 36 + 36 + 72 + 20 = 164 bytes and the 13 words 26 more, so the attribute lies at
// 186 and the empty line starts at 190.
std::string expectedMessage(const CompilerSetup& s, const std::string& subject,
                            const std::string& stamp) {
  return field("Morvel", 36) + field("Coordinator", 36) + field(subject, 72) + field(stamp, 20) +
         word(0) + word(s.destNode) + word(s.origNode) + word(0) + word(s.origNet) +
         word(s.destNet) + word(0) + word(s.origZone) + word(0) + word(0) + word(0) +
         word(s.attribute) + word(0) + "\r\n" + s.kludges + kPid;
}

bool anyTemporary(const fs::path& folder) {
  return std::ranges::any_of(fs::directory_iterator(folder), [](const fs::directory_entry& entry) {
    return entry.path().filename().string().starts_with(".morvel-");
  });
}

class StoredMessageWriter : public RunTest {
 protected:
  // Can be called once in a test, since copy_file fails when seg.ctl is already there.
  void copySetup(const std::string& folder) {
    const fs::path from = fs::path(MORVEL_FIXTURES) / "compiler" / folder;
    fs::copy(from / "netmail", path("netmail"), fs::copy_options::recursive);
    fs::copy_file(from / "seg.ctl", path("seg.ctl"));
  }
};

class CompilerSetups : public StoredMessageWriter,
                       public ::testing::WithParamInterface<CompilerSetup> {};

TEST_P(CompilerSetups, RewriteTheCompilersMessage) {
  const CompilerSetup& s = GetParam();
  copySetup(s.folder);
  const std::string name = "netmail/" + std::to_string(s.number) + ".msg";
  // Taken before the run, because the run replaces the file the expected subject comes from.
  const std::string subject = subjectOfMessage(read(name));
  ASSERT_FALSE(subject.empty());
  const auto before = snapshot();

  const RunOutcome outcome = run("seg.ctl LOG:seg.log");

  EXPECT_EQ(outcome.row(3), " Finished");
  EXPECT_EQ(outcome.bells, 0);
  EXPECT_EQ(read(name), expectedMessage(s, subject, "22 Dec 26  14:03:27"));
  EXPECT_EQ(read("SEG.LOG"), kSuccessEntry);
  // Everything else is as it was.
  auto after = snapshot();
  // The message and the log are the two files a successful run may change, so they are taken out
  // before the comparison. The log is new and has no counterpart in the first snapshot.
  after.erase(name);
  after.erase("SEG.LOG");
  auto unchanged = before;
  unchanged.erase(name);
  EXPECT_EQ(after, unchanged);
  EXPECT_FALSE(anyTemporary(path("netmail")));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, CompilerSetups,
    ::testing::Values(CompilerSetup{"plain", 1, 0, 0, 442, 24, 2, 0x191, ""},
                      CompilerSetup{"crash", 1, 0, 0, 442, 24, 2, 0x193, ""},
                      CompilerSetup{"interzone", 1, 0, 0, 442, 1, 2, 0x191,
                                    "\x01INTL 1:1/0 2:442/0\r\n"},
                      CompilerSetup{"hub", 1, 0, 100, 442, 442, 2, 0x193, ""},
                      CompilerSetup{"existing", 18, 0, 0, 442, 24, 2, 0x191, ""},
                      CompilerSetup{"notifyself", 2, 0, 0, 442, 24, 2, 0x191, ""}),
    [](const ::testing::TestParamInfo<CompilerSetup>& test) {
      return std::string(test.param.folder);
    });

// Each pair of addresses breaks the rewrite at a different place: a number above 65535, or a
// separator missing or out of order. One copy of the message serves all cases, because no run may
// alter it.
TEST_F(StoredMessageWriter, FailedRunLeavesTheCompilersMessageAsItWas) {
  const struct {
    const char* origin;
    const char* submit;
  } cases[] = {
      {"2:442/65536", "2:24/0"},  // a word out of range
      {"2:442/0", "2:70000/0"},  {"70000:442/0", "2:24/0"}, {"2442/0", "2:24/0"},  // no ":"
      {"2:442/0", "2:24"},                                                         // no "/"
      {"2:442.1/0", "2:24/0"},
  };
  write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  for (const auto& c : cases) {
    writeControlFile("SEG.CTL", c.origin, c.submit);
    // Taken after the control file is written, so that the run alone can make a difference. Equal
    // snapshots also mean that no SEG.LOG was left.
    const auto before = snapshot();
    const RunOutcome outcome = run("seg.ctl LOG:seg.log");
    EXPECT_TRUE(fatalScreenUnder(outcome, "Rewriting nessage number 1"))
        << c.origin << " " << c.submit;
    EXPECT_EQ(snapshot(), before) << c.origin << " " << c.submit;
    EXPECT_FALSE(anyTemporary(path("netmail")));
  }
}

// The rewrite has to end under the very name the message had, with no second spelling or extra
// file beside it. The first six bytes show that it did take place.
TEST_F(StoredMessageWriter, KeepsTheNameAsOnDisk) {
  copySetup("plain");
  run("seg.ctl LOG:seg.log");
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(path("netmail"))) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::set<std::string>{"1.msg"});
  EXPECT_EQ(read("netmail/1.msg").substr(0, 6), "Morvel");
}

TEST_F(StoredMessageWriter, DateStampIsTheClocksAtTheStartOfTheRun) {
  copySetup("plain");
  // The last value, 50, carries the second from 27 up to 28 in the expected stamp.
  platform_.clock = ClockReading{2000, 1, 5, 14, 3, 27, 50};
  run("seg.ctl LOG:seg.log");
  const std::string bytes = read("netmail/1.msg");
  // The stamp has 19 characters, so a NUL fills the 20th byte of its field.
  EXPECT_EQ(bytes.substr(144, 20), std::string("05 Jan 00  14:03:28") + '\0');
}

TEST_F(StoredMessageWriter, PointsFlagsAndALongSubjectThroughAWholeRun) {
  writeControlFile("SEG.CTL", "2:250/12.3", "1:100/0 hold crash");
  const std::string subject(90, 'S');
  // The compiler's own subjects fit; this one does not end within its field.
  write("netmail/7.msg", storedMessage("MakeNL 3.5.1", subject, "text\r"));
  run("seg.ctl LOG:seg.log");
  const std::string bytes = read("netmail/7.msg");
  ASSERT_GE(bytes.size(), 190u);
  // Of the 90 characters 71 are kept, which leaves the field's last byte for the NUL.
  EXPECT_EQ(bytes.substr(72, 72), std::string(71, 'S') + '\0');
  EXPECT_EQ(bytes.substr(144, 20), std::string("22 Dec 26  14:03:27") + '\0');
  // 0x393 is the plain setup's 0x191 with 0x202 added.
  EXPECT_EQ(bytes.substr(186, 2), word(0x393));
  // The literal is split after \x01 because F is a hexadecimal digit and would otherwise be read
  // as part of the escape.
  EXPECT_EQ(bytes.substr(190),
            "\r\n\x01"
            "FMPT 3\r\n\x01INTL 1:100/0 2:250/12.3\r\n" +
                kPid);
}

}  // namespace
}  // namespace morvel::testing
