/*
 * Runs the setup check on real folders and holds its status and report rows against what the same
 * setup should do in a run. A test fills folder_ from a fixture setup or with small files of its
 * own, calls check() for the status and the rows, then looks for text with mentions() or reads the
 * ending with verdictOf(), both of which undo the wrapping. Where a verdict is compared with a
 * real run, the check goes first, because the run rewrites the message that the check has to
 * judge. Further tests take the state of the folder before and after a check, or hold locks
 * through a second DiskFileSystem, to show that a check changes nothing and does not wait.
 */
#include "check/SetupCheck.h"

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "RunFixture.h"
#include "TestSystem.h"
#include "app/Driver.h"
#include "platform/DiskFileSystem.h"
#include "platform/EntryState.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

// These names serve both as folder names under the compiler fixtures and as test names. The
// parameterised tests branch on "hub", the setup whose run is expected to fail.
const char* const kSetups[] = {"plain", "crash", "interzone", "hub", "existing", "notifyself"};

// The stored original of a setup. Tests copy from it or read it for comparison, and write to
// folder_ instead.
fs::path setupFolder(const std::string& setup) {
  return fs::path(MORVEL_FIXTURES) / "compiler" / setup;
}

// Picks the first "number" key followed by digits out of expect.json, so "number": 18 gives 18,
// and gives 0 where there is none. The text is kept in a named string because the match holds
// iterators into it until stoi has read the digits.
int expectedNumber(const std::string& setup) {
  std::smatch match;
  const std::string json = fixture("compiler/" + setup + "/expect.json");
  if (!std::regex_search(json, match, std::regex("\"number\": *([0-9]+)"))) return 0;
  return std::stoi(match[1]);
}

// The compiler's file with the comments cut from its five keyword lines, LF kept.
std::string withoutComments(const std::string& control) {
  // Built once and reused for later calls. regex_match must cover the whole line, so a keyword
  // counts only at the line's very start and with a blank after it; other lines pass through as
  // they are.
  static const std::regex keywordLine("^(outfile|submit|netaddress|master|messages) .*",
                                      std::regex::icase);
  std::istringstream lines(control);
  std::string fixed;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, keywordLine)) {
      // Without a semicolon find gives npos and substr keeps the whole line. "OUTFILE x ; note"
      // becomes "OUTFILE x " here, and the next step takes off the blank left at its end.
      line = line.substr(0, line.find(';'));
      line.erase(line.find_last_not_of(' ') + 1);
    }
    // getline drops the LF, so it is put back here; a last line that had none gains one.
    fixed += line + "\n";
  }
  return fixed;
}

// Everything a look at the disk shows of an entry, the bytes aside.
struct Entry {
  EntryState::Kind kind;
  std::uint64_t size;
  bool writable;
  std::int64_t modified, accessed, changed;
  // Compares all the members, so a single moved time is enough to make two listings differ.
  bool operator==(const Entry&) const = default;
};

// Adds to RunTest what the check's tests share: copying a setup in, calling the check, and listing
// the folder with its times.
class SetupCheckTest : public RunTest {
 protected:
  // Copies the setup's contents into folder_ itself, not into a subfolder. No overwrite option is
  // given, so a file already standing there under the same name makes the copy throw; call this
  // before writing changed files.
  void copySetup(const std::string& setup) {
    fs::copy(setupFolder(setup), folder_, fs::copy_options::recursive);
  }

  // Forgets the folders first, because tests change the disk between uses of the same platform_.
  // Callers start status at -1, which is none of the check's statuses, so a value left unset
  // cannot pass for a result. The rows are returned by value, as the report ends with this call.
  std::vector<std::string> check(const std::string& tail, int& status) {
    platform_.files().forgetFolders();
    CheckReport report;
    status = checkSetup(platform_, tail, report, runMorvel);
    return report.lines();
  }

  // Names, kinds, sizes, access and all three times of the folder and all in it.
  std::map<std::string, Entry> entries() const {
    std::map<std::string, Entry> found;
    auto add = [&](const fs::path& p) {
      const EntryState e = entryState(p.string());
      // Keys are paths relative to folder_, so the folder itself is filed under ".". The map sorts
      // them, which keeps the order of the directory walk out of the comparison.
      found[fs::relative(p, folder_).string()] = {
          e.kind, e.size, e.writable, e.modified, reliableAccessTime(e), e.changed};
    };
    // The recursive iterator does not give its own starting folder, so that one is added by hand.
    add(folder_);
    for (const auto& e : fs::recursive_directory_iterator(folder_)) add(e.path());
    return found;
  }
};

