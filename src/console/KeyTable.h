#pragma once

#include <cwchar>
#include <optional>

#include "console/Key.h"

namespace leavemsg {

// The key text of one result of curses' wget_wch: getResult is what wget_wch
// returned (OK for a character, KEY_CODE_YES for a function key, ERR for none)
// and code what it stored. Nothing for no input, a resize and keys this
// program has no use for.
std::optional<Key> keyFromCurses(int getResult, wint_t code);

}  // namespace leavemsg
