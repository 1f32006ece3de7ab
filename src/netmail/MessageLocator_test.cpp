/*
 * Tests the reading of the subject on its own, then the walk down the message numbers, either
 * alone through locate or as part of a complete run. The tests check which message is chosen and
 * also which names the folder holds afterwards, since the walk deletes empty files and must leave
 * no trace of the numbers it tried. The last test puts the scan and the walk together on the
 * compiler's own messages.
 */
#include "netmail/MessageLocator.h"

#include <regex>
#include <set>
#include <string>

#include "RunFixture.h"
#include "netmail/FolderScan.h"
#include "netmail/MessageLocator_test.h"
#include "text/Failure.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The fixture's builder of stored messages, for tests outside a fixture.
struct Messages : RunTest {
  using RunTest::storedMessage;
};

// Has no NUL within it, so a subject that overruns its field takes in the whole date.
const std::string kDate = "22 Dec 26  12:29:04";  // what storedMessage puts at offset 144

TEST(Subject, EveryLengthThatFitsItsField) {
  // 71 characters and the closing NUL fill the 72-byte field exactly.
  for (std::size_t length = 0; length <= 71; ++length) {
    const std::string subject(length, static_cast<char>('a' + length % 26));
    EXPECT_EQ(subjectOf(Messages::storedMessage("MakeNL", subject)), subject) << length;
  }
}

TEST(Subject, FullFieldRunsOnUntilTheFirstNul) {
  // 72 characters leave no room for a NUL, so reading goes on into the date at 144 and stops at
  // the NUL after it: 72 + 19 = 91 characters.
  const std::string subject(72, 'S');
  EXPECT_EQ(subjectOf(Messages::storedMessage("MakeNL", subject)), subject + kDate);
}

TEST(Subject, ShortFiles) {
  const std::string bytes = std::string(72, 'h') + "subject and no NUL at all";
  // Up to 72 bytes the file ends before the subject's first byte, and the missing bytes count as
  // NUL. The 73rd byte is the first to show up in the subject.
  for (std::size_t size = 0; size <= 72; ++size)
    EXPECT_EQ(subjectOf(bytes.substr(0, size)), "") << size;
  EXPECT_EQ(subjectOf(bytes.substr(0, 73)), "s");
  EXPECT_EQ(subjectOf(bytes), "subject and no NUL at all");
}

TEST(Subject, EveryOtherByteTakenUnchanged) {
  // Line ends and 0x1A mean something when the first line is read as text, but the subject is
  // taken as bytes.
  const std::string odd = "\r\n\x1A\x01\xE1\xFF ";
  EXPECT_EQ(subjectOf(Messages::storedMessage("MakeNL", odd)), odd);
}