// The verdict, joined back from its wrapped rows.
std::string verdictOf(const std::vector<std::string>& lines) {
  std::string verdict;
  // Walks up from the last row to the nearest empty one and puts each row in front of what it has.
  // A continuation row starts with four blanks; dropping three leaves one as the blank between the
  // words.
  for (auto line = lines.rbegin(); line != lines.rend() && !line->empty(); ++line) {
    verdict = (line->starts_with("    ") ? line->substr(3) : *line) + verdict;
  }
  return verdict;
}

// Ends each row with LF so that a search text can span rows: "\n  " in it means the next row of
// the report, while a wrapped sentence is searched for as one line. Only breaks followed by six
// blanks are joined, so a row indented by four, such as "\n    does not exist", still counts as a
// row of its own.
bool mentions(const std::vector<std::string>& lines, const std::string& text) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  // Wrapped rows go on four columns further in; join them back for the search.
  all = std::regex_replace(all, std::regex("\n      "), " ");
  return all.find(text) != std::string::npos;
}

// The count in the heading of the warnings; 0 where there is none.
int warningCount(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // "Warnings (" is 10 characters long, so the number starts at position 10, and stoi stops at
    // the first character after its digits.
    if (line.starts_with("Warnings (")) return std::stoi(line.substr(10));
  }
  return 0;
}

// For tests where the run must reach "Finished" and warnings beside it do not matter.
bool finishes(int status) {
  return status == kCheckFinishes || status == kCheckWarns;
}

// Runs its tests once for each name in kSetups.
class CompilerSetup : public SetupCheckTest, public ::testing::WithParamInterface<const char*> {};

// The compiler's own file as it stands: the check's verdict is the run's, and
// nothing in its comments is taken for a trap.
TEST_P(CompilerSetup, TheCompilersOwnFileGetsTheRunsVerdict) {
  const std::string setup = GetParam();
  copySetup(setup);
  const int number = expectedNumber(setup);
  const std::string name = "netmail/" + std::to_string(number) + ".msg";
  // Taken before anything else happens, to show later whether the run rewrote the message or left
  // it alone.
  const std::string original = read(name);
  int status = -1;
  const auto lines = check("compiler.ctl LOG:seg.log", status);
  // No row may be longer than 80 bytes, which is why the longer texts below have to be searched
  // for with the wrapping undone.
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  const RunOutcome outcome = run("compiler.ctl LOG:seg.log");
  if (setup == "hub") {
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(mentions(lines,
                         "line 8: the SUBMIT address \"442/0\" has no zone: Morvel's split "
                         "refuses it and the run ends on the fatal screen; write instead: SUBMIT "
                         "2:442/0 crash"));
    // Only the start is compared, since the reason follows it. "nessage" is spelled here as in the
    // heading that fatalScreenUnder looks for below, so the two have to change together.
    EXPECT_TRUE(verdictOf(lines).starts_with(
        "A run would fail: the fatal screen, under \"Rewriting nessage number "))
        << verdictOf(lines);
    EXPECT_TRUE(fatalScreenUnder(outcome, "Rewriting nessage number " + std::to_string(number)));
    EXPECT_EQ(read(name), original);
    return;
  }
  // The setups' subjects name segment files of the compiler's own machine,
  // and four have their submission in message 1: warnings, and no trap of
  // the control file.
  EXPECT_EQ(status, kCheckWarns) << lines.back();
  // A submission in message 1 brings the message 1 warning on top of the one for the missing
  // attachment, so 2; under another number only the attachment's remains, so 1.
  EXPECT_EQ(warningCount(lines), number == 1 ? 2 : 1);
  EXPECT_TRUE(mentions(lines, "the subject names /fido/mnl/" + setup +
                                  "/outbound/NET442.359, which does not exist"));
  // Comparing the two booleans tests both directions: the warning must be there for message 1 and
  // must be absent for other numbers.
  EXPECT_EQ(mentions(lines, "the run would rewrite message 1, and crashmail never exports"),
            number == 1);
  // This verdict is short enough to stay on one row, so the last row can be compared whole without
  // verdictOf.
  EXPECT_EQ(lines.back(), "A run would rewrite message " + std::to_string(number) + " (netmail\\" +
                              std::to_string(number) + ".MSG).");
  EXPECT_EQ(outcome.row(3), " Finished");
  EXPECT_NE(read(name), original);
}

