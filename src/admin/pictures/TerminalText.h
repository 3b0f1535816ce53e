#pragma once

#include <string>

#include "console/Cell.h"

namespace leavemsg::admin {

// The cells as ANSI colour sequences and UTF-8 glyphs, for showing a screen
// image in a terminal (leavemsg-admin preview).
std::string terminalTextOf(const ScreenCells& cells);

}  // namespace leavemsg::admin
