#pragma once

#include <string_view>

#include "check/CheckReport.h"
#include "platform/Platform.h"

namespace morvel {

struct Run;
// Morvel's whole run, from the program's driver.
using RunDriver = void (*)(Run&);

// Checks the setup that a command tail names (Morvel's own, its log part
// optional): reports what it reads of the control file and the paths, then
// has `driver` carry out Morvel's own run on a platform that changes nothing,
// and gives that run's ending as the verdict, the report's last line.
// 0 when the run would end on "Finished", 1 when it would not or cannot be
// foreseen.
int checkSetup(Platform& platform, std::string_view commandTail, CheckReport& report,
               RunDriver driver);

}  // namespace morvel
