#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "RunFixture.h"
#include "netmail/MessageLocator.h"

namespace morvel::testing {

class Locator : public RunTest {
 protected:
  struct Located {
    bool found;
    float number;
    std::string subject;
  };

  // The walk alone, from `start` down, in the folder NETMAIL.
  Located locate(float start) {
    Console console;
    morvel::Run walk(platform_, console, "");
    walk.context.settings.messagesDir = "NETMAIL\\";
    walk.context.messageNumber = start;
    walk.context.logPath = "WALK.LOG";
    try {
      locateCompilerMessage(walk);
    } catch (const EndRun&) {
      return {false, walk.context.messageNumber, walk.context.subject};
    }
    return {true, walk.context.messageNumber, walk.context.subject};
  }

  static std::string compilerMessage() { return fixture("compiler/plain/netmail/1.msg"); }

  bool rewritten(const std::string& relative) const {
    // The explicit length keeps the NUL in the comparison, so a file must hold "Morvel" and then a
    // zero byte.
    return read(relative).substr(0, 7) == std::string("Morvel\0", 7);
  }

  std::set<std::string> namesIn(const std::string& relative) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path(relative))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

}  // namespace morvel::testing
