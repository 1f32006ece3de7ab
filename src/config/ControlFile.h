#pragma once

#include <optional>

#include "run/ControlSettings.h"
#include "text/TextReader.h"

namespace morvel {

struct Run;

// The five values from the lines of a control file, with the SUBMIT value
// split and the flag bits derived; nothing when a value is missing or empty.
std::optional<ControlSettings> readControlSettings(TextReader& reader);

// Checks the control file is there with at least 2 bytes (failNoControlFile
// otherwise), reads it into settings, or ends on the fatal screen.
void readControlFile(Run& run);

}  // namespace morvel
