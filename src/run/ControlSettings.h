#pragma once

#include <cstdint>
#include <string>

namespace morvel {

// What the run takes from the nodelist compiler's control file.
struct ControlSettings {
  std::string outFile;
  std::string submitAddress;        // the destination, first word of SUBMIT
  std::string submitFlags;          // the rest of SUBMIT, upper case
  std::string netAddress;           // the origin
  std::string masterDir;            // ends with a backslash
  std::string messagesDir;          // the netmail folder; ends with a backslash
  std::int16_t attributeExtra = 0;  // the SUBMIT flags' attribute bits
};

}  // namespace morvel