// Cutting the comments must not change the outcome: "hub" still fails for its address, and the
// other setups still finish. For those, the message written through the cut file must also equal
// the one written through the setup's own seg.ctl.
TEST_P(CompilerSetup, WithoutItsCommentsTheCheckAndTheRunAgree) {
  const std::string setup = GetParam();
  copySetup(setup);
  write("fixed.ctl", withoutComments(read("compiler.ctl")));
  const int number = expectedNumber(setup);
  const std::string name = "netmail/" + std::to_string(number) + ".msg";
  const std::string original = read(name);

  int status = -1;
  const auto lines = check("fixed.ctl LOG:seg.log", status);
  if (setup == "hub") {
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(mentions(lines, "the SUBMIT address \"442/0\" has no zone"));
    EXPECT_TRUE(fatalScreenUnder(run("fixed.ctl LOG:seg.log"),
                                 "Rewriting nessage number " + std::to_string(number)));
    EXPECT_EQ(read(name), original);
    return;
  }
  EXPECT_TRUE(finishes(status)) << lines.back();
  EXPECT_EQ(lines.back(), "A run would rewrite message " + std::to_string(number) + " (netmail\\" +
                              std::to_string(number) + ".MSG).");

  // Morvel reads the fixed file as it reads the setup's own seg.ctl.
  EXPECT_EQ(run("seg.ctl LOG:seg.log").row(3), " Finished");
  const std::string fromSegment = read(name);
  // Puts the submission back as the compiler left it, so that both runs start from the same
  // message. Without this the second run would meet a message already rewritten by the first.
  write(name, original);
  EXPECT_EQ(run("fixed.ctl LOG:seg.log").row(3), " Finished");
  EXPECT_EQ(read(name), fromSegment);
  // Rules out that the two results are equal merely because neither run touched the message.
  EXPECT_NE(read(name), original);
}

// The last argument turns the setup's name into the end of the test's name, as in
// Fixtures/CompilerSetup.WithoutItsCommentsTheCheckAndTheRunAgree/hub. GoogleTest accepts only
// letters, digits and underscores there, and no name twice, which limits what a setup folder can
// be called.
INSTANTIATE_TEST_SUITE_P(Fixtures, CompilerSetup, ::testing::ValuesIn(kSetups),
                         [](const auto& test) { return std::string(test.param); });

// Compares the folder before and after a check in two ways, by times and attributes and by bytes,
// on a setup where a run would delete, create and rewrite files. The report must still name those
// steps.
TEST_F(SetupCheckTest, TheFolderIsUnchangedAfterACheck) {
  copySetup("existing");
  // Empty messages above the compiler's, a number missing between them, and
  // an old listing: a run would delete, probe and replace each.
  const std::map<std::string, std::string> extra = {
      {"fixed.ctl", withoutComments(fixture("compiler/existing/compiler.ctl"))},
      {"netmail/21.msg", ""},
      {"netmail/19.msg", ""},
      {"x.lax", "old listing\r\n"}};
  for (const auto& [name, bytes] : extra) write(name, bytes);
  // Nothing here has been read since it was written, so a read would show in
  // its access time; the folders are read once, as any look at them reads them.
  entries();
  const auto before = entries();

  int status = -1;
  const auto lines = check("fixed.ctl LOG:seg.log", status);

  // The times are compared before snapshot() collects the files' bytes, since that reading could
  // itself move access times.
  EXPECT_EQ(entries(), before);
  auto expectedBytes = extra;
  // Builds the expected content from the stored fixture, not from folder_, so that a change made
  // before the first look would show too. Folders are skipped because the comparison is of file
  // contents.
  for (const auto& e : fs::recursive_directory_iterator(setupFolder("existing"))) {
    if (!e.is_regular_file()) continue;
    const std::string name = fs::relative(e.path(), setupFolder("existing")).generic_string();
    expectedBytes[name] = fixture("compiler/existing/" + name);
  }
  EXPECT_EQ(snapshot(), expectedBytes);
  EXPECT_TRUE(finishes(status)) << lines.back();
  // The run's own steps, in its order, on the paths as the run maps them.
  FileSystem& files = platform_.files();
  // One search text holding both rows, so it also proves that the deletion is reported directly
  // before the writing.
  EXPECT_TRUE(mentions(
      lines, "deletes " + files.hostPath("x.lax") + "\n  writes " + files.hostPath("x.lax")));
  // The walk goes down from the highest number: 21 is empty, 20 has no file, 19 is empty, and 18
  // is the first with content. The literal is split after \xFA because a hex escape takes in all
  // the hex digits that follow, and the 3 would become part of it.
  EXPECT_TRUE(mentions(lines,
                       "message 21: empty; deleted\n"
                       "  message 20: no file; made as an empty probe and deleted\n"
                       "  message 19: empty; deleted\n"
                       "  message 18: 217 bytes, from \"MakeNL\xFA"
                       "3.5.1\", the compiler's message\n"
                       "  rewrites " +
                           files.hostPath("netmail\\18.MSG")));
}

