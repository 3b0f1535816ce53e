#pragma once

namespace leavemsg {

class Console;
class Clock;
struct RunState;

// The screens of the program. Each is one function that draws, polls and
// returns the state to go to next; the table in StateTable.cpp names them all.
enum class State {
    StartupScreen,
    MissingImageScreen,
    RestartPoint,
    IdleScreenFullDraw,
    IdleScreenPanelRedraw,
    MessageEntry,
    EntryConfirm,
    PostMessageIdle,
    PasswordPrompt,
    PrivateMenuWholeMenu,
    PrivateMenuCount,
    PrivateMenuLine,
    MessageReader,
    DeleteConfirm,
    PrintPrompt,
    ChangePassword,
    QuitConfirm,
    ExitSequence,
    Ended,
};

// What every screen works with: the console, the clock and the one RunState.
struct Session {
    Console& console;
    const Clock& clock;
    RunState& run;
};

using StateFunction = State (*)(Session&);

}  // namespace leavemsg
