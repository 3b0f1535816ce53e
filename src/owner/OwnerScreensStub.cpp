// Placeholder until the owner's screens land.
#include "owner/OwnerScreens.h"

namespace leavemsg {
State runPasswordPrompt(Session&) { return State::PostMessageIdle; }
State runChangePassword(Session&) { return State::PrivateMenuLine; }
State runPrivateMenuWholeMenu(Session&) { return State::PrivateMenuLine; }
State runPrivateMenuCount(Session&) { return State::PrivateMenuLine; }
State runPrivateMenuLine(Session&) { return State::RestartPoint; }
State runMessageReader(Session&) { return State::PrivateMenuLine; }
State runDeleteConfirm(Session&) { return State::PrivateMenuCount; }
State runPrintPrompt(Session&) { return State::PrivateMenuLine; }
State runQuitConfirm(Session&) { return State::ExitSequence; }
}  // namespace leavemsg
