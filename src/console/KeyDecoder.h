#pragma once
// Turns the bytes a terminal sends into keys, one key per key press.
//
// Why a parser of our own and not curses' keypad() decoding (see curs_getch(3X)):
// - keypad() turns into a KEY_ code only the key strings of the TERM's terminfo entry (and
//   those added with define_key). Terminals send more than their entry lists: modified keys
//   (ESC [ 1 ; 5 A for Ctrl+Up, ESC [ 15 ; 2 ~ for Shift+F5, which the screen entry lacks),
//   the other keypad mode's forms (ESC O M for keypad Enter), and under tmux or screen the
//   forms of the terminal outside.
// - A sequence that matches no key string is not one key for curses: wgetch returns its
//   first byte and the later calls the bytes after it, one by one. One press of Shift+F5
//   under TERM=screen becomes seven keys.
// - curses tells an ESC that starts a key string from a lone Esc only by the ESCDELAY timer,
//   and it has no Alt key code: Alt+x, which terminals send as ESC x, comes out as two keys,
//   Esc and x, just as Esc followed by x does.
// This parser reads the shape of a sequence instead of looking it up whole, so nothing here
// depends on TERM, and it is pure (bytes in, keys out) so it can be tested and fuzzed on its
// own. libtermkey, the library that did this job, is deprecated in favour of libtickit, a
// whole terminal toolkit; and the keys here must come out as PC key texts anyway
// (console/KeyTable.h has the tables).
//
// What the bytes become:
// - A control sequence, ESC [ parameters intermediates final or ESC O final, is one key
//   whatever its parameters: the PC key it stands for with its Shift, Ctrl and Alt, or, when
//   no table knows it, the extended key keys::ScanUnknownSequence (0xFF, no PC key's code). So
//   is the Linux console's ESC [ [ A-E (F1-F5). A sequence cut short, by a byte that cannot
//   be in it or by the end of the wait, is one unknown key too, and the byte that cut it
//   starts afresh.
// - The keypad in application mode (ESC O p-y, j-o, X, M) is its characters and Enter.
// - ESC followed at once by a character is Alt with it: the PC's Alt code where it has one
//   (Alt+X is 0 45), else keys::ScanAltOther (0xFE). ESC ESC before a sequence is Alt with
//   its key; ESC Tab is Shift+Tab, as the Linux console sends it. A lone ESC is Esc once the
//   wait for more has run out.
// - CR is Enter (13), LF is Ctrl+J (10), DEL and BS are Backspace (8), NUL is the PC's Ctrl+2
//   (0 3), and every other control code is itself (Ctrl+C is 3).
// - A UTF-8 character is one key: its code page 437 code from 128 up, or the extended key
//   keys::ScanOtherCharacter when the code page lacks it (the euro sign, kana, emoji), so it
//   beeps at a command and ends a wait for any key like every other key press. Input is
//   taken to be UTF-8, so 8-bit control codes are not read: a byte 0x9B is a stray UTF-8
//   byte, not ESC [. A broken or stray UTF-8 byte run is dropped as one piece.
// - Where the terminal's character set has one byte a character (a locale that is not
//   UTF-8, see useSingleByteCharacters), each byte from 0x80 up is one key: the character
//   the set gives it, as above, or keys::ScanOtherCharacter where the set has none.
// - Reports are no key presses and are dropped whole: mouse reports (ESC [ M and three
//   bytes, ESC [ < ... M), focus reports, replies with a private marker (ESC [ ? ... c), and
//   a bracketed paste from ESC [ 200 ~ to ESC [ 201 ~ with everything in it, so pasted text
//   is never typed; a paste still open when the wait runs out ends there.
// - A sequence longer than any key's (64 bytes) is dropped up to its final byte, so the
//   bytes kept waiting stay few.
// Every byte fed ends up in exactly one key or one dropped piece (nextPiece shows which).

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/Key.h"
#include "console/KeyTable.h"

namespace leavemsg {

class KeyDecoder {
public:
    // One decoded piece of input: a key, or bytes that make no key (key empty), such as an
    // invalid UTF-8 byte, a mouse report or a paste.
    struct Piece {
        Key key;
        std::size_t byteCount = 0;
    };

    // Bytes as read from the terminal.
    void feed(std::string_view bytes);

    // The next whole key, if the bytes so far make one. Pieces that make no key are passed over.
    std::optional<Key> next();

    // The next whole piece, key or not, with the number of bytes it took.
    std::optional<Piece> nextPiece();

    // True when the bytes left could still be the start of a longer sequence (a lone ESC, or
    // ESC [ 1 ; with more to come), or a paste is still arriving: the caller waits up to
    // EscapeWait for more, then calls expire().
    bool waitingForMore() const;

    // The wait ran out: the bytes left are keys as they stand (a lone ESC is Esc), and a paste
    // that has not ended is dropped.
    void expire();

    // Forgets every byte not yet decoded, as when the typed keys are discarded.
    void clear();

    // The characters of bytes 0x80-0xFF in a character set of one byte a character, 0 for a
    // byte the set gives no character. From now on those bytes are read so, not as UTF-8.
    using UpperHalf = std::array<char32_t, 128>;
    void useSingleByteCharacters(const UpperHalf& upperHalf);

    static constexpr std::chrono::milliseconds EscapeWait{25};

    // What the bytes at the front are part of.
    enum class Mode {
        Keys,
        Paste,             // a bracketed paste, dropped up to its end mark
        RestOfLongSequence // a control sequence too long to be a key, dropped up to its end
    };

private:
    std::string_view pending() const;
    const UpperHalf* upperHalf() const { return upperHalf_ ? &*upperHalf_ : nullptr; }

    std::string buffer_;
    std::size_t start_ = 0;         // bytes of buffer_ already decoded
    std::size_t expiredBytes_ = 0;  // pending bytes that no later byte may join
    Mode mode_ = Mode::Keys;
    std::optional<UpperHalf> upperHalf_;  // none: the input is UTF-8
};

}  // namespace leavemsg
