// The password gate on row 19 of the status panel.
#include <algorithm>
#include <chrono>
#include <optional>

#include "console/Clock.h"
#include "console/Console.h"
#include "console/PcColours.h"
#include "files/FileFailure.h"
#include "files/FileNames.h"
#include "files/PasswordFailureFile.h"
#include "files/PasswordFile.h"
#include "files/SecretText.h"
#include "owner/OwnerScreenSteps.h"
#include "owner/OwnerScreens.h"
#include "screens/ClockText.h"
#include "screens/FailureLog.h"
#include "screens/RunState.h"
#include "screens/ScreenLayout.h"
#include "screens/ScreenPens.h"

namespace leavemsg {

namespace {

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

// Counts one more wrong password, reports it to the journal and gives the
// wait before the next try. The count is the higher of the desk's record
// (read and stored under its lock, so neither a start over, a restart nor a
// second desk on the folder sets it back) and this program's own memory. The
// record never weakens the gate: the journal line comes before the store, and
// when the record cannot be read or stored the longest wait applies.
std::chrono::milliseconds recordWrongPassword(Session& session) {
    RunState& run = session.run;
    const std::string at = dateTimeTextOf(session.clock.now());
    bool reported = false;
    const auto countOneMore = [&](int before) {
        const int counted = std::max(before, run.wrongPasswordsInARow);
        run.wrongPasswordsInARow = std::min(counted, PasswordFailureFile::MostCounted - 1) + 1;
        session.failureLog.wrongPassword(run.wrongPasswordsInARow);
        reported = true;
        return PasswordFailures{run.wrongPasswordsInARow, at};
    };
    try {
        PasswordFailureFile::update(PasswordFailureFileName, [&](const std::optional<PasswordFailures>& earlier) {
            return countOneMore(earlier ? earlier->inARow : FailuresBeforeTheLongestDelay);
        });
        return delayAfter(run.wrongPasswordsInARow);
    } catch (const FileFailure& failure) {
        if (!reported) countOneMore(run.wrongPasswordsInARow);
        session.failureLog.recordNotKept(failure.what());
        return LongestDelay;
    }
}

// The right password ends the run of failures (the disk is touched only when
// there is a record) and always opens the menu, even when the record cannot
// be cleared: the next wrong password then counts on from it.
void forgetWrongPasswords(Session& session) {
    session.run.wrongPasswordsInARow = 0;
    try {
        PasswordFailureFile::clear(PasswordFailureFileName);
    } catch (const FileFailure& failure) {
        session.failureLog.recordNotKept(failure.what());
    }
}

}  // namespace

State runPasswordPrompt(Session& session) {
    Console& console = session.console;
    console.setCursorVisible(false);
    writeAt(console, Pen::Label, PasswordPromptRow, PasswordPromptColumn, blanks(MenuHintText.size()));
    writeAt(console, Pen::Label, PasswordPromptRow, PasswordPromptColumn, "Enter your Password:");

    // Red on red, and only masking characters: the password itself never
    // reaches the cells or the terminal, and after Enter the masks go too, so
    // not even its length is left on the panel.
    console.moveCursor(PasswordPromptRow, PasswordColumn);
    setPen(console, Pen::Password);
    bool matches = false;
    {
        SecretText typed;
        console.readLine("", LineEcho::Masked, typed.buffer(), EchoAfterLine::Removed);
        setPen(console, Pen::Label);
        matches = PasswordFile::checkPassword(typed.text(), PasswordFileName);
    }
    if (matches) {
        forgetWrongPasswords(session);
        return State::DrawMenuWhole;
    }

    const std::chrono::milliseconds wait = recordWrongPassword(session);
    console.beep();
    console.moveCursor(PasswordPromptRow, PasswordPromptColumn);
    console.writeText("Invalid Password, Press ENTER");
    // The refusal stands for the whole wait with the cursor hidden; Enter is
    // taken only after it, and whatever was typed meanwhile is dropped.
    console.pause(wait);
    console.discardPendingKeys();
    {
        // An owner may well type the password again here: it is taken without
        // echo, so nothing of it reaches the panel, and wiped.
        SecretText ignored;
        console.readLine("", LineEcho::None, ignored.buffer());
    }
    writeAt(console, PasswordPromptRow, PasswordPromptColumn, std::string(MenuHintText) + "   ");
    return State::PostMessageIdle;
}

}  // namespace leavemsg
