#include "console/TerminalCapabilities.h"

#include <term.h>  // after the project's headers: it defines macros with short names


#include "console/PcColours.h"

namespace leavemsg {

namespace {

// tputs hands its output to a callback of one character and no context, so the
// string it fills is reached through this pointer, set only while one
// capability is converted (see PaddedOutput).
thread_local std::string* paddedOutputTarget = nullptr;

int appendToPaddedOutput(int character) {
    paddedOutputTarget->push_back(static_cast<char>(character));
    return character;
}

// A terminfo string as the terminal must receive it: tputs applies the
// padding ($<5>) the entry asks for at the line's speed, as curses would.
std::string padded(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    paddedOutputTarget = &out;
    tputs(text, 1, appendToPaddedOutput);
    paddedOutputTarget = nullptr;
    return out;
}

// The named string capability, or nullptr when the terminal lacks it.
const char* stringCapability(const char* name) {
    char* text = tigetstr(name);
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) return nullptr;
    return text;
}

std::string fixed(const char* name) { return padded(stringCapability(name)); }

std::string withParameter(const char* name, int parameter) {
    const char* text = stringCapability(name);
    return text == nullptr ? std::string() : padded(tiparm(text, parameter));
}

bool flag(const char* name) { return tigetflag(name) > 0; }

// Attributes that the terminal cannot show together with colours (ncv), as
// terminfo numbers them.
constexpr int NoColourReverse = 4, NoColourBlink = 8, NoColourBold = 32;

void readColours(TerminalCapabilities& caps) {
    const int colours = tigetnum("colors");
    // setaf/setab number colours as ANSI does; the older setf/setb as the PC does.
    const bool ansi = stringCapability("setaf") != nullptr && stringCapability("setab") != nullptr;
    const bool pc = stringCapability("setf") != nullptr && stringCapability("setb") != nullptr;
    if (colours < 8 || (!ansi && !pc)) return;
    const auto terminalColour = [&](int pcColour) { return ansi ? AnsiColourOfPc[pcColour & 7] : pcColour & 7; };
    for (int colour = 0; colour < 8; ++colour) {
        caps.foreground[colour] = withParameter(ansi ? "setaf" : "setf", terminalColour(colour));
        caps.background[colour] = withParameter(ansi ? "setab" : "setb", terminalColour(colour));
        if (colours >= 16) {
            caps.foreground[colour + 8] = withParameter(ansi ? "setaf" : "setf", terminalColour(colour) + 8);
        }
    }
    const int noColourVideo = tigetnum("ncv");
    if (noColourVideo > 0) {
        if ((noColourVideo & NoColourBold) != 0) caps.bold.clear();
        if ((noColourVideo & NoColourBlink) != 0) caps.blink.clear();
        if ((noColourVideo & NoColourReverse) != 0) caps.reverse.clear();
    }
}

// acsc lists pairs: a VT100 line-drawing letter, then what this terminal shows it with.
void readLineDrawing(TerminalCapabilities& caps) {
    caps.enterLineDrawing = fixed("smacs");
    caps.exitLineDrawing = fixed("rmacs");
    const char* pairs = stringCapability("acsc");
    if (pairs == nullptr || caps.enterLineDrawing.empty() || caps.exitLineDrawing.empty()) return;
    caps.enableLineDrawing = fixed("enacs");
    for (const char* at = pairs; at[0] != '\0' && at[1] != '\0'; at += 2) {
        const auto letter = static_cast<unsigned char>(at[0]);
        if (letter < caps.lineDrawing.size()) caps.lineDrawing[letter] = std::string(1, at[1]);
    }
}

TerminalCapabilities readCurrentTerminal() {
    TerminalCapabilities caps;
    caps.exitAttributes = fixed("sgr0");
    // Attributes that only sgr0 turns off are no use without it.
    if (!caps.exitAttributes.empty()) {
        caps.bold = fixed("bold");
        caps.blink = fixed("blink");
        caps.reverse = fixed("rev");
    }
    caps.moveInAttributes = flag("msgr");
    readColours(caps);

    const char* cursorAddress = stringCapability("cup");
    caps.moveTo.reserve(ScreenCellCount);
    for (int index = 0; index < ScreenCellCount; ++index) {
        caps.moveTo.push_back(padded(tiparm(cursorAddress, index / ScreenColumns, index % ScreenColumns)));
    }
    for (int count = 1; count < ScreenColumns; ++count) {
        caps.right[count] = withParameter("cuf", count);
        caps.left[count] = withParameter("cub", count);
    }
    caps.oneRight = fixed("cuf1");
    caps.oneLeft = fixed("cub1");

    caps.autoMargins = flag("am");
    caps.lateWrap = flag("xenl");
    caps.autoMarginsOff = fixed("rmam");
    caps.autoMarginsOn = fixed("smam");

    caps.clearScreen = fixed("clear");
    caps.hideCursor = fixed("civis");
    caps.showCursor = fixed("cnorm");
    caps.enterFullScreen = fixed("smcup");
    caps.exitFullScreen = fixed("rmcup");
    caps.keypadTransmit = fixed("smkx");
    caps.keypadLocal = fixed("rmkx");
    caps.ringBell = fixed("bel");
    readLineDrawing(caps);
    return caps;
}

}  // namespace

std::optional<TerminalCapabilities> loadTerminalCapabilities(const char* terminalName, int outputFd, bool utf8) {
    TERMINAL* const previous = cur_term;
    int error = 0;
    if (setupterm(terminalName, outputFd, &error) != 0) {  // 0 is curses' OK
        set_curterm(previous);
        return std::nullopt;
    }
    std::optional<TerminalCapabilities> caps;
    if (stringCapability("cup") != nullptr) {
        caps = readCurrentTerminal();
        caps->utf8 = utf8;
    }
    // Nothing is read from terminfo after this, so the entry is let go.
    del_curterm(set_curterm(previous));
    return caps;
}

}  // namespace leavemsg
