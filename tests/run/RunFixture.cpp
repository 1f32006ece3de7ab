/*
 * Gives each test a new temporary folder and runs the whole program in-process against it, on a
 * console held in memory. A test lays out files with the write helpers, calls run, then checks the
 * returned screen and reads the folder back. The platform lives as long as the fixture, so files
 * and a clock set by the test carry over from one run to the next, while the console starts anew.
 * The screen checks gather every mismatch into one failure message instead of ending at the first.
 */
#include "RunFixture.h"

#include <fstream>
#include <random>
#include <sstream>

#include "app/Driver.h"
#include "console/ScreenStyle.h"
#include "run/Run.h"

namespace morvel::testing {
namespace fs = std::filesystem;
namespace {

// Draws names until one is new. Only a folder that already exists leads to another try; other
// errors, such as a missing temporary directory, throw and end the loop.
fs::path makeFolder() {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  for (;;) {
    std::string name = "morvel-test-";
    for (int i = 0; i < 8; ++i) name += kDigits[random() % 36];
    fs::path folder = fs::temp_directory_path() / name;
    // Made only if it was not there: no other run's folder is taken over.
    if (fs::create_directory(folder)) return folder;
  }
}

// Binary mode keeps CR LF and 0x1A as stored. A file that cannot be opened reads as an empty
// string, so only exists() tells a missing file from an empty one.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

// Both ends are included; a range with first past last passes without looking at a cell.
bool RunOutcome::coloured(int row, int first, int last, ColourPair colours) const {
  for (int column = first; column <= last; ++column) {
    if (!(console.cell(row, column).colours == colours)) return false;
  }
  return true;
}

::testing::AssertionResult fatalBlockAt(const RunOutcome& outcome, int first) {
  // The checks reach from the row above the block to the cursor row seven below its start. With 25
  // rows, 18 is the last start that fits: 18 + 7 = 25.
  if (first < 2 || first + 7 > Console::kRows) {
    return ::testing::AssertionFailure() << "no room for the block from row " << first;
  }
  std::ostringstream differs;
  const auto text = [&](int row, std::string_view want) {
    if (outcome.row(row) != want) {
      differs << "\n  row " << row << " is \"" << outcome.row(row) << "\", not \"" << want << '"';
    }
  };
  const auto colours = [&](int row, int left, int right, ColourPair want, const char* name) {
    if (!outcome.coloured(row, left, right, want)) {
      differs << "\n  row " << row << " columns " << left << "-" << right << " are not " << name;
    }
  };
  // Only the colours of this row are checked here; its text is left to the caller, as
  // fatalScreenUnder does for row 4.
  colours(first - 1, 1, 80, ScreenStyle::Normal, "Normal: the empty Alert line paints nothing");
  text(first, "     FATAL ERROR");
  colours(first, 1, 20, ScreenStyle::Alert, "Alert");
  colours(first, 21, 80, ScreenStyle::Normal, "Normal");
  text(first + 1, " Program Terminated");
  colours(first + 1, 1, 20, ScreenStyle::Alert, "Alert");
  colours(first + 1, 21, 80, ScreenStyle::Normal, "Normal");
  text(first + 2, "");
  text(first + 3, "");
  text(first + 4, " Please send a copy of your .CTL file to the author.");
  colours(first + 4, 1, 80, ScreenStyle::Normal, "Normal");
  text(first + 5, "");
  text(first + 6, "");
  const Console& console = outcome.console;
  if (console.cursorRow() != first + 7 || console.cursorColumn() != 1) {
    differs << "\n  the cursor is at row " << console.cursorRow() << " column "
            << console.cursorColumn() << ", not row " << first + 7 << " column 1";
  }
  if (!(console.colours() == ScreenStyle::Normal)) differs << "\n  the colours left are not Normal";
  if (differs.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differs.str();
}

::testing::AssertionResult fatalScreenUnder(const RunOutcome& outcome, std::string_view status) {
  const std::string statusRow = std::string(" ").append(status);
  std::ostringstream differs;
  if (outcome.row(3) != statusRow) {
    differs << "\n  row 3 is \"" << outcome.row(3) << "\", not \"" << statusRow << '"';
  }
  if (!outcome.row(4).empty()) differs << "\n  row 4 is \"" << outcome.row(4) << "\", not empty";
  if (outcome.bells != 2) differs << "\n  " << outcome.bells << " bells, not 2";
  const ::testing::AssertionResult block = fatalBlockAt(outcome, 5);
  if (!block) differs << block.message();
  if (differs.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differs.str();
}

// The folder must exist before the platform is built on it; the members' order in the class
// ensures that.
RunTest::RunTest() : folder_(makeFolder()), platform_(folder_.string()) {}

RunTest::~RunTest() {
  std::error_code ignored;
  // A test may have taken away the folder's own permissions, which would keep its contents from
  // being removed. The error codes keep a failed cleanup from throwing out of the destructor.
  fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(folder_, ignored);
}

RunOutcome RunTest::run(const std::string& commandTail) {
  // Each process starts with no folder read yet; so does each run here.
  platform_.files().forgetFolders();
  Console console;
  morvel::Run whole(platform_, console, commandTail);
  runMorvel(whole);
  return RunOutcome::of(console);
}

RunOutcome RunOutcome::of(const Console& console) {
  RunOutcome outcome;
  // A copy, because the console that run() passes ends when run() returns.
  outcome.console = console;
  for (int row = 1; row <= Console::kRows; ++row) outcome.rows.push_back(console.rowText(row));
  outcome.bells = console.bells();
  return outcome;
}

void RunTest::write(const std::string& relative, const std::string& bytes) const {
  const fs::path file = path(relative);
  fs::create_directories(file.parent_path());
  // Replaces what the file held. The unnamed stream closes at the end of this statement, so the
  // bytes are there for the next run.
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string RunTest::read(const std::string& relative) const {
  return readFile(path(relative));
}

bool RunTest::exists(const std::string& relative) const {
  // Looks at the name itself without following a link, so a link whose target is gone still
  // exists.
  return fs::exists(fs::symlink_status(path(relative)));
}

std::map<std::string, std::string> RunTest::snapshot() const {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
    // This test follows links: a link to a regular file is listed with its target's bytes, while
    // folders and FIFOs are left out.
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder_).generic_string()] = readFile(entry.path());
    }
  }
  return files;
}

void RunTest::writeControlFile(const std::string& relative, const std::string& origin,
                               const std::string& submit, const std::string& messages) {
  write(relative, "OUTFILE NET442\r\nNETADDRESS " + origin + "\r\nMASTER master\r\nMESSAGES " +
                      messages + "\r\nSUBMIT " + submit + "\r\n");
}

std::string RunTest::storedMessage(const std::string& from, const std::string& subject,
                                   const std::string& text) {
  // The header stays 190 bytes as long as each replacement is as long as what it replaces, and the
  // text starts right after it. A sender has 36 bytes before the next field overwrites it:
  // "Someone" fills bytes 0 to 6 and byte 7 stays NUL.
  std::string header(190, '\0');
  header.replace(0, from.size(), from);
  header.replace(36, 11, "Coordinator");
  header.replace(72, subject.size(), subject);
  header.replace(144, 19, "22 Dec 26  12:29:04");
  header[186] = '\x91';
  header[187] = '\x01';
  return header + text;
}

std::string fixture(const std::string& relative) {
  return readFile(fs::path(MORVEL_FIXTURES) / relative);
}

}  // namespace morvel::testing
