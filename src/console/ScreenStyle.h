#pragma once

#include "dos/ScreenCells.h"

namespace morvel::ScreenStyle {

inline constexpr ColourPair Normal{7, 0};  // light grey on black
inline constexpr ColourPair Notice{3, 0};  // cyan on black
inline constexpr ColourPair Alert{14, 4};  // yellow on red
inline constexpr ColourPair Title{15, 4};  // bright white on red

}  // namespace morvel::ScreenStyle
