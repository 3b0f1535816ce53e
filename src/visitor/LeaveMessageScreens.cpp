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
#include "screens/ScreenPens.h"
#include "visitor/FieldEntry.h"

namespace leavemsg {

namespace {

// At the entry prompt's place, each EntryPromptLength long.
constexpr const char* CompleteEntryText = "You Must Complete the Entry!";
constexpr const char* ConfirmQuestion = "      Is This Correct (Y/N)?";

// The panel's hint, put back over the question once a message is stored
// (columns 49-75).
const std::string LeaveHint = std::string(LeaveHintText) + " ";

// No walk is running: the form starts again at its first field.
void resetEntryForm(RunState& run) {
    run.entryFieldNumber = 1;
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

    writeAt(console, Pen::Label, EntryPromptRow, EntryPromptColumn, CompleteEntryText);

    // The message carries the date and time its form was opened, not when it is confirmed.
    refreshDateAndTimeTexts(session);
    writeAt(console, Pen::FrameValue, MessageArea::StampRow, MessageArea::DateColumn, run.dateText);
    writeAt(console, MessageArea::StampRow, MessageArea::TimeColumn, run.timeText);

    if (runFieldEntry(session) == EntryOutcome::Cancelled) {
        blankMessageArea(console);
        return State::DrawIdlePanel;
    }

    writeAt(console, Pen::Label, EntryPromptRow, EntryPromptColumn, std::string(EntryPromptLength, ' '));
    console.setCursorVisible(false);
    writeAt(console, EntryPromptRow, EntryPromptColumn, ConfirmQuestion);
    return State::EntryConfirm;
}

State runEntryConfirm(Session& session) {
    Console& console = session.console;
    RunState& run = session.run;
    for (;;) {
        const Key key = waitForAnyKey(session);
        if (keyIs(key, KeyCode::of('Y'))) {
            // Counted and shown first, so the count is on the screen even if storing fails.
            ++run.messageCount;
            console.moveCursor(MessageCountRow, MessageCountColumn);
            console.setColors(colour::Yellow);
            console.writeNumber(run.messageCount);
            resetEntryForm(run);
            console.setColors(colour::BrightWhite);
            const MessageFile::AppendRepair repair = MessageFile::appendRecord(recordOfForm(run), MessageFileName);
            if (const std::string what = MessageFile::describeRepair(repair); !what.empty()) {
                session.failureLog.messageFileRepaired(what);
            }
            return State::PostMessageIdle;
        }
        if (keyIs(key, KeyCode::of('N'))) {
            blankMessageArea(console);
            resetEntryForm(run);
            return State::DrawIdlePanel;
        }
        console.beep();  // the question stays as it is
    }
}

State runPostMessageIdle(Session& session) {
    Console& console = session.console;
    writeAt(console, LeaveHintRow, HintColumn, LeaveHint);
    writeAt(console, Pen::FrameValue, DateRow, DateColumn, session.run.dateText);
    console.setCursorVisible(false);

    const Key key = waitForKeyWithClockAndStatus(session);
    if (keyIs(key, KeyCode::of('L'))) {
        console.setCursorVisible(true);
        blankMessageArea(console);
        return State::MessageEntry;
    }
    return State::PasswordPrompt;
}

}  // namespace leavemsg
