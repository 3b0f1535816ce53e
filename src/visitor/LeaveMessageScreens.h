#pragma once

#include "screens/State.h"

namespace leavemsg {

State runMessageEntry(Session& session);
State runEntryConfirm(Session& session);
State runPostMessageIdle(Session& session);

}  // namespace leavemsg
