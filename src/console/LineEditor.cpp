/*
 * Applies one key at a time to the caller's string and works out which characters to repaint.
 * press() changes text and caret, keeping the caret between 0 and the line's length. nextEcho()
 * remembers the length it last showed, so its result depends on the call before.
 */
#include "console/LineEditor.h"

#include <algorithm>
#include <optional>

namespace leavemsg {

LineEditor::LineEditor(std::string& line, std::size_t limit, LineEcho echo) : line_(line), limit_(limit), echo_(echo) {
    line_.clear();
    line_.reserve(limit_ + 1);
}

LineEditor::Outcome LineEditor::press(const Key& key) {
    const auto moveTo = [this](std::size_t caret) {
        if (caret == caret_) return Outcome::Ignored;
        caret_ = caret;
        return Outcome::Edited;
    };
    const std::optional<KeyCode> code = keyCodeOf(key);
    if (!code) return Outcome::Ignored;
    if (!code->extended) {
        // Unsigned, so codes from 128 up pass the test against 32 instead of turning negative.
        const unsigned char c = code->code;
        if (c == keys::Enter) return Outcome::Ended;
        if (c == keys::Backspace) {
            if (caret_ == 0) return Outcome::Ignored;
            line_.erase(--caret_, 1);
            return Outcome::Edited;
        }
        if (c < 32) return Outcome::Ignored;  // other control keys do nothing in a line
        // Checked before inserting, which keeps the text within the capacity reserved in the
        // constructor.
        if (line_.size() >= limit_) return Outcome::Full;
        line_.insert(caret_++, 1, static_cast<char>(c));
        return Outcome::Edited;
    }
    switch (code->code) {
        case keys::ScanLeft: return moveTo(caret_ > 0 ? caret_ - 1 : 0);
        case keys::ScanRight: return moveTo(std::min(caret_ + 1, line_.size()));
        case keys::ScanHome: return moveTo(0);
        case keys::ScanEnd: return moveTo(line_.size());
        case keys::ScanDelete:
            if (caret_ == line_.size()) return Outcome::Ignored;
            line_.erase(caret_, 1);
            return Outcome::Edited;
        default: break;
    }
    return Outcome::Ignored;
}

std::string LineEditor::nextEcho() {
    if (echo_ == LineEcho::None) return {};
    std::string shown = echo_ == LineEcho::Masked ? std::string(line_.size(), MaskCharacter) : line_;
    // After "abc" loses its last character this gives "ab" and one blank; the call after that
    // gives just "ab".
    shown.resize(std::max(line_.size(), shownLength_), ' ');
    shownLength_ = line_.size();
    return shown;
}

}  // namespace leavemsg
