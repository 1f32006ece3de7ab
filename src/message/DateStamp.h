#pragma once

#include <string>

#include "platform/Platform.h"

namespace morvel {

struct Run;

// "05 Jan 00  14:03:27": the clock rounded to the second, carried into the
// next minute, hour, day, month and year where it must be. Always 19 bytes.
std::string dateStampOf(ClockReading clock);

// Stores the stamp of the clock as it reads now.
void buildDateStamp(Run& run);

}  // namespace morvel
