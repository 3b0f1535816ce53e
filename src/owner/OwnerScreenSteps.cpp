#include "owner/OwnerScreenSteps.h"

#include <cctype>

#include "console/Console.h"
#include "screens/ClockLoop.h"
#include "screens/ScreenPens.h"

namespace leavemsg {

namespace {
constexpr int AreaMessageRow = 10;
constexpr int AreaMessageColumn = 16;
}  // namespace

std::string blanks(std::size_t count) { return std::string(count, ' '); }

std::string padded(std::string_view text, std::size_t length) {
    std::string line(text);
    if (line.size() < length) line.append(length - line.size(), ' ');
    return line;
}

bool isLetterKey(const Key& key, char upperCaseLetter) {
    if (key.size() != 1) return false;
    const char lowerCaseLetter = static_cast<char>(std::tolower(static_cast<unsigned char>(upperCaseLetter)));
    return key[0] == upperCaseLetter || key[0] == lowerCaseLetter;
}

void showAreaMessageUntilKey(Session& session, std::string_view text) {
    Console& console = session.console;
    writeAt(console, Pen::Label, MenuLineRow, MenuAreaColumn, blanks(MenuLineClearLength));
    console.beep();
    writeAt(console, Pen::BlinkingWait, AreaMessageRow, AreaMessageColumn, text);
    waitForAnyKey(session);
}

}  // namespace leavemsg
