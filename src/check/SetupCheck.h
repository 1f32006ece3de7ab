#pragma once

#include <string_view>

#include "check/CheckReport.h"
#include "dos/ScreenCells.h"
#include "platform/Platform.h"

namespace morvel {

// morvel-check's exit statuses.
inline constexpr int kCheckFinishes = 0;  // the run would end on "Finished", no warning
inline constexpr int kCheckFails = 1;     // it would not, or it cannot be foreseen
inline constexpr int kCheckUsage = 2;     // the check's own command line is wrong
inline constexpr int kCheckWarns = 3;     // it would end on "Finished", with warnings

struct Run;
// Morvel's whole run, from the program's driver.
using RunDriver = void (*)(Run&);

// Checks the setup that a command tail names (Morvel's own, its log part
// optional): reports what it reads of the control file and the paths, then
// has `driver` carry out Morvel's own run on a platform that changes nothing,
// and gives that run's ending as the verdict, the report's last line.
// `progress`, where given, is shown that run's screen as it goes. One of the
// statuses above.
int checkSetup(Platform& platform, std::string_view commandTail, CheckReport& report,
               RunDriver driver, ConsoleObserver* progress = nullptr);

}  // namespace morvel
