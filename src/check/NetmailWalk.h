#pragma once

#include <optional>
#include <string>

#include "check/CheckReport.h"
#include "platform/Platform.h"

namespace morvel {

// The message that a run would rewrite.
struct CompilerMessage {
  float number = 0;
  std::string path;  // as Morvel names it
  std::string sender;
  std::string subject;
};

// Finds the highest message number and walks down to the compiler's message
// as Morvel would, but only reads: where Morvel would create and delete a
// probe, or delete an empty message, the report says so instead. Reports why
// a run would not get there.
std::optional<CompilerMessage> walkNetmailFolder(Platform& platform, const std::string& messagesDir,
                                                 CheckReport& report);

}  // namespace morvel
