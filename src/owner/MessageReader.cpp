// R at the private menu: the stored messages, one at a time, in the frame's
// message area.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "screens/MessageArea.h"
#include "screens/ScreenLayout.h"
#include "screens/ScreenPens.h"
#include "files/FileNames.h"
#include "files/FileFailure.h"
#include "files/InputFile.h"
#include "files/MessageFile.h"
#include "owner/OwnerScreenSteps.h"
#include "owner/OwnerScreens.h"
#include "screens/ClockLoop.h"
#include "screens/RunState.h"

namespace leavemsg {

namespace {

constexpr std::size_t MostRecordsPerReading = 100;

// A field as far as its cells go. The entry form never stores a longer one,
// but a file that was damaged or edited by hand may hold fields of any
// length, and they must not run over the frame, the panel or the clock.
std::string_view clipped(const std::string& field, int width) {
    return std::string_view(field).substr(0, static_cast<std::size_t>(width));
}

void showRecord(Console& console, const MessageRecord& record) {
    namespace area = MessageArea;
    setPen(console, Pen::FrameValue);
    writeAt(console, area::StampRow, area::SenderColumn, clipped(record.sender, area::SenderWidth));
    writeAt(console, area::StampRow, area::DateColumn, clipped(record.dateText, area::DateWidth));
    writeAt(console, area::StampRow, area::TimeColumn, clipped(record.timeText, area::TimeWidth));
    for (int i = 0; i < MessageLineCount; ++i) {
        writeAt(console, area::FirstLineRow + i, area::LineColumn,
                clipped(record.lines[static_cast<std::size_t>(i)], area::LineWidth));
    }
}

void showContinuePrompt(Console& console) {
    writeAt(console, Pen::Label, MenuLineRow, MenuAreaColumn, blanks(MenuLineClearLength));
    writeAt(console, MenuLineRow, MenuAreaColumn, padded("  Press ENTER to Continue", MenuLineClearLength));
}

}  // namespace

State runMessageReader(Session& session) {
    Console& console = session.console;

    // The records are read first and the file let go before the first key
    // is waited for: an owner reading slowly must not hold up a visitor's
    // message at another desk, nor the owner's tool. Every failure of the
    // file, the open included, ends the records read: no file, an empty one,
    // its end, a short last record or a read error alike.
    std::vector<MessageRecord> records;
    try {
        InputFile file(MessageFile::openForReading(MessageFileName));  // under the shared lock
        while (records.size() < MostRecordsPerReading) {
            std::optional<MessageRecord> record = MessageFile::readRecord(file);
            if (!record) break;
            records.push_back(std::move(*record));
        }
    } catch (const FileFailure&) {
    }

    for (const MessageRecord& record : records) {
        showRecord(console, record);
        showContinuePrompt(console);
        waitForAnyKey(session);
        blankMessageArea(console);
    }

    showAreaMessageUntilKey(session, "No More Messages, Press ENTER to Continue.....");
    blankMessageArea(console);
    return State::DrawMenuLine;
}

}  // namespace leavemsg
