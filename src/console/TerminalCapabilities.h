#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/Cell.h"

namespace leavemsg {

// What a terminal can do and the bytes that make it do it, read once from its
// terminfo entry. Every string is final output: parameters filled in and any
// padding applied, so drawing needs no terminal library and a test can build
// one of these for any terminal type and replay what is drawn with it.
// An empty string is a capability the terminal lacks.
struct TerminalCapabilities {
    bool utf8 = true;  // glyphs go out as UTF-8; otherwise in the terminal's line drawing and ASCII

    // Colours by the PC's numbers: foreground 0-15, background 0-7. Bright
    // foregrounds (8-15) are filled in only for terminals of 16 colours or more;
    // elsewhere they show as the colour 0-7 in bold, as the Linux console does.
    std::array<std::string, 16> foreground;
    std::array<std::string, 8> background;
    std::string exitAttributes;  // sgr0: plain text in the terminal's own colours
    std::string bold;
    std::string blink;
    std::string reverse;
    bool moveInAttributes = false;  // msgr: the cursor may move while attributes are on

    std::vector<std::string> moveTo;  // cup for each cell of the 80x25 screen, by cellIndex
    std::array<std::string, ScreenColumns> right;  // cuf: n columns right, n = 1-79
    std::array<std::string, ScreenColumns> left;   // cub: n columns left
    std::string oneRight;  // cuf1
    std::string oneLeft;   // cub1 (a backspace on most terminals)

    // am and xenl: text reaching the last column wraps, and the wrap waits for
    // the next character. With am but not xenl, writing the bottom-right cell
    // scrolls the screen, unless automatic margins can be turned off around it.
    bool autoMargins = false;
    bool lateWrap = false;
    std::string autoMarginsOff;  // rmam
    std::string autoMarginsOn;   // smam

    std::string clearScreen;   // clear: blanks everything and homes the cursor
    std::string hideCursor;    // civis
    std::string showCursor;    // cnorm
    std::string enterFullScreen;  // smcup: the alternate screen where there is one
    std::string exitFullScreen;   // rmcup
    std::string keypadTransmit;   // smkx: the keypad sends its own sequences (keypad Enter is ESC O M)
    std::string keypadLocal;      // rmkx
    std::string ringBell;         // bel

    // The terminal's own line drawing, for output that is not UTF-8: the bytes that show each
    // VT100 line-drawing character (acsc, by its letter: 'q' a horizontal line, 'l' the
    // top-left corner, ...), empty where the terminal has none; between smacs and rmacs.
    std::array<std::string, 128> lineDrawing;
    std::string enterLineDrawing;    // smacs
    std::string exitLineDrawing;     // rmacs
    std::string enableLineDrawing;   // enacs: sent once at the start where the terminal needs it

    bool hasColours() const { return !foreground[0].empty() && !background[0].empty(); }
    bool brightAsColours() const { return !foreground[8].empty(); }
};

// The capabilities of the named terminal type (nullptr: the type TERM names),
// or nullopt when terminfo has no entry for it or it cannot place the cursor.
// outputFd is where the program will write; its speed decides any padding.
std::optional<TerminalCapabilities> loadTerminalCapabilities(const char* terminalName, int outputFd, bool utf8);

}  // namespace leavemsg
