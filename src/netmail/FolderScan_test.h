/*
 * Shared by the scan's tests: builds listing lines, interpreter scripts and compiler messages, and
 * checks the screen shown when no message is found.
 */
#pragma once

#include <filesystem>
#include <string>

#include "RunFixture.h"
#include "console/ScreenStyle.h"

namespace morvel::testing {

// File lines as the DOS interpreter writes them.
inline std::string fileLine(const std::string& base) {
  std::string name = base;
  // The name is padded to nine columns, so even eight digits keep a blank before the extension.
  name.resize(9, ' ');
  return name + "MSG           190 12-22-26  12:14p\r\n";
}

class FolderScan : public RunTest {
 protected:
  // An executable shell script in the run's folder, as COMSPEC.
  std::string writeInterpreter(const std::string& body) {
    write("interp.sh", "#!/bin/sh\n" + body);
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(path("interp.sh"), std::filesystem::perms::owner_all);
    return path("interp.sh").string();
  }

  void writeCompilerMessage(const std::string& relative) {
    write(relative, fixture("compiler/plain/netmail/1.msg"));
  }
};

inline void expectNoMessageScreen(const RunOutcome& outcome) {
  EXPECT_EQ(outcome.row(1), "");
  EXPECT_EQ(outcome.row(2), " Unable to locate any MNL messages");
  // The text is 34 columns wide; the alert colour covers one more.
  EXPECT_TRUE(outcome.coloured(2, 1, 35, ScreenStyle::Alert));
  EXPECT_TRUE(outcome.coloured(2, 36, 80, ScreenStyle::Normal));
  EXPECT_EQ(outcome.row(3), "");
  EXPECT_EQ(outcome.bells, 2);
}

}  // namespace morvel::testing
