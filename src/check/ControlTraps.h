#pragma once

#include <array>
#include <string>
#include <string_view>

#include "check/CheckReport.h"
#include "config/ControlFile.h"
#include "text/ByteSource.h"

namespace morvel {

// A control file as Morvel reads it, with the line each value came from.
struct ControlReading {
  ControlValues values;
  std::array<int, kKeywordTexts.size()> lineOf{};  // 0: no line gave it
};

// Reads the control file's bytes with Morvel's own reader, one line at a time,
// and reports each trap a line holds: a keyword line that Morvel passes over
// although it looks meant for it (a tab after the keyword, an abbreviation,
// a mark before it), each with the line to write instead; an empty value or
// one holding a tab; a line that replaces an earlier value.
ControlReading readControlTraps(ByteSource& bytes, CheckReport& report);

// The traps of the values taken together: a missing value, SUBMIT flags
// other than CRASH and HOLD, an address that Morvel's split refuses (without
// a zone: with the line to write).
// False when a run would end on the fatal screen for them.
bool valuesUsable(const ControlReading& reading, CheckReport& report);

}  // namespace morvel
