#pragma once

#include "console/Cell.h"

namespace leavemsg::admin {

// The project's own splash design, shown when no picture file is given.
ScreenCells builtInSplash();

}  // namespace leavemsg::admin
