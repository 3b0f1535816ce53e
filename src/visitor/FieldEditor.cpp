#include "visitor/FieldEntry.h"

#include <optional>
#include <string>

#include "console/Console.h"

namespace leavemsg {

namespace {

// Code 0 shows as an empty cell; the editor paints and erases with it.
constexpr char EraseCharacter = '\0';
constexpr int FullFieldToneHz = 1500;
constexpr int FullFieldToneTicks = 1;

// Only one-character keys of codes 32 to 126 enter a field. Extended keys
// begin with code 0, so they fall outside this range too.
bool entersField(const Key& key) {
    const std::optional<KeyCode> code = keyCodeOf(key);
    return code && !code->extended && code->code >= ' ' && code->code <= '~';
}

// A double quote would end the field early when the message file is read
// back, and shift every later field; an apostrophe takes its place.
char enteredCharacter(char typed) { return typed == '"' ? '\'' : typed; }

}  // namespace

EditResult editField(Session& session, const FieldSpec& field) {
    Console& console = session.console;
    console.setCursorVisible(true);

    std::string buffer;
    const int row = console.cursorRow();
    int column = console.cursorColumn();  // always the cell after the buffer's last character

    console.writeText(std::string(static_cast<std::size_t>(field.length), EraseCharacter));
    console.moveCursor(row, column);

    for (;;) {
        const Key key = console.pollKey();
        if (key.empty()) {
            console.moveCursor(row, column);
            continue;
        }
        if (keyIs(key, KeyCode::of(keys::Backspace))) {
            // The erase character lands on the cell after the text, so the
            // removed character stays shown under the cursor.
            console.writeText(std::string(1, EraseCharacter));
            if (buffer.empty()) return {EditOutcome::BackUp, {}};
            --column;
            console.moveCursor(row, column);
            buffer.pop_back();
            continue;
        }
        if (keyIs(key, KeyCode::of(keys::Enter))) {
            console.writeText(" ");
            if (buffer.empty()) return {EditOutcome::Empty, {}};
            return {EditOutcome::Typed, buffer};
        }
        if (!entersField(key)) continue;  // ignored without a sound
        if (buffer.size() >= static_cast<std::size_t>(field.length)) {
            console.playTone(FullFieldToneHz, FullFieldToneTicks);
            continue;
        }
        const char character = enteredCharacter(key[0]);
        buffer += character;
        console.writeText(std::string(1, character));
        ++column;
    }
}

}  // namespace leavemsg
