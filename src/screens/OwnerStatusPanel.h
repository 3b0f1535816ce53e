#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "screens/RunState.h"
#include "screens/State.h"

namespace leavemsg {

class Console;

// Where each status value stands on the panel, in the order the panel writes
// them, and the cells a value set with the owner's tool may fill.
struct PanelValue {
    int row;
    int column;
    std::string OwnerStatus::*member;
    std::size_t cells;
};
extern const std::array<PanelValue, 5> PanelValues;

// At the program's start: the status set with the owner's tool (STATUS.TXT),
// if there is one, becomes the status in force, so the panel is not asked
// for. Its departure time is the hour and minute it was set. A file that
// cannot be taken is reported to the failure log and leaves the status as it
// was, so the owner types it at the desk.
void takePresetStatus(Session& session);

// Forgets the changes to the status file seen so far: what the owner types at
// the desk stands until the file changes again.
void forgetStatusChanges(Session& session);

// Takes a change of the status file made since the last look, if the watch
// saw one, without drawing: true when the status in force changed. A file
// that was removed, or cannot be taken, leaves the status in force as it is
// (the latter reported), so a running desk never opens its status entry.
bool takeStatusChange(Session& session);

// Writes the status values over their cells on the shown panel, as a fresh
// panel draw would leave them (label blanks in 15 on 4, the values in 14 on
// 4), and nothing else: the cursor and the colours are as they were.
void redrawStatusValues(Session& session);

}  // namespace leavemsg
