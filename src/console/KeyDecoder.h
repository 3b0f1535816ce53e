#pragma once
// Turns the bytes a terminal sends into keys, one key per key press.
//
// Why a parser of our own and not curses' keypad() decoding:
// - keypad() knows only the key strings that the terminfo entry of one TERM lists. Terminals
//   send more than their entry says: modified keys (ESC [ 1 ; 5 A for Ctrl+Up, ESC [ 15 ; 2 ~
//   for Shift+F5), the other keypad mode's forms (ESC O M for keypad Enter), Shift+Tab, and the
//   forms of whichever terminal runs under tmux or screen.
// - A sequence that is in no table is not one key for curses: its bytes come out one by one
//   as separate characters, so one press of Shift+F5 under TERM=screen becomes seven keys.
// - curses tells a sequence from keys typed one after another only by timing (ESCDELAY) and
//   returns ESC and the next character as two keys: Alt+x, which terminals send as ESC x,
//   cannot be told from Esc followed by x.
// This parser reads the shape of a sequence instead of looking it up whole: any control
// sequence (ESC [ parameters intermediates final, ESC O final) is one key whatever its
// parameters, ESC followed at once by a character is Alt with that character, and a UTF-8
// character is one key. Nothing here depends on TERM, so the same parser serves every
// terminal, and it is pure (bytes in, keys out) so it can be tested and fuzzed on its own.
//
// Input is taken to be UTF-8, so a byte 0x9B is a stray UTF-8 continuation byte, not the 8-bit
// form of ESC [; it is dropped like any other invalid byte.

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
    // One decoded piece of input: a key, or bytes that make no key (key empty), such as a
    // character code page 437 lacks, an invalid UTF-8 byte, a mouse report or a paste.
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

    static constexpr std::chrono::milliseconds EscapeWait{25};

    // What the bytes at the front are part of.
    enum class Mode {
        Keys,
        Paste,             // a bracketed paste, dropped up to its end mark
        RestOfLongSequence // a control sequence too long to be a key, dropped up to its end
    };

private:
    std::string_view pending() const;

    std::string buffer_;
    std::size_t start_ = 0;         // bytes of buffer_ already decoded
    std::size_t expiredBytes_ = 0;  // pending bytes that no later byte may join
    Mode mode_ = Mode::Keys;
};

}  // namespace leavemsg
