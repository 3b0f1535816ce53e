#pragma once

#include <array>
#include <string>

#include "screens/ScreenLayout.h"
#include "screens/State.h"

namespace leavemsg {

// The main frame's fourteen texts, from MainFrameTopRow.
extern const std::array<std::string, 14> MainFrameRows;

// The status panel's five label texts, from StatusPanelTopRow.
extern const std::array<std::string, 5> StatusPanelTexts;

// The credit line at row 2, column 30: the program's name and version.
extern const std::string CreditLine;

// The idle screen in three steps: the frame, the status panel, and the
// owner typing the panel when no status is set.
State runDrawIdleFrame(Session& session);
State runDrawIdlePanel(Session& session);
State runStatusEntry(Session& session);
// Waits for L or M with the clock running; other keys beep.
State runIdleLoop(Session& session);

}  // namespace leavemsg