TEST_F(SetupCheckTest, AControlFileThatIsMissingIsNotCreated) {
  int status = -1;
  const auto lines = check("n442.ctl LOG:seg.log", status);
  EXPECT_EQ(status, 1);
  // Looked for in upper case, since the command tail is upper-cased before its paths are used.
  EXPECT_FALSE(exists("N442.CTL"));
  EXPECT_EQ(lines.back(),
            "A run would fail: no usable control file: \"Unable to locate ctl file\"");
}

// The folder in the path does not exist, so the file could not even be created. That is a
// different ending from a control file that is merely missing, which gets a message of its own.
TEST_F(SetupCheckTest, AControlFileThatCannotBeCreatedEndsOnTheFatalScreen) {
  int status = -1;
  const auto lines = check("nofolder\\n442.ctl LOG:seg.log", status);
  EXPECT_EQ(status, 1);
  // Then the system's own reason.
  EXPECT_TRUE(verdictOf(lines).starts_with(
      "A run would fail: the fatal screen, under \"Reading Config files\": create " +
      platform_.files().hostPath("NOFOLDER\\N442.CTL") + ": "))
      << verdictOf(lines);
  EXPECT_FALSE(exists("nofolder"));
}

// One setup serves all the tails, which works because a check leaves the folder as it was. The
// tails without LOG: show that the check still goes on to say what a run with a log would do; "-h"
// is no option and is taken as a control path.
TEST_F(SetupCheckTest, TheCommandLineIsTakenAsMorvelTakesIt) {
  copySetup("plain");
  write("fixed.ctl", withoutComments(read("compiler.ctl")));
  const struct {
    const char* tail;
    int status;
    std::string last;  // the verdict, or its start where the system's reason follows
  } cases[] = {
      {"fixed.ctl", 1,
       "Morvel would show its usage, as the command line has no LOG: part; with a log, a run "
       "would rewrite message 1 (netmail\\1.MSG)."},
      {"fixed.ctl log:seg.log", kCheckWarns, "A run would rewrite message 1 (netmail\\1.MSG)."},
      {"-h", 1,
       "Morvel would show its usage, as the command line has no LOG: part; with a log, a run "
       "would fail: no usable control file: \"Unable to locate ctl file\""},
      {"  fixed.ctl   LOG:seg.log", kCheckWarns, "A run would rewrite message 1 (netmail\\1.MSG)."},
      {"fixed.ctl LOG:", 1,
       "A run would fail: the fatal screen, under \"Updating LOG file:\": empty path"},
      {"fixed.ctl LOG:seg?.log", 1,
       "A run would fail: the command line holds \"?\": Morvel shows its banner and usage"},
      {"server/fixed.ctl LOG:seg.log", 1,
       "A run would fail: the command line holds \"VER\": Morvel shows its banner"},
      {"fixed.ctl LOG:nowhere/seg.log", 1,
       "A run would fail: the fatal screen, under \"Updating LOG file:\": create " +
           platform_.files().hostPath("NOWHERE/SEG.LOG") + ": "},
  };
  for (const auto& c : cases) {
    int status = -1;
    const auto lines = check(c.tail, status);
    EXPECT_EQ(status, c.status) << c.tail;
    // An expected text that ends in ": " marks a case where the system's own wording follows, so
    // only the start is compared; the others must match in full.
    if (c.last.ends_with(": ")) {
      EXPECT_TRUE(verdictOf(lines).starts_with(c.last)) << c.tail << ": " << verdictOf(lines);
    } else {
      EXPECT_EQ(verdictOf(lines), c.last) << c.tail;
    }
  }
}

