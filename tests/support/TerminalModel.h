#pragma once
// A small model of a VT-style terminal for tests: it interprets the bytes a
// renderer writes (cursor moves, SGR attributes, erases, UTF-8 text, the mode
// switches the terminfo entries of linux, xterm, screen, tmux and vt220 use)
// and keeps the grid of cells they leave. The VT100 line drawing (ESC ( 0,
// ESC ) 0 with shift out) shows as the Unicode lines the letters stand for. Anything it does not know is
// recorded as an error, so a test sees every byte it did not expect.

#include <string>
#include <string_view>
#include <vector>

namespace leavemsg::testing {

struct ModelCell {
    std::string glyph = " ";  // one character as UTF-8
    int foreground = -1;      // terminal colour number 0-255, -1 the terminal's own
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    friend bool operator==(const ModelCell&, const ModelCell&) = default;
};

class TerminalModel {
public:
    // lateWrap: text that fills the last column waits for the next character to
    // wrap (xenl), as nearly every terminal does; false wraps at once.
    explicit TerminalModel(int rows = 25, int columns = 80, bool lateWrap = true);

    void feed(std::string_view bytes);

    const ModelCell& cell(int row, int column) const;  // 1-based
    int cursorRow() const { return row_ + 1; }
    int cursorColumn() const { return column_ + 1; }
    bool cursorVisible() const { return cursorVisible_; }
    bool alternateScreen() const { return alternateScreen_; }
    bool keypadTransmit() const { return keypadTransmit_; }
    // Whether the character set in use is the VT100 line drawing.
    bool lineDrawing() const { return shiftedOut_ ? g1LineDrawing_ : g0LineDrawing_; }
    bool autoWrap() const { return autoWrap_; }
    int bells() const { return bells_; }
    int scrolls() const { return scrolls_; }
    // The attributes new text would get, as a cell with a blank glyph.
    const ModelCell& pen() const { return pen_; }
    const std::vector<std::string>& errors() const { return errors_; }
    // The text of a row (glyphs only).
    std::string rowText(int row) const;

private:
    void control(unsigned char byte);
    void escape(std::string_view bytes, std::size_t& at);
    void controlSequence(char privateMark, const std::vector<int>& parameters, char final,
                         std::string_view whole);
    void selectGraphicRendition(const std::vector<int>& parameters, std::string_view whole);
    void setMode(char privateMark, const std::vector<int>& parameters, bool on, std::string_view whole);
    void put(std::string glyph);
    void lineFeed();
    ModelCell blank() const;
    void erase(int fromCell, int toCell);  // cells [from, to) of the grid, row by row
    void error(std::string_view what, std::string_view bytes);

    int rows_;
    int columns_;
    bool lateWrap_;
    std::vector<ModelCell> cells_;
    int row_ = 0;
    int column_ = 0;
    bool wrapPending_ = false;
    bool autoWrap_ = true;
    bool cursorVisible_ = true;
    bool alternateScreen_ = false;
    bool keypadTransmit_ = false;
    bool cursorKeysApplication_ = false;
    bool g0LineDrawing_ = false;
    bool g1LineDrawing_ = false;
    bool shiftedOut_ = false;
    int bells_ = 0;
    int scrolls_ = 0;
    ModelCell pen_;
    std::vector<std::string> errors_;
};

}  // namespace leavemsg::testing
