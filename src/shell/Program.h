#pragma once

#include <string>

#include "screens/State.h"

namespace leavemsg {

struct ProgramResult {
    int exitStatus = 0;
    std::string failure;  // the reason of a failure stop, else empty
};

// Runs the states from `start` until the program ends. A file failure that no
// screen handles (the `stops` of the flow table's failure column) stops the
// program: the report naming the reason is written at the cursor, a key is
// awaited, and the result carries the reason and status 1.
ProgramResult runProgram(Session& session, State start = State::StartupScreen);

}  // namespace leavemsg
