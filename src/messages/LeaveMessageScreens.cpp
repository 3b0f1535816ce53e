// Placeholder until the message-taking screens land.
#include "messages/LeaveMessageScreens.h"

namespace leavemsg {
State runMessageEntry(Session&) { return State::IdleScreenPanelRedraw; }
State runEntryConfirm(Session&) { return State::IdleScreenPanelRedraw; }
State runPostMessageIdle(Session&) { return State::PasswordPrompt; }
void blankMessageArea(Console&) {}
}  // namespace leavemsg
