// P at the private menu: the owner prints the screen with the console's own
// Shift+PrtSc; the program only asks for it and holds the prompt a moment.
#include <chrono>

#include "console/Console.h"
#include "owner/OwnerScreenSteps.h"
#include "owner/OwnerScreens.h"

namespace leavemsg {

namespace {
// Long enough to read the prompt; no key is read and the clock stands still meanwhile.
constexpr std::chrono::milliseconds PrintPromptPause{2000};
}  // namespace

State runPrintPrompt(Session& session) {
    Console& console = session.console;
    // In the colours the menu set on the key.
    console.moveCursor(MenuLineRow, MenuAreaColumn);
    console.beep();
    console.writeLine(padded("  Press SHIFT - PRTSC", MenuLineWidth));
    console.pause(PrintPromptPause);
    return State::DrawMenuLine;
}

}  // namespace leavemsg
