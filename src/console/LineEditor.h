#pragma once
// The editing of one typed line, apart from the screen: keys in; the text, the
// caret and the characters its echo shows out. Console::readLine paints it.

#include <cstddef>
#include <string>

#include "console/Key.h"

namespace leavemsg {

// How a line shows what is typed.
enum class LineEcho {
    Plain,   // the typed characters
    Masked,  // one masking character per typed character, so the text never reaches the screen
    None,    // nothing: the keys are taken, but no cell changes and the cursor stays put
};

class LineEditor {
public:
    static constexpr char MaskCharacter = '*';

    // What a key did.
    enum class Outcome {
        Ignored,  // nothing changed: a key that does nothing in a line, or nothing to move or delete
        Edited,   // the text or the caret changed, so the echo is shown again
        Full,     // a character past the limit, not taken: the caller beeps
        Ended,    // Enter
    };

    // Edits `line`, a buffer the caller owns and wipes (for passwords): it is
    // emptied, and room for `limit` characters is made once, so that it never
    // reallocates and leaves no stray copy of a secret behind.
    LineEditor(std::string& line, std::size_t limit, LineEcho echo);

    // Characters from 32 up are typed at the caret; Backspace and Delete take one
    // out, Left, Right, Home and End move the caret; Enter ends the line.
    Outcome press(const Key& key);

    const std::string& text() const { return line_; }
    std::size_t caret() const { return caret_; }

    // The characters the echo shows from the line's first cell on: the text or
    // a mask for each character, then blanks over what the echo before showed
    // past the end, so that a deleted character goes. Empty with LineEcho::None.
    std::string nextEcho();

private:
    std::string& line_;
    std::size_t limit_;
    LineEcho echo_;
    std::size_t caret_ = 0;
    std::size_t shownLength_ = 0;
};

}  // namespace leavemsg
