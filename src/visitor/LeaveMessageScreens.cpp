#include "visitor/LeaveMessageScreens.h"

#include <string>

#include "console/Console.h"
#include "files/FileNames.h"
#include "files/MessageFile.h"
#include "files/MessageRecord.h"
#include "screens/ClockLoop.h"
#include "screens/ClockText.h"
#include "screens/FailureLog.h"
#include "screens/MessageArea.h"
#include "screens/RunState.h"
#include "screens/ScreenLayout.h"
#include "visitor/FieldEntry.h"

namespace leavemsg {

namespace {

// Row 17 from column 48 while the form is open, then the question; both are
// 28 characters, so each covers the other and the panel's text.
constexpr int PromptRow = 17;
constexpr int PromptColumn = 48;
constexpr const char* CompleteEntryText = "You Must Complete the Entry!";
constexpr const char* ConfirmQuestion = "      Is This Correct (Y/N)?";
constexpr std::size_t PromptLength = 28;

// Put back over the question once a message is stored (row 17, columns 49-75).
constexpr int LeaveHintColumn = 49;
constexpr const char* LeaveHint = "Press L to leave a message ";

bool isKey(const Key& key, char upper, char lower) {
    return key == keys::character(upper) || key == keys::character(lower);
}

// No walk is running: the form starts again at its first field.
void resetEntryForm(RunState& run) {
    run.entryFieldNumber = 1;
    run.fieldTableReadPosition = 0;
}

MessageRecord recordOfForm(const RunState& run) {
    MessageRecord record;
    record.sender = run.entryFields[0];
    record.dateText = run.dateText;
    record.timeText = run.timeText;
    for (std::size_t line = 0; line < record.lines.size(); ++line) record.lines[line] = run.entryFields[line + 1];
    return record;
}

}  // namespace

State runMessageEntry(Session& session) {
    Console& console = session.console;
    RunState& run = session.run;

    console.moveCursor(PromptRow, PromptColumn);
    console.setColors(15, 4);
    console.writeLine(CompleteEntryText);

    // The message carries the date and time its form was opened, not when it is confirmed.
    refreshDateAndTimeTexts(session);
    console.setColors(14, 0);
    console.moveCursor(MessageArea::StampRow, MessageArea::DateColumn);
    console.writeLine(run.dateText);
    console.moveCursor(MessageArea::StampRow, MessageArea::TimeColumn);
    console.writeLine(run.timeText);

    if (runFieldEntry(session) == EntryOutcome::Cancelled) {
        blankMessageArea(console);
        return State::IdleScreenPanelRedraw;
    }

    console.setColors(15, 4);
    console.moveCursor(PromptRow, PromptColumn);
    console.writeLine(std::string(PromptLength, ' '));
    console.setCursorVisible(false);
    console.moveCursor(PromptRow, PromptColumn);
    console.writeLine(ConfirmQuestion);
    return State::EntryConfirm;
}

State runEntryConfirm(Session& session) {
    Console& console = session.console;
    RunState& run = session.run;
    for (;;) {
        const Key key = waitForAnyKey(session);
        if (isKey(key, 'Y', 'y')) {
            // Counted and shown first, so the count is on the screen even if storing fails.
            ++run.messageCount;
            console.moveCursor(MessageCountRow, MessageCountColumn);
            console.setColors(14);
            console.writeNumber(run.messageCount);
            resetEntryForm(run);
            console.setColors(15);
            const MessageFile::AppendRepair repair = MessageFile::appendRecord(recordOfForm(run), MessageFileName);
            if (const std::string what = MessageFile::describeRepair(repair); !what.empty()) {
                session.failureLog.messageFileRepaired(what);
            }
            return State::PostMessageIdle;
        }
        if (isKey(key, 'N', 'n')) {
            blankMessageArea(console);
            resetEntryForm(run);
            return State::IdleScreenPanelRedraw;
        }
        console.beep();  // the question stays as it is
    }
}

State runPostMessageIdle(Session& session) {
    Console& console = session.console;
    console.moveCursor(PromptRow, LeaveHintColumn);
    console.writeLine(LeaveHint);
    console.setColors(14, 0);
    console.moveCursor(DateRow, DateColumn);
    console.writeLine(session.run.dateText);
    console.setCursorVisible(false);

    const Key key = waitForKeyWithClockAndStatus(session);
    if (isKey(key, 'L', 'l')) {
        console.setCursorVisible(true);
        blankMessageArea(console);
        return State::MessageEntry;
    }
    return State::PasswordPrompt;
}

}  // namespace leavemsg
