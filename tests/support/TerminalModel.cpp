#include "support/TerminalModel.h"

#include <algorithm>
#include <cstdio>

namespace leavemsg::testing {

namespace {

constexpr char Escape = '\x1b';

std::string printable(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x1b) {
            out += "\\E";
        } else if (byte < 32 || byte == 127) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

int parameterOr(const std::vector<int>& parameters, std::size_t at, int otherwise) {
    return at < parameters.size() && parameters[at] > 0 ? parameters[at] : otherwise;
}

// How many bytes a UTF-8 character takes, from its first byte (0: not a first byte).
int utf8Length(unsigned char first) {
    if (first < 0x80) return 1;
    if ((first & 0xE0) == 0xC0) return 2;
    if ((first & 0xF0) == 0xE0) return 3;
    if ((first & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

TerminalModel::TerminalModel(int rows, int columns, bool lateWrap)
    : rows_(rows), columns_(columns), lateWrap_(lateWrap), cells_(static_cast<std::size_t>(rows * columns)) {}

const ModelCell& TerminalModel::cell(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

std::string TerminalModel::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) text += cell(row, column).glyph;
    return text;
}

void TerminalModel::error(std::string_view what, std::string_view bytes) {
    errors_.push_back(std::string(what) + ": " + printable(bytes));
}

void TerminalModel::feed(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == 0x1b) {
            escape(bytes, at);
        } else if (byte < 32 || byte == 127) {
            control(byte);
            ++at;
        } else {
            const int length = utf8Length(byte);
            if (length == 0 || at + static_cast<std::size_t>(length) > bytes.size()) {
                error("broken UTF-8", bytes.substr(at, 1));
                ++at;
                continue;
            }
            put(std::string(bytes.substr(at, static_cast<std::size_t>(length))));
            at += static_cast<std::size_t>(length);
        }
    }
}

void TerminalModel::control(unsigned char byte) {
    switch (byte) {
        case '\a':
            ++bells_;
            break;
        case '\b':
            if (column_ > 0) --column_;
            wrapPending_ = false;
            break;
        case '\r':
            column_ = 0;
            wrapPending_ = false;
            break;
        case '\n':
            lineFeed();
            break;
        case 0x0e:  // shift out: the G1 character set
            shiftedOut_ = true;
            break;
        case 0x0f:  // shift in: the G0 character set
            shiftedOut_ = false;
            break;
        default:
            error("control character", std::string(1, static_cast<char>(byte)));
    }
}

void TerminalModel::escape(std::string_view bytes, std::size_t& at) {
    const std::size_t start = at;
    if (at + 1 >= bytes.size()) {
        error("ESC at the end", bytes.substr(start));
        at = bytes.size();
        return;
    }
    const char next = bytes[at + 1];
    if (next == '(' || next == ')') {  // character set designation: ASCII (B) or the line drawing (0)
        const char set = at + 2 < bytes.size() ? bytes[at + 2] : 0;
        if (set != 'B' && set != '0') error("character set", bytes.substr(start, 3));
        (next == '(' ? g0LineDrawing_ : g1LineDrawing_) = set == '0';
        at += 3;
        return;
    }
    if (next == '=' || next == '>') {  // the keypad's application and numeric modes
        keypadTransmit_ = next == '=';
        at += 2;
        return;
    }
    if (next != '[') {
        error("escape", bytes.substr(start, 2));
        at += 2;
        return;
    }
    at += 2;
    char privateMark = 0;
    if (at < bytes.size() && (bytes[at] == '?' || bytes[at] == '>' || bytes[at] == '=')) privateMark = bytes[at++];
    std::vector<int> parameters;
    int value = 0;
    bool any = false;
    while (at < bytes.size()) {
        const char c = bytes[at];
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            any = true;
        } else if (c == ';') {
            parameters.push_back(any ? value : 0);
            value = 0;
            any = false;
        } else {
            break;
        }
        ++at;
    }
    if (any || !parameters.empty()) parameters.push_back(any ? value : 0);
    if (at >= bytes.size() || bytes[at] < 0x40 || bytes[at] > 0x7e) {
        error("unfinished control sequence", bytes.substr(start, at - start));
        return;
    }
    const char final = bytes[at++];
    controlSequence(privateMark, parameters, final, bytes.substr(start, at - start));
}

void TerminalModel::controlSequence(char privateMark, const std::vector<int>& parameters, char final,
                                    std::string_view whole) {
    if (privateMark != 0 && final != 'h' && final != 'l' && final != 'c') {
        error("private control sequence", whole);
        return;
    }
    const int count = parameterOr(parameters, 0, 1);
    switch (final) {
        case 'H':
        case 'f':
            row_ = std::clamp(parameterOr(parameters, 0, 1), 1, rows_) - 1;
            column_ = std::clamp(parameterOr(parameters, 1, 1), 1, columns_) - 1;
            break;
        case 'A':
            row_ = std::max(row_ - count, 0);
            break;
        case 'B':
            row_ = std::min(row_ + count, rows_ - 1);
            break;
        case 'C':
            column_ = std::min(column_ + count, columns_ - 1);
            break;
        case 'D':
            column_ = std::max(column_ - count, 0);
            break;
        case 'G':
            column_ = std::clamp(count, 1, columns_) - 1;
            break;
        case 'd':
            row_ = std::clamp(count, 1, rows_) - 1;
            break;
        case 'J': {
            const int mode = parameters.empty() ? 0 : parameters[0];
            const int here = row_ * columns_ + column_;
            if (mode == 0) erase(here, rows_ * columns_);
            else if (mode == 1) erase(0, here + 1);
            else erase(0, rows_ * columns_);
            break;
        }
        case 'K': {
            const int mode = parameters.empty() ? 0 : parameters[0];
            const int rowStart = row_ * columns_;
            if (mode == 0) erase(rowStart + column_, rowStart + columns_);
            else if (mode == 1) erase(rowStart, rowStart + column_ + 1);
            else erase(rowStart, rowStart + columns_);
            break;
        }
        case 'X':
            erase(row_ * columns_ + column_, row_ * columns_ + std::min(column_ + count, columns_));
            break;
        case 'm':
            selectGraphicRendition(parameters, whole);
            return;  // the cursor's wrap state stays as it was
        case 'h':
        case 'l':
            setMode(privateMark, parameters, final == 'h', whole);
            return;
        case 'c':
            if (privateMark != '?') error("device attributes request", whole);  // would make the terminal answer
            return;  // the Linux console's cursor shape
        case 't':
            return;  // window title stack: nothing on the grid
        default:
            error("control sequence", whole);
            return;
    }
    wrapPending_ = false;
}

void TerminalModel::selectGraphicRendition(const std::vector<int>& parameters, std::string_view whole) {
    const std::vector<int> codes = parameters.empty() ? std::vector<int>{0} : parameters;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        if (code == 0) {
            pen_ = ModelCell{};
        } else if (code == 1) {
            pen_.bold = true;
        } else if (code == 5) {
            pen_.blink = true;
        } else if (code == 7) {
            pen_.reverse = true;
        } else if (code == 22) {
            pen_.bold = false;
        } else if (code == 25) {
            pen_.blink = false;
        } else if (code == 27) {
            pen_.reverse = false;
        } else if (code >= 30 && code <= 37) {
            pen_.foreground = code - 30;
        } else if (code >= 90 && code <= 97) {
            pen_.foreground = code - 90 + 8;
        } else if (code == 39) {
            pen_.foreground = -1;
        } else if (code >= 40 && code <= 47) {
            pen_.background = code - 40;
        } else if (code >= 100 && code <= 107) {
            pen_.background = code - 100 + 8;
        } else if (code == 49) {
            pen_.background = -1;
        } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
            (code == 38 ? pen_.foreground : pen_.background) = codes[i + 2];
            i += 2;
        } else {
            error("graphic rendition", whole);
        }
    }
}