// Both addresses carry a point, and the SUBMIT line carries both flags, so one check shows the
// header words, the attribute bits and the control lines together.
TEST_F(SetupCheckTest, TheHeaderIsShownAsTheWriterBuildsIt) {
  copySetup("interzone");
  write("fixed.ctl",
        "OUTFILE x\nNETADDRESS 2:442/0.3\nMASTER m\nMESSAGES netmail\n"
        "SUBMIT 1:1/0.7 crash hold\n");
  int status = -1;
  const auto lines = check("fixed.ctl LOG:seg.log", status);
  EXPECT_TRUE(finishes(status)) << lines.back();
  // From 2:442/0.3 the words take node 0, net 442 and zone 2, and the point 3 goes to the FMPT
  // line. The destination's zone word is expected to be 0 although the address is in zone 1; the
  // full 1:1/0.7 stands in the INTL line.
  EXPECT_TRUE(mentions(lines,
                       "origin words: origNode 0 origNet 442 origZone 2\n"
                       "  destination words: destNode 0 destNet 1 destZone 0\n"));
  // The sum of the six bits: 0x0001 Private, 0x0002 Crash, 0x0010 FileAttached, 0x0080 KillSent,
  // 0x0100 Local and 0x0200 HoldForPickup give 0x0393. Crash and HoldForPickup come from the two
  // flags on the SUBMIT line.
  EXPECT_TRUE(mentions(lines,
                       "attributes 0x0393: Private, Crash, FileAttached, KillSent, Local, "
                       "HoldForPickup"));
  EXPECT_TRUE(mentions(lines,
                       "^AFMPT 3\n  ^ATOPT 7\n  ^AINTL 1:1/0.7 2:442/0.3\n  ^APID: Morvel "
                       "Ver 0.1\xE1"));
}

// A header word has 16 bits and ends at 65535, so net 70000 cannot be stored. The report points to
// the SUBMIT line, the fifth of the control file, while the verdict gives the error the run itself
// would end on.
TEST_F(SetupCheckTest, ANumberThatDoesNotFitAHeaderWordIsNamed) {
  copySetup("plain");
  write("fixed.ctl",
        "OUTFILE x\nNETADDRESS 2:442/0\nMASTER m\nMESSAGES netmail\n"
        "SUBMIT 2:70000/0\n");
  int status = -1;
  const auto lines = check("fixed.ctl LOG:seg.log", status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(mentions(lines, "line 5: destNet \"70000\" does not fit a header word"));
  EXPECT_EQ(verdictOf(lines),
            "A run would fail: the fatal screen, under \"Rewriting nessage number 1\": header word "
            "out of range");
}

// No setup is copied in, so the netmail folder is absent. The report says so beside the path,
// because the run's own ending speaks only of finding no messages.
TEST_F(SetupCheckTest, AMissingNetmailFolderIsNamed) {
  write("fixed.ctl", "OUTFILE x\nNETADDRESS 2:442/0\nMASTER m\nMESSAGES netmail\nSUBMIT 2:24/0\n");
  int status = -1;
  const auto lines = check("fixed.ctl LOG:seg.log", status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(mentions(lines, "-> " + path("netmail").string() + "\n    does not exist"));
  EXPECT_EQ(verdictOf(lines),
            "A run would fail: no message of the compiler: \"Unable to locate any MNL "
            "messages\"");
}

// The walk starts at 1500, which is not the compiler's, and comes down to message 1. The missing
// numbers 1499 to 2 make the 1498 probes.
TEST_F(SetupCheckTest, AStrayHighNumberIsNamedWithTheProbesItCosts) {
  copySetup("plain");
  write("netmail/1500.msg", storedMessage("Someone", "Hi"));
  int status = -1;
  const auto lines = check("compiler.ctl LOG:seg.log", status);
  EXPECT_TRUE(finishes(status)) << lines.back();
  EXPECT_TRUE(mentions(lines,
                       "message 1500 stands far above the others (the next below it: 1): the "
                       "walk would make 1498 probes, each an empty file created and deleted"));
}

}  // namespace
}  // namespace morvel::testing

