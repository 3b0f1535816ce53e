#include "owner/OwnerScreenSteps.h"

#include <cctype>

#include "console/Console.h"
#include "console/PcColours.h"
#include "screens/ClockLoop.h"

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
    console.setColors(15, 4);
    console.moveCursor(MenuLineRow, MenuAreaColumn);
    console.writeLine(blanks(MenuLineClearLength));
    console.beep();
    console.moveCursor(AreaMessageRow, AreaMessageColumn);
    console.setColors(colour::BlinkingYellow, 0);
    console.writeLine(text);
    waitForAnyKey(session);
}

}  // namespace leavemsg
