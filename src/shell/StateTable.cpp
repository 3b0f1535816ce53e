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

// The whole flow of the program: every state, the function that runs it, the
// states it may hand on to and why, and what it does with a file failure.
// A Draw... state only draws its part of a screen and hands on at once; a
// file failure that no state tells ends any of them at the failure stop.
constexpr std::string_view StatusNotTaken = "an unreadable status file: the journal, the panel as it was";

// Each row: the state, its name, its function,
//   {{the next state, the key or outcome that takes it}, ...},
//   {the file failures that stop the desk, those it tells and goes on}.
constexpr std::array<StateRow, ScreenStateCount> StateTable = {{
    {StartupScreen, "StartupScreen", runStartupScreen,
     {{RestartPointAtStart, "the splash shown"}, {MissingImageScreen, "USR.SCR missing or unreadable"}},
     {"MESSAGE.TXT cannot be written", "USR.SCR missing or unreadable: told on the next screen"}},
    {MissingImageScreen, "MissingImageScreen", runMissingImageScreen, {{ExitSequence, "Enter"}}, {}},
    {RestartPoint, "RestartPoint", runRestartPoint, {{DrawIdleFrame, "always"}}, {}},
    {RestartPointAtStart, "RestartPointAtStart", runRestartPointAtStart, {{DrawIdleFrame, "always"}},
     {"", "an unreadable status file: the journal, the status typed at the desk"}},
    {DrawIdleFrame, "DrawIdleFrame", runDrawIdleFrame, {{DrawIdlePanel, "always"}}, {}},
    {DrawIdlePanel, "DrawIdlePanel", runDrawIdlePanel,
     {{IdleLoop, "a status is set"}, {StatusEntry, "no status: the owner types it"}}, {"", StatusNotTaken}},
    {StatusEntry, "StatusEntry", runStatusEntry,
     {{IdleLoop, "the four texts typed"}, {DrawIdlePanel, "a status set with the owner's tool meanwhile"}},
     {"", StatusNotTaken}},
    {IdleLoop, "IdleLoop", runIdleLoop, {{MessageEntry, "L or l"}, {PasswordPrompt, "M or m"}}, {"", StatusNotTaken}},
    {MessageEntry, "MessageEntry", runMessageEntry,
     {{EntryConfirm, "the form filled in"}, {DrawIdlePanel, "the form cancelled"}}, {}},
    {EntryConfirm, "EntryConfirm", runEntryConfirm,
     {{PostMessageIdle, "Y or y: the message stored"}, {DrawIdlePanel, "N or n"}},
     {"MESSAGE.TXT cannot be appended to", "a torn record repaired: the journal"}},
    {PostMessageIdle, "PostMessageIdle", runPostMessageIdle,
     {{MessageEntry, "L or l"}, {PasswordPrompt, "any other key"}}, {"", StatusNotTaken}},
    {PasswordPrompt, "PasswordPrompt", runPasswordPrompt,
     {{DrawMenuWhole, "the password matches"}, {PostMessageIdle, "a wrong password, after its wait and Enter"}},
     {"PW.TXT unreadable or not the owner's alone", "the wrong-password record not kept: the journal"}},
    {DrawMenuWhole, "DrawMenuWhole", runDrawMenuWhole, {{DrawMenuCount, "always"}}, {}},
    {DrawMenuCount, "DrawMenuCount", runDrawMenuCount, {{DrawMenuLine, "always"}}, {}},
    {DrawMenuLine, "DrawMenuLine", runDrawMenuLine, {{PrivateMenuKeys, "always"}}, {}},
    {PrivateMenuKeys, "PrivateMenuKeys", runPrivateMenuKeys,
     {{MessageReader, "R or r"},
      {DeleteConfirm, "D or d"},
      {PrintPrompt, "P or p"},
      {ChangePassword, "C or c"},
      {RestartPoint, "S or s"},
      {QuitConfirm, "Q or q"}},
     {}},
    {MessageReader, "MessageReader", runMessageReader, {{DrawMenuLine, "a key at \"No More Messages\""}},
     {"", "MESSAGE.TXT unreadable: the reading ends, \"No More Messages\""}},
    {DeleteConfirm, "DeleteConfirm", runDeleteConfirm,
     {{DrawMenuCount, "Y or y: the messages deleted; N or n"}, {DrawMenuLine, "Y or y with no MESSAGE.TXT, then a key"}},
     {"MESSAGE.TXT cannot be deleted", "no MESSAGE.TXT: \"There are no Messages to Delete\""}},
    {PrintPrompt, "PrintPrompt", runPrintPrompt, {{DrawMenuLine, "after its pause"}}, {}},
    {ChangePassword, "ChangePassword", runChangePassword,
     {{DrawMenuLine, "the new password stored, or Enter alone"}},
     {"PW.TXT cannot be replaced", "only the folder's flush failed: the new password is in force"}},
    {QuitConfirm, "QuitConfirm", runQuitConfirm,
     {{ExitSequence, "Y or y: the messages deleted"}, {DrawMenuWhole, "N or n"}},
     {"MESSAGE.TXT cannot be deleted", ""}},
    {ExitSequence, "ExitSequence", runExitSequence, {{Ended, "always"}}, {}},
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
    if (!row.edges.leadTo(next)) {
        const auto nextIndex = static_cast<std::size_t>(next);
        const std::string nextName =
            nextIndex < StateTable.size() ? std::string(StateTable[nextIndex].name) : "Ended";
        throw std::logic_error(std::string(row.name) + " handed on to " + nextName + ", which its row does not list");
    }
    return next;
}

}  // namespace leavemsg
