// The password gate on row 19 of the status panel.
#include "console/Console.h"
#include "console/PcColours.h"
#include "files/FileNames.h"
#include "owner/OwnerScreenSteps.h"
#include "owner/OwnerScreens.h"
#include "files/PasswordFile.h"
#include "files/SecretText.h"

namespace leavemsg {

namespace {
constexpr int PromptRow = 19;
constexpr int PromptColumn = 49;
constexpr int PasswordColumn = 70;
constexpr std::size_t HintLength = 26;  // "(Press M for private Menu)"
}  // namespace

State runPasswordPrompt(Session& session) {
    Console& console = session.console;
    console.setCursorVisible(false);
    console.setColors(15, colour::Red);
    console.moveCursor(PromptRow, PromptColumn);
    console.writeLine(blanks(HintLength));
    console.setColors(15, colour::Red);
    console.moveCursor(PromptRow, PromptColumn);
    console.writeLine("Enter your Password:");

    // colour::Red on red, and only masking characters: the password itself never
    // reaches the cells or the terminal.
    console.moveCursor(PromptRow, PasswordColumn);
    console.setColors(colour::Red);
    bool matches = false;
    {
        SecretText typed;
        console.readLine("", LineEcho::Masked, typed.buffer());
        console.setColors(15, colour::Red);
        matches = PasswordFile::checkPassword(typed.text(), PasswordFileName);
    }
    if (matches) return State::PrivateMenuWholeMenu;

    console.beep();
    console.moveCursor(PromptRow, PromptColumn);
    console.readLine("Invalid Password, Press ENTER");  // what is typed before Enter is dropped
    console.moveCursor(PromptRow, PromptColumn);
    console.writeLine("(Press M for private Menu)   ");
    return State::PostMessageIdle;
}

}  // namespace leavemsg
