#pragma once
// The colour pairs the screens write in, named by what they write (PC colour
// numbers, as setColors takes them), and the one step most writes are: the
// colours, the place, the text.

#include <string_view>

#include "console/Console.h"
#include "console/PcColours.h"

namespace leavemsg {

struct Pen {
    int foreground;
    int background;

    static const Pen Frame;         // the main frame, and the colours the restart point leaves
    static const Pen FrameValue;    // what the frame holds: date, clock, a message, the entry fields
    static const Pen Screen;        // the restart point's clear: the screen's red
    static const Pen Label;         // the panel's labels, the credit, the menu line and its questions
    static const Pen PanelValue;    // the status values and the message count
    static const Pen BlinkingWait;  // a message in the message area that waits for a key
    static const Pen Warning;       // the blinking start of the quit warning
    static const Pen Password;      // masks on the red: not even their shapes show
};

inline constexpr Pen Pen::Frame{colour::BrightWhite, colour::Black};
inline constexpr Pen Pen::FrameValue{colour::Yellow, colour::Black};
inline constexpr Pen Pen::Screen{colour::BrightWhite, colour::Red};
inline constexpr Pen Pen::Label{colour::BrightWhite, colour::Red};
inline constexpr Pen Pen::PanelValue{colour::Yellow, colour::Red};
inline constexpr Pen Pen::BlinkingWait{colour::BlinkingYellow, colour::Black};
inline constexpr Pen Pen::Warning{colour::BlinkingYellow, colour::Red};
inline constexpr Pen Pen::Password{colour::Red, colour::Red};

inline void setPen(Console& console, Pen pen) { console.setColors(pen.foreground, pen.background); }

// moveCursor then writeLine.
inline void writeAt(Console& console, int row, int column, std::string_view text) {
    console.moveCursor(row, column);
    console.writeLine(text);
}

// setColors, moveCursor then writeLine.
inline void writeAt(Console& console, Pen pen, int row, int column, std::string_view text) {
    setPen(console, pen);
    writeAt(console, row, column, text);
}

}  // namespace leavemsg
