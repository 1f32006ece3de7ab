/*
 * Checks how DOS paths are refused, split into names and cut back to their folder. Each test runs
 * a table of literal paths through one function and prints the path on a mismatch, so a new case
 * is a new row.
 */
#include "dos/DosPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/Failure.h"

namespace morvel {
namespace {

using namespace std::string_literals;

// The s suffix keeps the zero byte in the last name. As a plain literal it would end there and
// become "A", which is accepted.
TEST(DosPath, RefusedNames) {
  const std::string refused[] = {
      "",     "A\x01.MSG", "A\x1F",   "A\tB", "NET\\*.MSG", "NET\\?.MSG", "A<B", "A>B",  "A|B",
      "A\"B", "NET:X",     "C:NET:X", "C::X", "1:X",        "\\C:X",      ":X",  "CC:X", "A\0B"s,
  };
  for (const std::string& text : refused) {
    EXPECT_THROW(parseDosPath(text), Failure) << "'" << text << "'";
  }
}

struct Parsed {
  const char* text;
  bool fromRoot;
  std::vector<std::string> steps;
};

// The row of bytes from 0x80 up guards the unsigned comparison: as signed chars they would count
// as below 0x20 and be refused.
TEST(DosPath, DrivesAndSeparators) {
  const Parsed cases[] = {
      {"C:\\MNL\\N442.CTL", true, {"MNL", "N442.CTL"}},
      {"c:\\mnl\\n442.ctl", true, {"mnl", "n442.ctl"}},
      {"C:N442.CTL", false, {"N442.CTL"}},
      {"N442.CTL", false, {"N442.CTL"}},
      {"/home/fido/mnl/n442.ctl", true, {"home", "fido", "mnl", "n442.ctl"}},
      {"SEG/SUB\\N442.CTL", false, {"SEG", "SUB", "N442.CTL"}},
      {"\\\\/SEG//\\\\N442.CTL\\", true, {"SEG", "N442.CTL"}},
      {"NETMAIL\\", false, {"NETMAIL"}},
      {"C:", false, {}},
      {"C:\\", true, {}},
      {"..\\UP.MSG", false, {"..", "UP.MSG"}},
      {"NAME WITH BLANKS.MSG", false, {"NAME WITH BLANKS.MSG"}},
      {"\x80\xE1\xFF.MSG", false, {"\x80\xE1\xFF.MSG"}},
  };
  for (const Parsed& c : cases) {
    const DosPath path = parseDosPath(c.text);
    EXPECT_EQ(path.fromRoot, c.fromRoot) << c.text;
    EXPECT_EQ(path.steps, c.steps) << c.text;
  }
}

// In "C:SEG.LOG" no separator is found, so the two bytes of the drive remain. In the row ending in
// two separators, these are skipped first, and the cut falls after the separator before OLD.
TEST(DosPath, FolderOfAPathKeepsItsDriveAndSeparators) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"SEG.LOG", ""},
      {"C:SEG.LOG", "C:"},
      {"C:\\SEG.LOG", "C:\\"},
      {"\\SEG.LOG", "\\"},
      {"LOGS\\SEG.LOG", "LOGS\\"},
      {"LOGS//SEG.LOG", "LOGS//"},
      {"C:\\MNL\\LOGS\\SEG.LOG", "C:\\MNL\\LOGS\\"},
      {"LOGS\\OLD\\\\", "LOGS\\"},  // the last name is a folder's
      {"..\\SEG.LOG", "..\\"},
      {"\\", "\\"},
      {"C:", "C:"},
      {"C:\\", "C:\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(dosFolderOf(c.path), c.folder) << c.path;
}

}  // namespace
}  // namespace morvel
