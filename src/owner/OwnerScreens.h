#pragma once

#include "screens/State.h"

namespace leavemsg {

State runPasswordPrompt(Session& session);
State runChangePassword(Session& session);
// The private menu's three entries.
State runDrawMenuWhole(Session& session);
State runDrawMenuCount(Session& session);
State runDrawMenuLine(Session& session);
// The menu's key loop: a command letter hands on to its command; others beep.
State runPrivateMenuKeys(Session& session);
State runMessageReader(Session& session);
State runDeleteConfirm(Session& session);
State runPrintPrompt(Session& session);
State runQuitConfirm(Session& session);

}  // namespace leavemsg
