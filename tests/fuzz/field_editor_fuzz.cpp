// Arbitrary keys typed into the entry form's fields on the scripted terminal:
// a field never takes more characters than its length, only codes 32-126 are
// stored and never a double quote (it would break the message file's fields),
// and the editor writes nowhere but its own field and the cell after it.
//
// Input: byte 0 picks one field to edit alone (bits 0-2) or, with bit 3, the
// walk over all eight fields; the rest are keys (see FuzzInput.h). Enter keys
// after them end whatever field is still open.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "FuzzInput.h"
#include "console/Clock.h"
#include "support/FixedClock.h"
#include "console/Console.h"
#include "screens/FailureLog.h"
#include "screens/RunState.h"
#include "support/ScriptedTerminal.h"
#include "visitor/FieldEntry.h"

using namespace leavemsg;

namespace {

constexpr int BackgroundForeground = 2, BackgroundBackground = 3;  // a colour no field uses
constexpr Cell Untouched{' ', makeAttribute(BackgroundForeground, BackgroundBackground)};

void require(bool condition) {
    if (!condition) std::abort();
}

class NoFailureLog final : public FailureLog {
public:
    void wrongPassword(int) override {}
};

void requireStorable(const std::string& text) {
    for (char c : text) require(c >= ' ' && c <= '~' && c != '"');
}

// Every cell outside the field and the cell after it is as it was.
void requireOnlyFieldWritten(const Console& console, const FieldSpec& field) {
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const bool inField = row == field.row && column >= field.column && column <= field.column + field.length;
            if (!inField) require(console.cell(row, column) == Untouched);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool walk = (data[0] & 0x08) != 0;
    const FieldSpec& field = EntryFieldTable[data[0] & 0x07];

    ScriptedTerminal terminal;
    fuzzing::pushKeysOf(terminal, std::span(data + 1, size - 1));
    for (int k = 0; k < EntryFieldCount; ++k) terminal.pushKey(keys::character(keys::Enter));

    Console console(terminal);
    testing::FixedClock clock;
    RunState run;
    NoFailureLog failureLog;
    Session session{console, clock, run, failureLog};
    console.setColors(BackgroundForeground, BackgroundBackground);
    console.clearScreen();

    if (walk) {
        runFieldEntry(session);
        for (std::size_t k = 0; k < EntryFieldTable.size(); ++k) {
            const std::string& stored = run.entryFields[k];
            require(stored.empty() || stored.size() == static_cast<std::size_t>(EntryFieldTable[k].length));
            requireStorable(stored);
        }
        return 0;
    }

    console.setColors(field.pen.foreground, field.pen.background);
    console.moveCursor(field.row, field.column);
    const EditResult result = editField(session, field);
    require(result.text.size() <= static_cast<std::size_t>(field.length));
    require((result.outcome == EditOutcome::Typed) == !result.text.empty());
    requireStorable(result.text);
    for (const CursorState& cursor : terminal.cursorsAtKeyReads()) {
        require(cursor.row == field.row && cursor.column >= field.column &&
                cursor.column <= field.column + field.length);
    }
    requireOnlyFieldWritten(console, field);
    return 0;
}
