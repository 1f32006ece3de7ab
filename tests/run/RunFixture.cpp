/*
 * Gives each test a fresh temporary folder, runs Morvel in-process on it and reads back what the
 * run left on screen and disk. A test lays out its files with the write helpers, calls run, then
 * checks the returned RunOutcome and the files. The folder lives as long as the fixture, so
 * several runs in one test see each other's files.
 */
#include "RunFixture.h"

#include <fstream>
#include <random>
#include <sstream>

#include "app/Driver.h"
#include "run/Run.h"

namespace morvel::testing {
namespace fs = std::filesystem;
namespace {

fs::path makeFolder() {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  for (;;) {
    std::string name = "morvel-test-";
    for (int i = 0; i < 8; ++i) name += kDigits[random() % 36];
    const fs::path folder = fs::temp_directory_path() / name;
    // Made only if it was not there: no other run's folder is taken over.
    if (fs::create_directory(folder)) return folder;
  }
}

// A file that cannot be opened reads as an empty string, so a test that must tell missing from
// empty asks exists as well.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

// Both ends are included; a range with first above last counts as alike.
bool RunOutcome::coloured(int row, int first, int last, ColourPair colours) const {
  for (int column = first; column <= last; ++column) {
    if (!(console.cell(row, column).colours == colours)) return false;
  }
  return true;
}

// folder_ is declared before platform_, so the folder exists by the time the platform is given its
// path.
RunTest::RunTest() : folder_(makeFolder()), platform_(folder_.string()) {}

// Owner rights come back first, since a folder that a test made read-only could not be emptied.
// Errors go to ignored because a destructor must not throw.
RunTest::~RunTest() {
  std::error_code ignored;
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
  outcome.console = console;
  for (int row = 1; row <= Console::kRows; ++row) outcome.rows.push_back(console.rowText(row));
  outcome.bells = console.bells();
  return outcome;
}

void RunTest::write(const std::string& relative, const std::string& bytes) const {
  const fs::path file = path(relative);
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string RunTest::read(const std::string& relative) const {
  return readFile(path(relative));
}

bool RunTest::exists(const std::string& relative) const {
  // The link itself is asked about, not its target, so a dangling link counts as there.
  return fs::exists(fs::symlink_status(path(relative)));
}

std::map<std::string, std::string> RunTest::snapshot() const {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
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
  std::string header(190, '\0');
  // Each replace covers as many bytes as it puts in, so the header stays 190 bytes and the text
  // starts at offset 190. A sender longer than 36 bytes would be partly overwritten by the next
  // field.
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
