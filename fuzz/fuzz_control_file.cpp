// The control file reader over fuzzed bytes: whatever it keeps must have the
// shape the later stages rely on.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "config/ControlFile.h"
#include "text/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  morvel::MemorySource source(bytes);
  const auto settings = morvel::readControlSettings(source);
  if (!settings) return 0;

  check(!settings->outFile.empty() && !settings->netAddress.empty(), "an empty value kept");
  check(!settings->submitAddress.empty(), "an empty destination");
  check(settings->submitAddress.find(' ') == std::string::npos, "a blank in the destination");
  check(!settings->masterDir.empty() && settings->masterDir.back() == '\\',
        "MASTER without its backslash");
  check(!settings->messagesDir.empty() && settings->messagesDir.back() == '\\',
        "MESSAGES without its backslash");
  check(settings->submitFlags == morvel::upperCased(settings->submitFlags), "flags not upper case");
  check(settings->submitFlags.empty() || settings->submitFlags.front() != ' ',
        "flags with a blank first");
  const int expected = (morvel::contains(settings->submitFlags, "CRASH") ? 2 : 0) +
                       (morvel::contains(settings->submitFlags, "HOLD") ? 512 : 0);
  check(settings->attributeExtra == expected, "attribute bits do not match the flags");
  for (const std::string* value : {&settings->outFile, &settings->netAddress, &settings->masterDir,
                                   &settings->messagesDir, &settings->submitAddress}) {
    check(value->find('\0') == std::string::npos, "a NUL in a value");
    check(value->front() != ' ', "a value with a blank first");
    check(value->find(morvel::kCommentMark) == std::string::npos, "a comment in a value");
  }
  // Whole values end before their trailing blanks and tabs; SUBMIT's first
  // word ends at a blank alone, so a tab may end it.
  for (const std::string* value : {&settings->outFile, &settings->netAddress}) {
    check(value->back() != ' ' && value->back() != '\t', "a value with a blank or tab last");
  }
  return 0;
}
