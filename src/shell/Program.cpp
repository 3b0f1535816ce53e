#include "shell/Program.h"

#include <array>
#include <utility>

#include "console/Console.h"
#include "messages/FileFailure.h"
#include "messages/LeaveMessageScreens.h"
#include "owner/OwnerScreens.h"
#include "shell/ClockLoop.h"
#include "shell/MainScreen.h"
#include "shell/StartupScreens.h"

namespace leavemsg {

namespace {

// Every screen of the program and the function that runs it. Each function
// returns the state that follows it; the flow between them is:
//   StartupScreen -> RestartPoint -> IdleScreen (full draw) -> MessageEntry / PasswordPrompt
//   MessageEntry -> EntryConfirm -> PostMessageIdle -> MessageEntry / PasswordPrompt
//   PasswordPrompt -> PrivateMenu -> its commands -> back to one of the menu's three entries
//   PrivateMenu: S -> RestartPoint, Q -> QuitConfirm -> ExitSequence
constexpr std::array<std::pair<State, StateFunction>, 18> StateTable = {{
    {State::StartupScreen, runStartupScreen},
    {State::MissingImageScreen, runMissingImageScreen},
    {State::RestartPoint, runRestartPoint},
    {State::IdleScreenFullDraw, runIdleScreenFullDraw},
    {State::IdleScreenPanelRedraw, runIdleScreenPanelRedraw},
    {State::MessageEntry, runMessageEntry},
    {State::EntryConfirm, runEntryConfirm},
    {State::PostMessageIdle, runPostMessageIdle},
    {State::PasswordPrompt, runPasswordPrompt},
    {State::PrivateMenuWholeMenu, runPrivateMenuWholeMenu},
    {State::PrivateMenuCount, runPrivateMenuCount},
    {State::PrivateMenuLine, runPrivateMenuLine},
    {State::MessageReader, runMessageReader},
    {State::DeleteConfirm, runDeleteConfirm},
    {State::PrintPrompt, runPrintPrompt},
    {State::ChangePassword, runChangePassword},
    {State::QuitConfirm, runQuitConfirm},
    {State::ExitSequence, runExitSequence},
}};

}  // namespace

StateFunction stateFunction(State state) {
    for (const auto& [tableState, function] : StateTable) {
        if (tableState == state) return function;
    }
    return nullptr;
}

ProgramResult runProgram(Session& session, State start) {
    State state = start;
    try {
        while (state != State::Ended) state = stateFunction(state)(session);
    } catch (const FileFailure& failure) {
        Console& console = session.console;
        console.writeText(std::string("ERROR: ") + failure.what() + ". Press any key to end.");
        waitForAnyKey(session);
        return {1, failure.what()};
    }
    return {0, {}};
}

}  // namespace leavemsg
