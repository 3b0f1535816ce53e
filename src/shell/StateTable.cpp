#include "shell/StateTable.h"

#include <array>
#include <stdexcept>
#include <string>

#include "owner/OwnerScreens.h"
#include "shell/MainScreen.h"
#include "shell/StartupScreens.h"
#include "visitor/LeaveMessageScreens.h"

namespace leavemsg {

namespace {

using enum State;

// The whole flow of the program: every screen, the function that runs it and
// the states it may hand on to. A file failure that no screen handles leaves
// any of them for the failure stop (see Program.cpp).
constexpr std::array<StateRow, ScreenStateCount> StateTable = {{
    {StartupScreen, "StartupScreen", runStartupScreen, {RestartPointAtStart, MissingImageScreen}},
    {MissingImageScreen, "MissingImageScreen", runMissingImageScreen, {ExitSequence}},
    {RestartPoint, "RestartPoint", runRestartPoint, {IdleScreenFullDraw}},
    {RestartPointAtStart, "RestartPointAtStart", runRestartPointAtStart, {IdleScreenFullDraw}},
    {IdleScreenFullDraw, "IdleScreenFullDraw", runIdleScreenFullDraw, {IdleScreenPanelRedraw}},
    // Again when a status set with the owner's tool ends the status entry.
    {IdleScreenPanelRedraw, "IdleScreenPanelRedraw", runIdleScreenPanelRedraw, {IdleLoop, IdleScreenPanelRedraw}},
    {IdleLoop, "IdleLoop", runIdleLoop, {MessageEntry, PasswordPrompt}},
    {MessageEntry, "MessageEntry", runMessageEntry, {EntryConfirm, IdleScreenPanelRedraw}},
    {EntryConfirm, "EntryConfirm", runEntryConfirm, {PostMessageIdle, IdleScreenPanelRedraw}},
    {PostMessageIdle, "PostMessageIdle", runPostMessageIdle, {MessageEntry, PasswordPrompt}},
    {PasswordPrompt, "PasswordPrompt", runPasswordPrompt, {PrivateMenuWholeMenu, PostMessageIdle}},
    {PrivateMenuWholeMenu, "PrivateMenuWholeMenu", runPrivateMenuWholeMenu, {PrivateMenuCount}},
    {PrivateMenuCount, "PrivateMenuCount", runPrivateMenuCount, {PrivateMenuLine}},
    {PrivateMenuLine, "PrivateMenuLine", runPrivateMenuLine, {PrivateMenuKeys}},
    {PrivateMenuKeys, "PrivateMenuKeys", runPrivateMenuKeys,
     {MessageReader, DeleteConfirm, PrintPrompt, ChangePassword, RestartPoint, QuitConfirm}},
    {MessageReader, "MessageReader", runMessageReader, {PrivateMenuLine}},
    {DeleteConfirm, "DeleteConfirm", runDeleteConfirm, {PrivateMenuCount, PrivateMenuLine}},
    {PrintPrompt, "PrintPrompt", runPrintPrompt, {PrivateMenuLine}},
    {ChangePassword, "ChangePassword", runChangePassword, {PrivateMenuLine}},
    {QuitConfirm, "QuitConfirm", runQuitConfirm, {ExitSequence, PrivateMenuWholeMenu}},
    {ExitSequence, "ExitSequence", runExitSequence, {Ended}},
}};

constexpr bool everyStateHasItsRow() {
    for (std::size_t i = 0; i < StateTable.size(); ++i) {
        if (static_cast<std::size_t>(StateTable[i].state) != i) return false;
    }
    return true;
}
static_assert(everyStateHasItsRow(), "the table must list every state once, in the order of enum State");

}  // namespace

const StateRow& stateRow(State state) {
    const auto index = static_cast<std::size_t>(state);
    if (index >= StateTable.size()) throw std::logic_error("the program has ended: no screen runs");
    return StateTable[index];
}

State runState(Session& session, State state) {
    const StateRow& row = stateRow(state);
    const State next = row.run(session);
    if (!row.leadsTo.contains(next)) {
        const auto nextIndex = static_cast<std::size_t>(next);
        const std::string nextName =
            nextIndex < StateTable.size() ? std::string(StateTable[nextIndex].name) : "Ended";
        throw std::logic_error(std::string(row.name) + " handed on to " + nextName + ", which its row does not list");
    }
    return next;
}

}  // namespace leavemsg
