// Placeholder until the ncurses terminal lands.
#include "console/CursesTerminal.h"
#include <unistd.h>
namespace leavemsg {
struct CursesTerminal::Impl {};
bool CursesTerminal::streamsAreTerminals() { return isatty(0) && isatty(1); }
CursesTerminal::CursesTerminal() : impl_(nullptr) {}
CursesTerminal::~CursesTerminal() = default;
Key CursesTerminal::readKey(const ScreenCells&, CursorState, KeyWait) { return {}; }
void CursesTerminal::pause(const ScreenCells&, CursorState, std::chrono::milliseconds) {}
void CursesTerminal::beep() {}
void CursesTerminal::playTone(int, int) {}
void CursesTerminal::disableBreakKey() {}
}  // namespace leavemsg
