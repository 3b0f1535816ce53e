// Arbitrary keys into the line editor on its own, in every echo and with any
// limit: the text never passes the limit nor holds a control code, the caret
// stays within it, each key does what its outcome says, and the echo shows the
// text (or only masks, or nothing) with blanks after it over what went.
//
// Input: byte 0 picks the echo (bits 0-1: plain, masked, none) and the limit
// (bits 2-7, 0-63; 63 is Console's own); the rest are keys: ExtendedKeyByte
// and the byte after it are the extended key of that scan code, every other
// byte the one-character key of that code.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "console/Console.h"
#include "console/LineEditor.h"

using namespace leavemsg;

namespace {

constexpr LineEcho Echoes[] = {LineEcho::Plain, LineEcho::Masked, LineEcho::None, LineEcho::Plain};

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const LineEcho echo = Echoes[data[0] & 0x03];
    const std::size_t limitBits = data[0] >> 2;
    const std::size_t limit = limitBits == 63 ? static_cast<std::size_t>(Console::LineLimit) : limitBits;

    std::string line = "whatever the buffer held";
    LineEditor editor(line, limit, echo);
    require(line.empty());
    std::size_t shownLength = 0;
    for (std::size_t i = 1; i < size; ++i) {
        Key key = keys::character(static_cast<char>(data[i]));
        if (data[i] == fuzzing::ExtendedKeyByte && i + 1 < size) key = keys::extended(data[++i]);

        const std::string textBefore = line;
        const std::size_t caretBefore = editor.caret();
        const LineEditor::Outcome outcome = editor.press(key);
        const bool changed = line != textBefore || editor.caret() != caretBefore;

        require(line.size() <= limit);
        require(editor.caret() <= line.size());
        require(std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= ' '; }));
        switch (outcome) {
            case LineEditor::Outcome::Edited: require(changed); break;
            case LineEditor::Outcome::Ignored: require(!changed); break;
            case LineEditor::Outcome::Full:
                require(!changed && line.size() == limit && key.size() == 1 &&
                        static_cast<unsigned char>(key[0]) >= ' ');
                break;
            case LineEditor::Outcome::Ended:
                require(!changed && key == keys::character(keys::Enter));
                break;
        }

        const std::string shown = editor.nextEcho();
        if (echo == LineEcho::None) {
            require(shown.empty());
            continue;
        }
        require(shown.size() == std::max(line.size(), shownLength));
        for (std::size_t k = 0; k < shown.size(); ++k) {
            const char expected = k >= line.size() ? ' ' : echo == LineEcho::Masked ? LineEditor::MaskCharacter : line[k];
            require(shown[k] == expected);
        }
        shownLength = line.size();
    }
    return 0;
}
