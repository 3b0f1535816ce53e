#pragma once

#include <array>
#include <string>

#include "screens/State.h"

namespace leavemsg {

// The main frame: fourteen texts of 71 characters for rows 3 to 16, column 5.
inline constexpr int MainFrameTopRow = 3;
inline constexpr int MainFrameColumn = 5;
extern const std::array<std::string, 14> MainFrameRows;

// The status panel: five label texts for rows 17 to 21, column 5.
inline constexpr int StatusPanelTopRow = 17;
inline constexpr int StatusPanelColumn = 5;
extern const std::array<std::string, 5> StatusPanelTexts;

// The credit line at row 2, column 30: the program's name and version.
extern const std::string CreditLine;

State runIdleScreenFullDraw(Session& session);
State runIdleScreenPanelRedraw(Session& session);
// Waits for L or M with the clock running; other keys beep.
State runIdleLoop(Session& session);

}  // namespace leavemsg
