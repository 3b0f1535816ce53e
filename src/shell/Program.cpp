#include "shell/Program.h"

#include "console/Console.h"
#include "files/FileFailure.h"
#include "screens/ClockLoop.h"
#include "shell/StateTable.h"

namespace leavemsg {

ProgramResult runProgram(Session& session, State start) {
    State state = start;
    try {
        while (state != State::Ended) state = runState(session, state);
    } catch (const FileFailure& failure) {
        Console& console = session.console;
        console.writeText(std::string("ERROR: ") + failure.what() + ". Press any key to end.");
        waitForAnyKey(session);
        return {1, failure.what()};
    }
    return {0, {}};
}

}  // namespace leavemsg
