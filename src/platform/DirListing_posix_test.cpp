#include "platform/DirListing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "RunFixture.h"

namespace morvel::testing {
namespace {

// What a 32-bit time_t or off_t would get wrong: netmail files written after
// 2038-01-19 (and after 2106-02-07, past an unsigned 32 bits) and one past
// 4 GiB (sparse) are listed as they are. The times are set through the C
// library, as std::filesystem in a 32-bit libstdc++ cuts them to 32 bits.
TEST_F(RunTest, ListingOfDatesPast2038AndSizesPast4GiB) {
  const struct {
    const char* name;
    std::uint64_t size;
    int year, month, day, hour, minute;
    const char* line;
  } cases[] = {
      {"net/1.msg", 190, 2040, 3, 5, 14, 30, "1        MSG           190 03-05-40   2:30p"},
      {"net/2.msg", 190, 2106, 2, 8, 6, 28, "2        MSG           190 02-08-06   6:28a"},
      {"net/3.msg", 4'294'967'297, 2026, 12, 22, 9, 7,
       "3        MSG 4,294,967,297 12-22-26   9:07a"},
  };
  for (const auto& c : cases) {
    write(c.name, "");
    const std::string file = path(c.name).string();
    ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(c.size)), 0) << file;
    std::tm local{};
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    local.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
  }
  writeDirListing(platform_.files(), "NET\\", "*.MSG", "x.lax");
  const std::string listing = read("x.lax");
  for (const auto& c : cases) {
    EXPECT_NE(listing.find(std::string(c.line) + "\r\n"), std::string::npos)
        << c.line << " not in\n"
        << listing;
  }
}

}  // namespace
}  // namespace morvel::testing
