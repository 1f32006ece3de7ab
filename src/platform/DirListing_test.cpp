/*
 * Compares the text of the built-in listing with exact DOS lines, using files whose sizes and
 * times the tests set themselves. Each test has writeDirListing write a file, splits it at CR LF
 * with linesOf and looks for the expected lines. The order of the file lines is not checked,
 * because it is the folder's own.
 */
#include "platform/DirListing.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "RunFixture.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

class DirListing : public RunTest {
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
    // A negative value lets mktime work out whether daylight saving time applied on that date, so
    // the listed hour equals the one passed in.
    local.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
    fs::last_write_time(path(relative), std::chrono::file_clock::from_sys(when));
  }

  static std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The start moves past each CR LF. After the last one it must equal the text's size, otherwise
    // an unfinished line is left over.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
    return lines;
  }
};

// Name 1-8, extension 10-12, size 13-26, date 28-35, time 38-43, as MS-DOS 6.22 lines them up.
TEST_F(DirListing, BuiltInListingHasTheDosColumns) {
  write("net/1.msg", std::string(190, 'x'));
  write("net/17.MSG", std::string(1234, 'x'));
  write("net/big.Msg", "");
  // Resizing gives the file its length without building that many bytes in memory.
  fs::resize_file(path("net/big.Msg"), 1'234'567);
  write("net/readme.txt", "not listed");
  write("net/toolongname.msg", "not 8.3");
  write("net/two.dots.msg", "not 8.3");
  // A folder whose name fits the pattern must not be listed as a file.
  fs::create_directories(path("net/9.msg"));
  setModified("net/1.msg", 2026, 12, 22, 12, 14);
  setModified("net/17.MSG", 2026, 12, 22, 9, 7);
  // Five past midnight must show as 12:05a, while 12:14 shows as 12:14p.
  setModified("net/big.Msg", 2024, 1, 1, 0, 5);

  writeDirListing(platform_.files(), "NET\\", "*.MSG", "x.lax");
  const std::vector<std::string> lines = linesOf(read("x.lax"));

  std::multiset<std::string> fileLines;
  for (const std::string& line : lines) {
    // File lines begin with the name in column 1; a header or summary line begins with a blank or
    // is empty, so this test keeps just the files.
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

TEST_F(DirListing, BuiltInListingWithoutMatchesSaysFileNotFound) {
  write("empty/readme.txt", "x");
  writeDirListing(platform_.files(), "EMPTY\\", "*.MSG", "x.lax");
  std::vector<std::string> lines = linesOf(read("x.lax"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "File not found"), 1);
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.empty() || line[0] == ' ' || line == "File not found") << line;
  }
  std::filesystem::remove(path("x.lax"));
  // A folder that does not exist gives the same text as one without a match, not an error.
  writeDirListing(platform_.files(), "NOWHERE\\", "*.MSG", "x.lax");
  lines = linesOf(read("x.lax"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "File not found"), 1);
}

// A size wider than its 14 columns pushes the rest of the line along rather
// than lose a digit; a pattern no 8.3 name can match lists nothing.
TEST_F(DirListing, WideSizesAndImpossiblePatterns) {
  write("net/1.msg", "");
  std::error_code error;
  fs::resize_file(path("net/1.msg"), 12'345'678'901'234, error);
  // File systems limit the size of a file, so a refused resize skips the test instead of failing
  // it.
  if (error) GTEST_SKIP() << "this file system holds no file of 12 TB: " << error.message();
  setModified("net/1.msg", 2026, 12, 22, 12, 14);
  writeDirListing(platform_.files(), "NET\\", "*.MSG", "x.lax");
  const std::vector<std::string> lines = linesOf(read("x.lax"));
  // The size takes 14 digits and 4 commas, 18 characters in a field of 14, so the date starts in
  // column 32 instead of 28.
  EXPECT_EQ(
      std::count(lines.begin(), lines.end(), "1        MSG12,345,678,901,234 12-22-26  12:14p"), 1);

  fs::remove(path("x.lax"));
  writeDirListing(platform_.files(), "NET\\", "*.M*", "x.lax");
  const std::vector<std::string> none = linesOf(read("x.lax"));
  EXPECT_EQ(std::count(none.begin(), none.end(), "File not found"), 1);
}

}  // namespace
}  // namespace morvel::testing
