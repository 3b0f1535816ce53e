// The password gate on row 19 of the status panel.
#include <algorithm>
#include <chrono>
#include <optional>

#include "console/Clock.h"
#include "console/Console.h"
#include "console/PcColours.h"
#include "files/FileNames.h"
#include "files/PasswordFailureFile.h"
#include "files/PasswordFile.h"
#include "files/SecretText.h"
#include "owner/OwnerScreenSteps.h"
#include "owner/OwnerScreens.h"
#include "screens/ClockText.h"
#include "screens/FailureLog.h"

namespace leavemsg {

namespace {
constexpr int PromptRow = 19;
constexpr int PromptColumn = 49;
constexpr int PasswordColumn = 70;
constexpr std::size_t HintLength = 26;  // "(Press M for private Menu)"

// After a wrong password the next try waits, as login(1) does: 1 s after the
// first in a row, twice as long after each further one, at most 64 s. There
// is no lockout: the right password always opens the menu after the wait.
constexpr std::chrono::milliseconds FirstDelay{1000};
constexpr std::chrono::milliseconds LongestDelay{64000};
// A record of failures that cannot be read counts as this many, so that
// damage never shortens the wait.
constexpr int FailuresBeforeTheLongestDelay = 6;

std::chrono::milliseconds delayAfter(int failuresInARow) {
    std::chrono::milliseconds delay = FirstDelay;
    for (int i = 1; i < failuresInARow && delay < LongestDelay; ++i) delay *= 2;
    return std::min(delay, LongestDelay);
}

// Counts one more wrong password in the desk's record and in the journal; the
// count comes from the record each time, so neither a start over nor a
// restart of the program sets it back. Returns the count in a row.
int recordWrongPassword(Session& session) {
    const std::optional<PasswordFailures> earlier = PasswordFailureFile::read(PasswordFailureFileName);
    const int before = earlier ? earlier->inARow : FailuresBeforeTheLongestDelay;
    const PasswordFailures now{std::min(before, PasswordFailureFile::MostCounted - 1) + 1,
                               dateTimeTextOf(session.clock.now())};
    PasswordFailureFile::store(PasswordFailureFileName, now);
    session.failureLog.wrongPassword(now.inARow);
    return now.inARow;
}

// The right password ends the run of failures; the disk is touched only when
// there was one.
void forgetWrongPasswords() {
    const std::optional<PasswordFailures> earlier = PasswordFailureFile::read(PasswordFailureFileName);
    if (!earlier || earlier->inARow > 0) PasswordFailureFile::clear(PasswordFailureFileName);
}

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

    // Red on red, and only masking characters: the password itself never
    // reaches the cells or the terminal, and after Enter the masks go too, so
    // not even its length is left on the panel.
    console.moveCursor(PromptRow, PasswordColumn);
    console.setColors(colour::Red);
    bool matches = false;
    {
        SecretText typed;
        console.readLine("", LineEcho::Masked, typed.buffer(), EchoAfterLine::Removed);
        console.setColors(15, colour::Red);
        matches = PasswordFile::checkPassword(typed.text(), PasswordFileName);
    }
    if (matches) {
        forgetWrongPasswords();
        return State::PrivateMenuWholeMenu;
    }

    const int failuresInARow = recordWrongPassword(session);
    console.beep();
    console.moveCursor(PromptRow, PromptColumn);
    console.writeText("Invalid Password, Press ENTER");
    // The refusal stands for the whole wait with the cursor hidden; Enter is
    // taken only after it, and whatever was typed meanwhile is dropped.
    console.pause(delayAfter(failuresInARow));
    console.discardPendingKeys();
    {
        // An owner may well type the password again here: it is taken without
        // echo, so nothing of it reaches the panel, and wiped.
        SecretText ignored;
        console.readLine("", LineEcho::None, ignored.buffer());
    }
    console.moveCursor(PromptRow, PromptColumn);
    console.writeLine("(Press M for private Menu)   ");
    return State::PostMessageIdle;
}

}  // namespace leavemsg