TEST(Subject, EndsByOffset32766OrFails) {
  // Here the text ends just at the last permitted offset, and 32,694 characters are left after the
  // 72 bytes in front. With one byte more that offset holds a character, and the search would have
  // to go on past the limit.
  EXPECT_EQ(subjectOf(std::string(32'766, 'x')).size(), 32'766u - 72);
  EXPECT_EQ(subjectOf(std::string(32'766, 'x') + '\0').size(), 32'766u - 72);
  EXPECT_THROW(subjectOf(std::string(32'767, 'x')), Failure);
  EXPECT_THROW(subjectOf(std::string(100'000, 'x')), Failure);
}

const std::string kPlainSubject = "/fido/mnl/plain/outbound/NET442.359";

// The walk goes from 15 over the missing 14 and the foreign 13 to 12. The set of names at the end
// shows that trying 14 left no 14.msg behind.
TEST_F(Locator, WalksDownPastOthersAndAGap) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("netmail/12.msg", compilerMessage());
  const std::string from13 = storedMessage("Peter Probe", "Re: segment");
  const std::string from15 = storedMessage("Karin Beispiel", "Node application");
  write("netmail/13.msg", from13);
  write("netmail/15.msg", from15);
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  EXPECT_EQ(outcome.row(3), " Finished");
  EXPECT_TRUE(rewritten("netmail/12.msg"));
  // One byte more than the subject is compared, so a longer text with the same start would fail.
  EXPECT_EQ(read("netmail/12.msg").substr(72, kPlainSubject.size() + 1), kPlainSubject + '\0');
  EXPECT_EQ(read("netmail/13.msg"), from13);
  EXPECT_EQ(read("netmail/15.msg"), from15);
  EXPECT_EQ(namesIn("netmail"), (std::set<std::string>{"12.msg", "13.msg", "15.msg"}));
}

// The walk stops at 17 at once. Neither the older compiler message 16 nor the empty 5 is reached,
// so the empty file is not deleted either.
TEST_F(Locator, CompilersMessageOnTopTouchesNothingElse) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("netmail/17.msg", compilerMessage());
  write("netmail/16.msg", compilerMessage());
  write("netmail/3.msg", storedMessage("Peter Probe", "Hi"));
  write("netmail/5.msg", "");
  auto before = snapshot();
  EXPECT_EQ(run("seg.ctl LOG:seg.log").row(3), " Finished");
  auto after = snapshot();
  EXPECT_TRUE(rewritten("netmail/17.msg"));
  // Erasing a name that is not in a snapshot does nothing, so the same two lines serve for both.
  for (auto* files : {&before, &after}) {
    files->erase("netmail/17.msg");
    files->erase("SEG.LOG");
  }
  EXPECT_EQ(after, before);
  EXPECT_EQ(namesIn("netmail"), (std::set<std::string>{"16.msg", "17.msg", "3.msg", "5.msg"}));
}

// Empty files are deleted only as far as the walk gets: 3 lies above the message found and goes, 1
// lies below it and stays.
TEST_F(Locator, EmptyFileAboveIsDeletedOneBelowIsKept) {
  write("netmail/3.msg", "");
  write("netmail/2.msg", compilerMessage());
  write("netmail/1.msg", "");
  const Located located = locate(3);
  ASSERT_TRUE(located.found);
  EXPECT_EQ(located.number, 2);
  EXPECT_EQ(located.subject, kPlainSubject);
  EXPECT_EQ(namesIn("netmail"), (std::set<std::string>{"1.msg", "2.msg"}));
  EXPECT_EQ(read("netmail/1.msg"), "");
  EXPECT_EQ(read("netmail/2.msg"), compilerMessage()) << "the walk itself changes no message";
}

// 20.msg would match but lies above the start. From 15 down to 5 eleven numbers have no file, and
// none of them may remain as an empty one.
TEST_F(Locator, NeverLooksAboveItsStart) {
  write("netmail/20.msg", compilerMessage());
  write("netmail/4.msg", storedMessage("MakeNL 3.5.1", "lower"));
  const Located located = locate(15);
  ASSERT_TRUE(located.found);
  EXPECT_EQ(located.number, 4);
  EXPECT_EQ(located.subject, "lower");
  EXPECT_EQ(namesIn("netmail"), (std::set<std::string>{"20.msg", "4.msg"}));
}

// One message and whether its first line marks it as the compiler's; what names the case in the
// test's output.
struct FirstLine {
  const char* what;
  std::string message;
  bool counts;
};

// GoogleTest finds this by the parameter's type and prints the short name in place of the raw
// bytes. It has to stay in the namespace of FirstLine to be found.
void PrintTo(const FirstLine& c, std::ostream* out) {
  *out << c.what;
}

class FirstLineTest : public Locator, public ::testing::WithParamInterface<FirstLine> {};

// 1.msg is the compiler's in every case, so the walk always finds something and the number gives
// the verdict: 2 when the message on top counts, 1 when it was passed over.
TEST_P(FirstLineTest, DecidesWhoseMessageItIs) {
  write("netmail/1.msg", compilerMessage());
  write("netmail/2.msg", GetParam().message);
  const Located located = locate(2);
  ASSERT_TRUE(located.found);
  EXPECT_EQ(located.number, GetParam().counts ? 2 : 1);
  EXPECT_EQ(read("netmail/2.msg"), GetParam().message);
  EXPECT_EQ(read("netmail/1.msg"), compilerMessage());
}

// The first line runs on through the header's NULs, which are dropped, until a CR or 0x1A. That is
// why a mark in the subject, or in the text before the first CR, counts as much as one in the
// sender's name.
INSTANTIATE_TEST_SUITE_P(
    Table, FirstLineTest,
    ::testing::Values(
        FirstLine{"the compiler's name", Messages::storedMessage("MakeNL 3.5.1", "x"), true},
        FirstLine{"lower case in the subject", Messages::storedMessage("Joe", "sent by makenl"),
                  true},
        FirstLine{"in the text before the first CR",
                  Messages::storedMessage("Joe", "Hi", "made by mAkEnL\rbye\r"), true},
        FirstLine{"an LF does not end the line", Messages::storedMessage("Joe\n", "MAKENL"), true},
        FirstLine{"nor does LF CR", Messages::storedMessage("Joe\n\r", "MAKENL"), true},
        FirstLine{"NULs inside the word are dropped", Messages::storedMessage("MAK\0ENL"s, "x"),
                  true},
        FirstLine{"a CR before it hides it", Messages::storedMessage("Joe\r", "MAKENL"), false},
        FirstLine{"0x1A before it hides it", Messages::storedMessage("Joe\x1A", "MAKENL"), false},
        FirstLine{"after the first CR", Messages::storedMessage("Joe", "Hi", "Hello\rMAKENL\r"),
                  false},
        FirstLine{"someone else", Messages::storedMessage("Joe", "MAKE NL"), false},
        FirstLine{"no header at all", "just text\r\n", false}));

// After the one message that isn't the compiler's the number falls to 0 and the walk ends, without
// trying a message 0.
TEST_F(Locator, OnlyOneProbeWhenTheStartIsOne) {
  const std::string other = storedMessage("Joe", "Hi");
  write("netmail/1.msg", other);
  const Located located = locate(1);
  EXPECT_FALSE(located.found);
  EXPECT_EQ(read("netmail/1.msg"), other);
  EXPECT_EQ(namesIn("netmail"), std::set<std::string>{"1.msg"});
  EXPECT_TRUE(exists("WALK.LOG")) << "the no-message entry was written";
}

// A 0x1A as the very first byte ends the run instead of passing the message over. The good message
// below must not be used in its place, and no log entry is written.
TEST_F(Locator, FirstByte1AIsFatal) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("netmail/1.msg", compilerMessage());
  const std::string broken = "\x1A" + compilerMessage().substr(1);
  write("netmail/2.msg", broken);
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  EXPECT_TRUE(fatalScreenUnder(outcome, "Reading Config files"));
  EXPECT_EQ(read("netmail/2.msg"), broken);
  EXPECT_EQ(read("netmail/1.msg"), compilerMessage());
  EXPECT_FALSE(exists("SEG.LOG"));
}

// The control file spells the folder NetMail while it is netmail on disk, and the message names
// are in lower case; both must still be found.
TEST_F(Locator, LowerCaseNamesOnDiskAreFound) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0", "NetMail");
  write("netmail/17.msg", compilerMessage());
  write("netmail/3.msg", storedMessage("Joe", "Hi"));
  EXPECT_EQ(run("seg.ctl LOG:seg.log").row(3), " Finished");
  EXPECT_TRUE(rewritten("netmail/17.msg"));
  EXPECT_EQ(namesIn("netmail"), (std::set<std::string>{"17.msg", "3.msg"}));
}

// 15 is passed over and 14 is rewritten under its own spelling, with no 14.msg beside it. The walk
// ends there, so the empty 12.msg survives.
TEST_F(Locator, OtherSpellingsAreWalkedUnderTheirOwnNames) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("netmail/15.Msg", storedMessage("Joe", "Hi"));
  write("netmail/14.mSG", compilerMessage());
  write("netmail/12.msg", "");
  write("netmail/11.msg", compilerMessage());
  EXPECT_EQ(run("seg.ctl LOG:seg.log").row(3), " Finished");
  EXPECT_TRUE(rewritten("netmail/14.mSG"));
  EXPECT_EQ(namesIn("netmail"), (std::set<std::string>{"11.msg", "12.msg", "14.mSG", "15.Msg"}));
}

// The listing counts 0017 as 17, but the walk then asks for 17.msg, which isn't there. It goes on
// down to 0 without a find, and 0017.msg stays as it was.
TEST_F(Locator, LeadingZerosAreCountedButNeverProbed) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("netmail/0017.msg", compilerMessage());
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  EXPECT_EQ(outcome.row(2), " Unable to locate any MNL messages");
  EXPECT_EQ(read("netmail/0017.msg"), compilerMessage());
  EXPECT_EQ(namesIn("netmail"), std::set<std::string>{"0017.msg"});
}

// The messages the compiler itself left, found by listing and walk.
TEST_F(Locator, RealCompilerMessagesAndTheirSubjects) {
  const struct {
    const char* setup;
    const char* subject;
  } setups[] = {
      {"plain", "/fido/mnl/plain/outbound/NET442.359"},
      {"crash", "/fido/mnl/crash/outbound/NET442.359"},
      {"interzone", "/fido/mnl/interzone/outbound/NET442.359"},
      {"hub", "/fido/mnl/hub/outbound/HUB100.359"},
      {"existing", "/fido/mnl/existing/outbound/NET442.359"},
      {"notifyself", "/fido/mnl/notifyself/outbound/NET442.359"},
  };
  for (const auto& setup : setups) {
    const fs::path source = fs::path(MORVEL_FIXTURES) / "compiler" / setup.setup;
    // Each round puts another setup's messages in the same place, so the last round's have to go
    // first.
    fs::remove_all(path("netmail"));
    fs::copy(source / "netmail", path("netmail"), fs::copy_options::recursive);
    // The folder was replaced without the platform's file system taking part, so what it remembers
    // of the last round must be dropped.
    platform_.files().forgetFolders();
    std::smatch number;
    // Kept in a variable because the match refers to this text and is still read after the walk.
    const std::string expect = fixture(std::string("compiler/") + setup.setup + "/expect.json");
    ASSERT_TRUE(std::regex_search(expect, number, std::regex("\"number\": *([0-9]+)")));

    Console console;
    // Qualified because inside a test class the plain name Run finds GoogleTest's own member
    // function.
    morvel::Run both(platform_, console, "");
    both.context.settings.messagesDir = "NETMAIL\\";
    both.context.logPath = "WALK.LOG";
    // The order matters: the scan sets the number from which the walk starts down.
    scanNetmailFolder(both);
    locateCompilerMessage(both);
    EXPECT_EQ(both.context.messageNumber, std::stof(number[1])) << setup.setup;
    EXPECT_EQ(both.context.subject, setup.subject) << setup.setup;
    EXPECT_FALSE(exists("x.lax"));
  }
}

}  // namespace
}  // namespace morvel::testing
