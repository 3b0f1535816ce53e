#pragma once

#include <cstddef>

namespace leavemsg {

class Console;
class Clock;
class FailureLog;
class FileChangeWatch;
struct RunState;

// The screens of the program. Each is one function that draws, polls and
// returns the state to go to next; the table in shell/StateTable.cpp names
// the function of each, the states it may lead to and why. A Draw... state
// only draws a part of a screen and hands on at once.
enum class State {
    StartupScreen,
    MissingImageScreen,
    RestartPoint,
    RestartPointAtStart,
    DrawIdleFrame,
    DrawIdlePanel,
    StatusEntry,
    IdleLoop,
    MessageEntry,
    EntryConfirm,
    PostMessageIdle,
    PasswordPrompt,
    DrawMenuWhole,
    DrawMenuCount,
    DrawMenuLine,
    PrivateMenuKeys,
    MessageReader,
    DeleteConfirm,
    PrintPrompt,
    ChangePassword,
    QuitConfirm,
    ExitSequence,
    Ended,  // not a screen: the program has finished
};

inline constexpr std::size_t ScreenStateCount = static_cast<std::size_t>(State::Ended);

// What every screen works with: the console, the clock, the one RunState,
// where wrong passwords are reported, and the watch on the owner's status
// file, if there is one (without it, a changed status shows at the next start).
struct Session {
    Console& console;
    const Clock& clock;
    RunState& run;
    FailureLog& failureLog;
    FileChangeWatch* statusWatch = nullptr;
};

using StateFunction = State (*)(Session&);

}  // namespace leavemsg
