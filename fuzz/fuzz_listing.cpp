// A folder listing as an interpreter might leave it: the number taken from it
// must be one the walk can start from.
#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "dos/MessageName.h"
#include "netmail/FolderScan.h"

namespace {

float highestIn(std::string_view bytes) {
  morvel::MemorySource source(bytes);
  morvel::TextReader reader(source);
  return morvel::highestListedNumber(reader, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const float highest = highestIn(bytes);
  check(highest >= 0 && highest <= morvel::kHighestMessageNumber, "a number outside the walk");
  check(highest == std::floor(highest), "a number that names no file");
  check(highest == highestIn(bytes.substr(0, bytes.find('\x1A'))), "bytes after 0x1A were read");
  if (highest > 0) {
    const std::string digits = morvel::messageDigits(highest);
    check(digits.size() <= 8 && digits.find_first_not_of("0123456789") == std::string::npos,
          "a number whose digits name no 8.3 file");
  }
  return 0;
}
