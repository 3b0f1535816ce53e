#include "owner/OwnerScreenSteps.h"

#include "console/Console.h"
#include "files/FileFailure.h"
#include "files/FileNames.h"
#include "files/MessageFile.h"
#include "screens/ClockLoop.h"
#include "screens/ScreenPens.h"

namespace leavemsg {

std::string blanks(std::size_t count) { return std::string(count, ' '); }

std::string padded(std::string_view text, std::size_t length) {
    std::string line(text);
    if (line.size() < length) line.append(length - line.size(), ' ');
    return line;
}

bool deleteStoredMessages() {
    try {
        MessageFile::deleteAllMessages(MessageFileName);
        return true;
    } catch (const FileFailure& failure) {
        if (failure.reason() != FileFailure::Reason::NotFound) throw;
        return false;
    }
}

void showAreaMessageUntilKey(Session& session, std::string_view text) {
    Console& console = session.console;
    writeAt(console, Pen::Label, MenuLineRow, MenuAreaColumn, blanks(MenuLineClearLength));
    console.beep();
    writeAt(console, Pen::BlinkingWait, AreaMessageRow, AreaMessageColumn, text);
    waitForAnyKey(session);
}

}  // namespace leavemsg