void TerminalModel::setMode(char privateMark, const std::vector<int>& parameters, bool on, std::string_view whole) {
    for (int mode : parameters) {
        if (privateMark == '?' && mode == 25) {
            cursorVisible_ = on;
        } else if (privateMark == '?' && mode == 1) {
            cursorKeysApplication_ = on;
        } else if (privateMark == '?' && mode == 7) {
            autoWrap_ = on;
        } else if (privateMark == '?' && mode == 1049) {
            alternateScreen_ = on;
            erase(0, rows_ * columns_);
        } else if ((privateMark == '?' && mode == 12) || (privateMark == 0 && mode == 34)) {
            // the cursor's blinking and shape: nothing on the grid
        } else {
            error("mode", whole);
        }
    }
}

void TerminalModel::lineFeed() {
    wrapPending_ = false;
    if (row_ < rows_ - 1) {
        ++row_;
        return;
    }
    std::move(cells_.begin() + columns_, cells_.end(), cells_.begin());
    std::fill(cells_.end() - columns_, cells_.end(), blank());
    ++scrolls_;
}

namespace {

// What the VT100 line drawing shows for the characters from ` to ~, and for the
// arrows and block of the Linux console's map (+ , - . 0).
std::string lineDrawingGlyph(const std::string& glyph) {
    static const char* const Letters[] = {"◆", "▒", "␉", "␌", "␍", "␊", "°", "±", "␤", "␋", "┘", "┐", "┌", "└", "┼", "⎺",
                                          "⎻", "─", "⎼", "⎽", "├", "┤", "┴", "┬", "│", "≤", "≥", "π", "≠", "£", "·"};
    if (glyph.size() != 1) return glyph;
    const char c = glyph[0];
    if (c >= '`' && c <= '~') return Letters[c - '`'];
    switch (c) {
        case '+': return "→";
        case ',': return "←";
        case '-': return "↑";
        case '.': return "↓";
        case '0': return "█";
        default: return glyph;
    }
}

}  // namespace

void TerminalModel::put(std::string glyph) {
    if (lineDrawing()) glyph = lineDrawingGlyph(glyph);
    if (wrapPending_) {
        column_ = 0;
        lineFeed();
    }
    ModelCell& target = cells_[static_cast<std::size_t>(row_ * columns_ + column_)];
    target = pen_;
    target.glyph = std::move(glyph);
    if (column_ < columns_ - 1) {
        ++column_;
    } else if (autoWrap_) {
        if (lateWrap_) {
            wrapPending_ = true;
        } else {
            column_ = 0;
            lineFeed();
        }
    }
}

// Erased and scrolled-in cells take the current background, as terminals with bce do.
ModelCell TerminalModel::blank() const {
    ModelCell cell;
    cell.background = pen_.background;
    return cell;
}

void TerminalModel::erase(int fromCell, int toCell) {
    for (int index = std::max(fromCell, 0); index < std::min(toCell, rows_ * columns_); ++index) {
        cells_[static_cast<std::size_t>(index)] = blank();
    }
}

}  // namespace leavemsg::testing
