#pragma once

#include <chrono>

#include "screens/State.h"

namespace leavemsg {

inline constexpr int SplashWrites = 15000;
// The console writes cost nothing here, so the pause after them gives the
// splash its time on the screen.
inline constexpr std::chrono::milliseconds SplashWait{3000};

State runStartupScreen(Session& session);
State runMissingImageScreen(Session& session);
State runRestartPoint(Session& session);
State runExitSequence(Session& session);

}  // namespace leavemsg
