#include "check/SetupCheck.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "RunFixture.h"
#include "TestSystem.h"
#include "app/Driver.h"
#include "platform/DiskFileSystem.h"
#include "platform/EntryState.h"
#include "text/Text.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

// The touch creates no file behind a link to nothing: the run ends on the
// fatal screen, and the check says so without making the file either.
TEST_F(RunTest, ControlFileLinkedToNothingCannotBeCreated) {
  fs::create_directory(folder_ / "ctl");
  fs::create_symlink("nowhere.ctl", folder_ / "ctl" / "N442.CTL");
  CheckReport report;
  EXPECT_EQ(checkSetup(platform_, "ctl\\n442.ctl LOG:seg.log", report, runMorvel), 1);
  // The verdict's last row: the path that the run's open found nothing at.
  const std::string& last = report.lines().back();
  EXPECT_EQ(last, "    " + path("ctl/N442.CTL").string() + ": no such file") << last;
  EXPECT_FALSE(exists("ctl/nowhere.ctl"));
}

// The check reads the folder as the built-in listing would; what COMSPEC's
// program lists it cannot know, and says so.
TEST_F(RunTest, ComspecIsNamedAsWhatTheCheckCannotKnow) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  platform_.comspecSetting = "/bin/true";
  CheckReport report;
  checkSetup(platform_, "seg.ctl LOG:seg.log", report, runMorvel);
  std::string all;
  // The wrapped rows joined back.
  for (const std::string& line : report.lines()) all.append(" ").append(trimBlanks(line));
  EXPECT_NE(all.find("COMSPEC names \"/bin/true\": Morvel starts it to list the netmail folder"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("cannot be foreseen: what COMSPEC's /bin/true lists"), std::string::npos)
      << all;
}

// A read of a folder moves its access time once it is older than the
// folder's change (relatime): the check's reads leave them where they were.
TEST_F(RunTest, TheCheckMovesNoFoldersAccessTime) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  write("netmail/2.msg", storedMessage("Someone", "Hello"));
  constexpr std::int64_t kLongAgo = 946'684'800'000'000'000;  // 2000-01-01
  for (const fs::path& folder : {folder_, path("netmail")}) setAccessTime(folder, kLongAgo);
  CheckReport report;
  EXPECT_NE(checkSetup(platform_, "seg.ctl LOG:seg.log", report, runMorvel), kCheckFails)
      << report.lines().back();
  for (const fs::path& folder : {folder_, path("netmail")}) {
    EXPECT_EQ(entryState(folder.string()).accessed, kLongAgo) << folder;
  }
}

// What COMSPEC names decides the run: the check agrees where it can know,
// and claims no rewrite where only the program's listing could tell.
TEST_F(RunTest, ComspecVerdictsAgreeWithTheRun) {
  write("not-executable.sh", "#!/bin/sh\n");
  write("silent.sh", "#!/bin/sh\nexit 0\n");
  fs::permissions(path("silent.sh"), fs::perms::owner_all);
  fs::create_directory(path("folder"));
  const struct {
    std::string comspec;
    const char* verdict;  // the start of the check's last line
  } cases[] = {
      {path("no-such-program").string(),
       "A run would fail: the fatal screen, under \"Reading Config files\": start"},
      {"no-such-program",
       "A run would fail: the fatal screen, under \"Reading Config files\": start"},
      {path("folder").string(),
       "A run would fail: the fatal screen, under \"Reading Config files\": start"},
      {path("not-executable.sh").string(),
       "A run would fail: the fatal screen, under \"Reading Config files\": start"},
      {path("silent.sh").string(), "A run cannot be foreseen: what COMSPEC's"},
      {"silent.sh", "A run cannot be foreseen: what COMSPEC's"},
  };
  for (const auto& c : cases) {
    writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
    write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
    platform_.comspecSetting = c.comspec;
    platform_.files().forgetFolders();
    CheckReport report;
    EXPECT_EQ(checkSetup(platform_, "seg.ctl LOG:seg.log", report, runMorvel), 1) << c.comspec;
    // The verdict's rows after the last empty one, joined back.
    std::string verdict;
    for (const std::string& line : report.lines()) {
      verdict =
          line.empty() ? std::string() : verdict + (verdict.empty() ? "" : " ") + trimBlanks(line);
    }
    EXPECT_EQ(verdict.rfind(c.verdict, 0), 0u) << verdict;
    const RunOutcome outcome = run("seg.ctl LOG:seg.log");
    EXPECT_TRUE(fatalScreenUnder(outcome, "Reading Config files")) << c.comspec;
    EXPECT_EQ(read("netmail/1.msg"), fixture("compiler/plain/netmail/1.msg")) << c.comspec;
  }
}

}  // namespace
}  // namespace morvel::testing

namespace morvel::testing {
namespace {

// A subject in DOS form is for the mailer to map: the check says where
// Morvel's own mapping would find it.
TEST_F(RunTest, ADosPathInTheSubjectIsNamedForTheMailerToMap) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("netmail/1.msg", storedMessage("Someone", "Hi"));
  std::string message = fixture("compiler/plain/netmail/1.msg");
  const std::string subject = "C:OUT\\NET442.359";  // the drive's own folder: here
  message.replace(72, 72, std::string(72, '\0'));
  message.replace(72, subject.size(), subject);
  write("netmail/2.msg", message);
  write("out/net442.359", "segment");
  CheckReport report;
  EXPECT_EQ(checkSetup(platform_, "seg.ctl LOG:seg.log", report, runMorvel), kCheckWarns);
  std::string all;
  for (const std::string& line : report.lines()) all.append(" ").append(trimBlanks(line));
  EXPECT_NE(all.find("a DOS path: the mailer must map it itself (binkd's ftrans)"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("Morvel's own mapping finds " + path("out/net442.359").string() +
                     ": a file of 7 bytes"),
            std::string::npos)
      << all;
}

}  // namespace
}  // namespace morvel::testing

namespace morvel::testing {
namespace {

// The system tells who holds a lock: the check names the process, its
// program and its user, here this very test.
TEST_F(RunTest, TheHolderOfALockIsNamed) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  DiskFileSystem other(folder_.string());
  auto locks = other.lockFolders("NETMAIL\\", "NOWHERE\\", {});
  CheckReport report;
  checkSetup(platform_, "seg.ctl LOG:seg.log", report, runMorvel);
  std::string all;
  for (const std::string& line : report.lines()) all.append(" ").append(trimBlanks(line));
  const std::string holder = "it holds the lock on " + platform_.files().hostPath("netmail\\") +
                             " (process " + std::to_string(getpid()) + ", ";
  EXPECT_NE(all.find(holder), std::string::npos) << all;
  EXPECT_NE(all.find(", user "), std::string::npos) << all;
}

}  // namespace
}  // namespace morvel::testing