namespace morvel::testing {
namespace {

// Another run holds every lock a run would wait for: the check does not wait,
// says so, and still gives the run's verdict.
TEST_F(SetupCheckTest, AnotherRunsLocksAreNamedNotWaitedFor) {
  copySetup("plain");
  write("seg.log", "old entry\r\n");
  // A second file system object on the same folder plays the other run. What it returns is kept in
  // locks and log until the test ends, so the holds last through the check.
  DiskFileSystem other(folder_.string());
  auto locks = other.lockFolders("NETMAIL\\", ".", {});
  const auto log = other.openForUpdate("SEG.LOG", {});
  const auto start = std::chrono::steady_clock::now();
  int status = -1;
  const auto lines = check("compiler.ctl LOG:seg.log", status);
  // The bound is a quarter of the lock wait, so waiting out even one of the three locks would fail
  // the test.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(kLockWaitSeconds / 4));
  EXPECT_TRUE(finishes(status)) << verdictOf(lines);
  FileSystem& files = platform_.files();
  for (const std::string& held :
       {files.hostPath("netmail\\"), files.currentFolder(), files.hostPath("SEG.LOG")}) {
    // Then who holds it, where the system tells.
    const std::string named = "another run is under way: it holds the lock on " + held;
    // The character after the path matters: the current folder's path is also the beginning of the
    // paths inside it, so without the comma or bracket the row for the netmail folder could pass
    // for the current folder's.
    EXPECT_TRUE(mentions(lines, named + ",") || mentions(lines, named + " (")) << held;
  }
}

}  // namespace
}  // namespace morvel::testing

