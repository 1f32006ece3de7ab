#pragma once

#include <string_view>

namespace morvel {

struct Run;

inline constexpr std::string_view kVersionText = "0.1\xE1";

// The progress line at row 3, column 2, in Notice colours.
void showStatus(Run& run, std::string_view text);
void showBanner(Run& run);
void showUsage(Run& run);
void showFinalScreen(Run& run);
// The screen every unexpected failure ends on; writes no file.
[[noreturn]] void failFatal(Run& run);

}  // namespace morvel
