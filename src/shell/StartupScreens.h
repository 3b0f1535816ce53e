#pragma once

#include <chrono>

#include "screens/State.h"

namespace leavemsg {

// The splash's time on the screen.
inline constexpr std::chrono::milliseconds SplashWait{3000};

State runStartupScreen(Session& session);
State runMissingImageScreen(Session& session);
// The restart point that the owner's start over (S) leads to: the status is asked for.
State runRestartPoint(Session& session);
// The restart point at the program's start: as the other, then the status set
// with the owner's tool, when there is one, stands in for the typed one.
State runRestartPointAtStart(Session& session);
State runExitSequence(Session& session);

}  // namespace leavemsg