namespace morvel::testing {
namespace {

// A stored message with another subject, the rest byte for byte.
std::string withSubject(std::string message, const std::string& subject) {
  // The subject is a field of 72 bytes at offset 72. It is zeroed first so that no tail of a
  // longer old subject remains: "NET442.359" fills bytes 72 to 81 and leaves zeros up to 143. The
  // subject must fit the 72 bytes, or it would overwrite what follows the field.
  message.replace(72, 72, std::string(72, '\0'));
  message.replace(72, subject.size(), subject);
  return message;
}

// What a run would send wrong, each with what to do instead; and a setup that
// sends right gets no warning at all.
TEST_F(SetupCheckTest, WhatARunWouldSendWrongIsNamedWithWhatToDoInstead) {
  const std::string compilers = fixture("compiler/plain/netmail/1.msg");
  const std::string control = withoutComments(fixture("compiler/plain/compiler.ctl"));
  // Apart from the case about message 1, the compiler's message is stored as number 2, so that the
  // message 1 warning does not mix with the one under test.
  const struct {
    const char* name;
    std::map<std::string, std::string> files;  // beside the plain setup's control file
    const char* tail;
    int status;
    const char* warning;  // "" for none at all
    const char* instead;
  } cases[] = {
      {"a clean submission",
       {{"netmail/1.msg", storedMessage("Someone", "Hi")},
        {"netmail/2.msg", withSubject(compilers, "outbound/NET442.359")},
        {"outbound/NET442.359", "segment\r\n"}},
       "fixed.ctl LOG:seg.log",
       kCheckFinishes,
       "",
       ""},
      {"message 1",
       {{"netmail/1.msg", withSubject(compilers, "NET442.359")}, {"NET442.359", "s"}},
       "fixed.ctl LOG:seg.log",
       kCheckWarns,
       "the run would rewrite message 1, and crashmail never exports message 1",
       "instead: keep message 1 of the netmail folder taken by another message"},
      {"an attachment that is not there",
       {{"netmail/1.msg", storedMessage("Someone", "Hi")},
        {"netmail/2.msg", withSubject(compilers, "outbound/NET442.359")}},
       "fixed.ctl LOG:seg.log",
       kCheckWarns,
       "NET442.359, which does not exist: the mailer would",
       "instead: make sure the compiler's segment file stands there"},
      {"an attachment that is a folder",
       {{"netmail/1.msg", storedMessage("Someone", "Hi")},
        {"netmail/2.msg", withSubject(compilers, "outbound")},
        {"outbound/NET442.359", "s"}},
       "fixed.ctl LOG:seg.log",
       kCheckWarns,
       "outbound, which is not a regular file",
       "instead: make sure"},
      {"a blank after LOG:",
       {{"netmail/2.msg", withSubject(compilers, "NET442.359")}, {"NET442.359", "s"}},
       "fixed.ctl LOG: seg.log",
       kCheckWarns,
       "the log path \"\xFASEG.LOG\" begins or ends with a blank, which Morvel keeps",
       "instead: write the path right after LOG:, as LOG:SEG.LOG"},
      {"a second LOG:",
       {{"netmail/2.msg", withSubject(compilers, "NET442.359")}, {"NET442.359", "s"}},
       "fixed.ctl LOG:seg.log LOG:other.log",
       kCheckFails,
       "holds a second LOG:",
       "instead: give LOG: once"},
      {"a tab before a SUBMIT flag",
       {{"fixed.ctl",
         "OUTFILE x\nNETADDRESS 2:442/0\nMASTER m\nMESSAGES netmail\n"
         "SUBMIT 2:24/0\tHOLD\n"},
        {"netmail/2.msg", withSubject(compilers, "NET442.359")},
        {"NET442.359", "s"}},
       "fixed.ctl LOG:seg.log",
       kCheckWarns,
       "Morvel takes \"2:24/0\xAFHOLD\" as the address and sets no HOLD flag",
       "write instead: SUBMIT 2:24/0 HOLD"},
      {"a mark and a blank before a keyword",
       {{"fixed.ctl",
         "OUTFILE x\nNETADDRESS 2:442/0\n* MASTER m\nMESSAGES netmail\n"
         "SUBMIT 2:24/0\n"},
        {"netmail/2.msg", withSubject(compilers, "NET442.359")},
        {"NET442.359", "s"}},
       "fixed.ctl LOG:seg.log",
       kCheckFails,
       "line 3: the mark \"*\" before MASTER hides the line",
       "write instead: MASTER m"},
      {"VER in a path",
       {{"server/fixed.ctl", control},
        {"netmail/2.msg", withSubject(compilers, "NET442.359")},
        {"NET442.359", "s"}},
       "server/fixed.ctl LOG:seg.log",
       kCheckFails,
       "the command line holds \"VER\"",
       "instead: run Morvel from a folder whose path holds no VER"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty folder. The segment file left by the first case, for example,
    // would otherwise make the missing attachment of a later one exist.
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    write("fixed.ctl", control);
    // Written after the standard control file, so a case that lists its own fixed.ctl replaces it.
    for (const auto& [name, bytes] : c.files) write(name, bytes);
    int status = -1;
    const auto lines = check(c.tail, status);
    EXPECT_EQ(status, c.status) << c.name << ": " << verdictOf(lines);
    // An empty text would be found in any report, so the case without warnings is judged by the
    // count instead and skips the searches.
    if (std::string_view(c.warning).empty()) {
      EXPECT_EQ(warningCount(lines), 0) << c.name;
      continue;
    }
    EXPECT_TRUE(mentions(lines, c.warning)) << c.name;
    EXPECT_TRUE(mentions(lines, c.instead)) << c.name;
  }
}

// A second run on the same folder would take the compiler's notice to the
// coordinator for the submission; the check names the message.
TEST_F(SetupCheckTest, ASecondRunsMessageIsNamedAsNoSubmission) {
  copySetup("notifyself");
  // A real run first, to leave the folder as a finished run leaves it: the submission rewritten
  // and the notice added.
  EXPECT_EQ(run("compiler.ctl LOG:seg.log").row(3), " Finished");
  int status = -1;
  const auto lines = check("compiler.ctl LOG:seg.log", status);
  // Only a warning, because a second run would still reach "Finished"; it would merely rewrite the
  // wrong message.
  EXPECT_EQ(status, kCheckWarns) << verdictOf(lines);
  EXPECT_TRUE(mentions(lines,
                       "message 1, which the run would rewrite, does not look like the compiler's "
                       "submission: it is not marked file-attached"));
  EXPECT_TRUE(mentions(lines, "message 2 above it carries Morvel's header already"));
  // The literal is split before "errors" because its e is a hex digit and would be read as part of
  // the \xFA escape.
  EXPECT_TRUE(mentions(lines,
                       "subject \"net442.ctl\xFAreceived\xFAwith\xFA"
                       "errors\""));
  EXPECT_TRUE(mentions(lines, "instead: run Morvel only right after the compiler has submitted"));
}

}  // namespace
}  // namespace morvel::testing
