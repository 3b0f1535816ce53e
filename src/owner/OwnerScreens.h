#pragma once

#include "shell/State.h"

namespace leavemsg {

inline constexpr const char* PasswordFileName = "PW.TXT";

State runPasswordPrompt(Session& session);
State runChangePassword(Session& session);
// The private menu's three entries.
State runPrivateMenuWholeMenu(Session& session);
State runPrivateMenuCount(Session& session);
State runPrivateMenuLine(Session& session);
State runMessageReader(Session& session);
State runDeleteConfirm(Session& session);
State runPrintPrompt(Session& session);
State runQuitConfirm(Session& session);

}  // namespace leavemsg
