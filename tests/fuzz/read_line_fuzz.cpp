// Arbitrary keys typed into Console::readLine on the scripted terminal, in
// every echo: it must never crash, the cursor must stay on the screen at every
// wait, at most 255 characters come back and none is a control code, and a
// masked or hidden line never puts a typed character on the screen.
//
// Input: byte 0 picks the echo (bits 0-1: plain, masked, none), whether the
// echo is removed after the line (bit 2) and whether the cursor showed before
// (bit 3); bytes 1 and 2 the start row and column; byte 3 the prompt's length;
// the rest are keys (see FuzzInput.h), and an Enter ends the line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "FuzzInput.h"
#include "console/Console.h"
#include "support/ScriptedTerminal.h"

using namespace leavemsg;

namespace {

constexpr std::size_t SetupBytes = 4;
constexpr unsigned char PromptCharacter = 'P';
constexpr LineEcho Echoes[] = {LineEcho::Plain, LineEcho::Masked, LineEcho::None, LineEcho::Plain};

void require(bool condition) {
    if (!condition) std::abort();
}

bool onScreen(const CursorState& cursor) {
    return cursor.row >= 1 && cursor.row <= ScreenRows && cursor.column >= 1 && cursor.column <= ScreenColumns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < SetupBytes) return 0;
    const LineEcho echo = Echoes[data[0] & 0x03];
    const EchoAfterLine after = (data[0] & 0x04) != 0 ? EchoAfterLine::Removed : EchoAfterLine::Stays;
    const bool cursorShownBefore = (data[0] & 0x08) != 0;
    const int row = 1 + data[1] % ScreenRows;
    const int column = 1 + data[2] % ScreenColumns;
    const std::string prompt(data[3] % 100, static_cast<char>(PromptCharacter));

    ScriptedTerminal terminal;
    fuzzing::pushKeysOf(terminal, std::span(data + SetupBytes, size - SetupBytes));
    terminal.pushKey(keys::character(keys::Enter));

    Console console(terminal);
    console.setCursorVisible(cursorShownBefore);
    console.moveCursor(row, column);
    std::string line;
    console.readLine(prompt, echo, line, after);

    require(line.size() <= static_cast<std::size_t>(Console::LineLimit));
    for (char c : line) require(static_cast<unsigned char>(c) >= ' ');

    const auto& cursors = terminal.cursorsAtKeyReads();
    require(!cursors.empty());
    for (const CursorState& cursor : cursors) {
        require(onScreen(cursor));
        require(cursor.visible);
        if (echo == LineEcho::None) require(cursor == cursors.front());  // it stays put
    }
    require(onScreen(console.cursor()));
    require(console.cursorVisible() == cursorShownBefore);

    // The screen held blanks and the prompt: a line that is not echoed as
    // typed, or whose echo is removed, leaves nothing else there.
    const bool typedTextMayShow = echo == LineEcho::Plain && after == EchoAfterLine::Stays;
    if (!typedTextMayShow) {
        const bool masksMayShow = echo == LineEcho::Masked && after == EchoAfterLine::Stays;
        for (const Cell& cell : console.cells()) {
            require(cell.character == ' ' || cell.character == PromptCharacter ||
                    (masksMayShow && cell.character == static_cast<unsigned char>(Console::MaskCharacter)));
        }
    }
    return 0;
}
