#include "console/KeyDecoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "console/ControlSequence.h"
#include "console/Utf8.h"

namespace leavemsg {

namespace {

using Mode = KeyDecoder::Mode;

constexpr char Esc = 0x1B;
constexpr char ControlSequenceIntroducer = '[';   // ESC [
constexpr char SingleShiftThree = 'O';            // ESC O
constexpr char X10MouseFinal = 'M';               // ESC [ M and three bytes of button and place
constexpr std::size_t X10MouseReportLength = 6;
constexpr std::string_view PasteEndMark = "\x1b[201~";
constexpr int PasteStartNumber = 200;
constexpr int PasteEndNumber = 201;
// xterm's modifyOtherKeys form: ESC [ 27 ; modifiers ; character ~
constexpr int OtherKeyNumber = 27;
// Real key sequences are far shorter; anything longer is dropped whole, up to its end.
constexpr std::size_t MaxSequenceLength = 64;
// Parameters are read up to this; larger values match no key anyway.
constexpr int MaxParameter = 0xFFFF;

bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// One step of decoding at the front of the bytes.
struct Step {
    enum class Kind { Piece, NeedMore, SwitchMode } kind = Kind::NeedMore;
    Key key;                 // empty for bytes that make no key
    std::size_t length = 0;  // bytes the piece takes
    Mode then = Mode::Keys;  // what the bytes after it are part of

    static Step needMore() { return {}; }
    static Step piece(std::optional<Key> key, std::size_t length, Mode then = Mode::Keys) {
        return {Kind::Piece, key.value_or(Key{}), length, then};
    }
    static Step switchTo(Mode mode) { return {Kind::SwitchMode, {}, 0, mode}; }
};

Key unknownSequenceKey() { return keys::extended(keys::ScanUnknownSequence); }

// --- UTF-8 ---------------------------------------------------------------------------------

Utf8Scan scanUtf8(std::string_view bytes, bool atEnd) {
    return leavemsg::scanUtf8(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), atEnd);
}

// --- Control sequences -----------------------------------------------------------------------

// What a control sequence (ESC [ ... or ESC O ...) at the front of the bytes is.
struct Sequence {
    enum class Kind {
        NeedMore,     // it may go on
        Bare,         // the introducer with nothing after it that belongs to a sequence
        Unfinished,   // cut short by a byte that cannot be in it, or by the end of the wait
        Overlong,     // longer than any key's sequence
        Whole,        // parameters, intermediates and a final byte
        MouseReport,  // ESC [ M and three bytes, however many of them came
    };

    Sequence(Kind kind_, std::size_t length_) : kind(kind_), length(length_) {}

    Kind kind;
    std::size_t length;
    char introducer = 0;
    std::string_view parameters;
    std::string_view intermediates;
    char final = 0;
    bool linuxFunctionKey = false;  // ESC [ [ letter
};

// Ended by a byte that cannot go on the sequence, or by the end of the wait.
Sequence cutShort(std::size_t length) {
    return Sequence(length == 2 ? Sequence::Kind::Bare : Sequence::Kind::Unfinished, length);
}

// ESC [ parameters intermediates final, ESC O parameters final (the keypad's ESC O blank has
// a blank as its final), the Linux console's ESC [ [ letter for F1-F5 and the X10 mouse report.
Sequence scanSequence(std::string_view bytes, bool atEnd) {
    const char introducer = bytes[1];
    const bool controlSequence = introducer == ControlSequenceIntroducer;
    std::size_t at = 2;
    if (controlSequence && bytes.size() > at && bytes[at] == '[') {
        if (bytes.size() == at + 1) {
            return Sequence(atEnd ? Sequence::Kind::Unfinished : Sequence::Kind::NeedMore, at + 1);
        }
        if (!isFinalByte(bytes[at + 1])) return Sequence(Sequence::Kind::Unfinished, at + 1);
        Sequence sequence(Sequence::Kind::Whole, at + 2);
        sequence.introducer = introducer;
        sequence.final = bytes[at + 1];
        sequence.linuxFunctionKey = true;
        return sequence;
    }
    if (controlSequence && bytes.size() > at && bytes[at] == X10MouseFinal) {
        if (bytes.size() >= X10MouseReportLength) return Sequence(Sequence::Kind::MouseReport, X10MouseReportLength);
        return Sequence(atEnd ? Sequence::Kind::MouseReport : Sequence::Kind::NeedMore, bytes.size());
    }
    const std::size_t parametersStart = at;
    while (at < bytes.size() && at < MaxSequenceLength && isParameterByte(bytes[at])) ++at;
    const std::size_t intermediatesStart = at;
    if (controlSequence) {
        while (at < bytes.size() && at < MaxSequenceLength && isIntermediateByte(bytes[at])) ++at;
    }
    if (at == MaxSequenceLength) return Sequence(Sequence::Kind::Overlong, at);
    if (at == bytes.size()) return atEnd ? cutShort(at) : Sequence(Sequence::Kind::NeedMore, 0);
    const char final = bytes[at];
    const bool keypadBlank = introducer == SingleShiftThree && final == ' ';
    if (!isFinalByte(final) && !keypadBlank) return cutShort(at);
    Sequence sequence(Sequence::Kind::Whole, at + 1);
    sequence.introducer = introducer;
    sequence.parameters = bytes.substr(parametersStart, intermediatesStart - parametersStart);
    sequence.intermediates = bytes.substr(intermediatesStart, at - intermediatesStart);
    sequence.final = final;
    return sequence;
}

// The numbers of a parameter string such as "1;5" or "27;5;13"; only the first part of a
// parameter with sub-parameters ("5:1") counts. An empty parameter is 0.
struct Parameters {
    std::array<int, 4> values{};
    std::size_t count = 0;

    int operator[](std::size_t index) const { return index < count && index < values.size() ? values[index] : 0; }
};

Parameters parametersOf(std::string_view text) {
    Parameters parameters;
    if (text.empty()) return parameters;
    parameters.count = 1;
    bool inSubParameter = false;
    for (char c : text) {
        if (c == ';') {
            ++parameters.count;
            inSubParameter = false;
        } else if (c == ':') {
            inSubParameter = true;
        } else if (c >= '0' && c <= '9' && !inSubParameter && parameters.count <= parameters.values.size()) {
            int& value = parameters.values[parameters.count - 1];
            value = std::min(value * 10 + (c - '0'), MaxParameter);
        }
    }
    return parameters;
}

// What a whole sequence stands for.
struct SequenceMeaning {
    enum class Kind { Key, Unknown, Report, PasteStart };

    explicit SequenceMeaning(Kind kind_) : kind(kind_) {}
    SequenceMeaning(TerminalKey key_, int modifierParameter)
        : kind(Kind::Key), key(key_), modifiers(modifiersOfParameter(modifierParameter)) {}

    Kind kind;
    TerminalKey key{NamedKey::Up};
    KeyModifiers modifiers;
};

// ESC [ ...: cursor and editing keys, function keys with their modifiers, and the reports a
// terminal may send unasked (mouse, focus, replies), which are no key presses.
SequenceMeaning meaningOfControlSequence(const Sequence& sequence) {
    const SequenceMeaning unknown(SequenceMeaning::Kind::Unknown);
    const SequenceMeaning report(SequenceMeaning::Kind::Report);
    if (sequence.linuxFunctionKey) {
        if (auto named = namedKeyOfLinuxFunctionFinal(sequence.final)) return SequenceMeaning(*named, 0);
        return unknown;
    }
    if (!sequence.parameters.empty() && isPrivateMarker(sequence.parameters.front())) return report;
    if (!sequence.intermediates.empty()) return unknown;
    if (std::any_of(sequence.parameters.begin(), sequence.parameters.end(), isPrivateMarker)) return unknown;
    const Parameters parameters = parametersOf(sequence.parameters);
    switch (sequence.final) {
        case '~':
            if (parameters.count == 1 && parameters[0] == PasteStartNumber) {
                return SequenceMeaning(SequenceMeaning::Kind::PasteStart);
            }
            if (parameters[0] == PasteEndNumber) return report;
            if (parameters[0] == OtherKeyNumber && parameters.count >= 3) {
                return SequenceMeaning(static_cast<char32_t>(parameters[2]), parameters[1]);
            }
            if (auto named = namedKeyOfTildeNumber(parameters[0])) return SequenceMeaning(*named, parameters[1]);
            return unknown;
        case 'u':  // ESC [ character ; modifiers u
            if (parameters[0] == 0) return unknown;
            return SequenceMeaning(static_cast<char32_t>(parameters[0]), parameters[1]);
        case 'I':  // focus in and out
        case 'O':
            return parameters.count == 0 ? report : unknown;
        default:
            break;
    }
    if (auto named = namedKeyOfCsiFinal(sequence.final)) return SequenceMeaning(*named, parameters[1]);
    return unknown;
}

// ESC O ...: the keypad in application mode, cursor keys and F1-F4; a parameter, if any, is
// the modifiers (ESC O 5 P, or ESC O 1 ; 5 P).
SequenceMeaning meaningOfSingleShift(const Sequence& sequence) {
    const auto key = terminalKeyOfSs3Final(sequence.final);
    if (!key) return SequenceMeaning(SequenceMeaning::Kind::Unknown);
    const Parameters parameters = parametersOf(sequence.parameters);
    const int modifierParameter = parameters.count == 0 ? 0 : parameters[parameters.count - 1];
    return SequenceMeaning(*key, modifierParameter);
}

// The step for a control sequence whose ESC is at the front; altHeld when an ESC came before
// it (ESC ESC [ A is Alt+Up), so the step takes one byte more.
Step stepOfSequence(const Sequence& sequence, bool altHeld) {
    const std::size_t prefix = altHeld ? 1 : 0;
    switch (sequence.kind) {
        case Sequence::Kind::NeedMore:
        case Sequence::Kind::Bare:
            return Step::needMore();  // the caller decides these
        case Sequence::Kind::Unfinished:
            return Step::piece(unknownSequenceKey(), prefix + sequence.length);
        case Sequence::Kind::Overlong:
            return Step::piece(std::nullopt, prefix + sequence.length, Mode::RestOfLongSequence);
        case Sequence::Kind::MouseReport:
            return Step::piece(std::nullopt, prefix + sequence.length);
        case Sequence::Kind::Whole:
            break;
    }
    SequenceMeaning meaning = sequence.introducer == SingleShiftThree ? meaningOfSingleShift(sequence)
                                                                      : meaningOfControlSequence(sequence);
    const std::size_t length = prefix + sequence.length;
    switch (meaning.kind) {
        case SequenceMeaning::Kind::Unknown: return Step::piece(unknownSequenceKey(), length);
        case SequenceMeaning::Kind::Report: return Step::piece(std::nullopt, length);
        case SequenceMeaning::Kind::PasteStart: return Step::piece(std::nullopt, length, Mode::Paste);
        case SequenceMeaning::Kind::Key: break;
    }
    meaning.modifiers.alt = meaning.modifiers.alt || altHeld;
    return Step::piece(pcKeyOf(meaning.key, meaning.modifiers), length);
}

// --- The front of the input, by mode ---------------------------------------------------------

char32_t asciiOf(char c) { return static_cast<unsigned char>(c); }

using UpperHalf = KeyDecoder::UpperHalf;

// A byte from 0x80 up in a character set of one byte a character: the character the set
// gives it, or none.
std::optional<char32_t> singleByteCharacter(const UpperHalf& upperHalf, char byte) {
    const char32_t character = upperHalf[static_cast<unsigned char>(byte) - 0x80];
    if (character == 0) return std::nullopt;
    return character;
}

Key otherCharacterKey() { return keys::extended(keys::ScanOtherCharacter); }

// A character, or the bytes of a broken one to drop.
Step stepOfCharacter(std::string_view bytes, bool atEnd, const UpperHalf* upperHalf) {
    if (isAscii(bytes[0])) return Step::piece(pcKeyOf(asciiOf(bytes[0]), {}), 1);
    if (upperHalf != nullptr) {
        const auto character = singleByteCharacter(*upperHalf, bytes[0]);
        return Step::piece(character ? pcKeyOf(*character, {}) : otherCharacterKey(), 1);
    }
    const Utf8Scan scan = scanUtf8(bytes, atEnd);
    switch (scan.kind) {
        case Utf8Scan::Kind::NeedMore: return Step::needMore();
        case Utf8Scan::Kind::Invalid: return Step::piece(std::nullopt, scan.length);
        case Utf8Scan::Kind::Character: break;
    }
    return Step::piece(pcKeyOf(scan.character, {}), scan.length);
}

Key escapeKey() { return keys::character(keys::Escape); }

// ESC ESC: Alt+Esc, or Alt with the sequence that follows (ESC ESC [ A).
Step stepAfterTwoEscapes(std::string_view bytes, bool atEnd) {
    if (bytes.size() == 2) {
        return atEnd ? Step::piece(pcKeyOf(char32_t{keys::Escape}, {.alt = true}), 2) : Step::needMore();
    }
    if (bytes[2] != ControlSequenceIntroducer && bytes[2] != SingleShiftThree) return Step::piece(escapeKey(), 1);
    const Sequence sequence = scanSequence(bytes.substr(1), atEnd);
    if (sequence.kind == Sequence::Kind::NeedMore) return Step::needMore();
    // No sequence after all: the first ESC is Esc, and the second starts afresh.
    if (sequence.kind == Sequence::Kind::Bare) return Step::piece(escapeKey(), 1);
    return stepOfSequence(sequence, true);
}

Step stepAfterEscape(std::string_view bytes, bool atEnd, const UpperHalf* upperHalf) {
    if (bytes.size() == 1) return atEnd ? Step::piece(escapeKey(), 1) : Step::needMore();
    const char next = bytes[1];
    if (next == Esc) return stepAfterTwoEscapes(bytes, atEnd);
    if (next == ControlSequenceIntroducer || next == SingleShiftThree) {
        const Sequence sequence = scanSequence(bytes, atEnd);
        if (sequence.kind == Sequence::Kind::NeedMore) return Step::needMore();
        if (sequence.kind == Sequence::Kind::Bare) return Step::piece(pcKeyOf(char32_t(next), {.alt = true}), 2);
        return stepOfSequence(sequence, false);
    }
    // The Linux console sends ESC Tab for Shift+Tab.
    if (next == keys::Tab) return Step::piece(pcKeyOf(NamedKey::BackTab, {}), 2);
    constexpr KeyModifiers alt{.alt = true};
    if (isAscii(next)) return Step::piece(pcKeyOf(asciiOf(next), alt), 2);
    // The PC has Alt codes for ASCII characters only.
    if (upperHalf != nullptr) return Step::piece(keys::extended(keys::ScanAltOther), 2);
    const Utf8Scan scan = scanUtf8(bytes.substr(1), atEnd);
    switch (scan.kind) {
        case Utf8Scan::Kind::NeedMore: return Step::needMore();
        case Utf8Scan::Kind::Invalid: return Step::piece(escapeKey(), 1);  // Esc alone; the bytes after it are dropped
        case Utf8Scan::Kind::Character: break;
    }
    return Step::piece(pcKeyOf(scan.character, alt), 1 + scan.length);
}

Step stepOfKeys(std::string_view bytes, bool atEnd, const UpperHalf* upperHalf) {
    if (bytes[0] == Esc) return stepAfterEscape(bytes, atEnd, upperHalf);
    return stepOfCharacter(bytes, atEnd, upperHalf);
}

// Inside a paste everything up to the end mark is dropped. Bytes that may be the start of
// the mark wait for the rest.
Step stepOfPaste(std::string_view bytes, bool atEnd) {
    const std::size_t mark = bytes.find(PasteEndMark);
    if (mark != std::string_view::npos) return Step::piece(std::nullopt, mark + PasteEndMark.size());
    if (atEnd) return Step::piece(std::nullopt, bytes.size());
    std::size_t kept = std::min(bytes.size(), PasteEndMark.size() - 1);
    while (kept > 0 && !PasteEndMark.starts_with(bytes.substr(bytes.size() - kept))) --kept;
    if (kept == bytes.size()) return Step::needMore();
    return Step::piece(std::nullopt, bytes.size() - kept, Mode::Paste);
}

// The rest of an overlong sequence: its parameter and intermediate bytes and its final byte.
Step stepOfLongSequence(std::string_view bytes, bool atEnd) {
    std::size_t at = 0;
    while (at < bytes.size() && (isParameterByte(bytes[at]) || isIntermediateByte(bytes[at]))) ++at;
    if (at < bytes.size() && isFinalByte(bytes[at])) return Step::piece(std::nullopt, at + 1);
    const bool ended = at < bytes.size() || atEnd;
    if (at == 0) return ended ? Step::switchTo(Mode::Keys) : Step::needMore();
    return Step::piece(std::nullopt, at, ended ? Mode::Keys : Mode::RestOfLongSequence);
}

Step stepAt(std::string_view bytes, bool atEnd, Mode mode, const UpperHalf* upperHalf) {
    switch (mode) {
        case Mode::Paste: return stepOfPaste(bytes, atEnd);
        case Mode::RestOfLongSequence: return stepOfLongSequence(bytes, atEnd);
        case Mode::Keys: break;
    }
    return stepOfKeys(bytes, atEnd, upperHalf);
}

}  // namespace

std::string_view KeyDecoder::pending() const { return std::string_view(buffer_).substr(start_); }

void KeyDecoder::feed(std::string_view bytes) {
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ >= buffer_.size() / 2) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

std::optional<KeyDecoder::Piece> KeyDecoder::nextPiece() {
    for (;;) {
        const std::string_view bytes = pending();
        if (bytes.empty()) return std::nullopt;
        const bool atEnd = expiredBytes_ > 0;
        const Step step = stepAt(atEnd ? bytes.substr(0, expiredBytes_) : bytes, atEnd, mode_, upperHalf());
        if (step.kind == Step::Kind::NeedMore) return std::nullopt;
        mode_ = step.then;
        if (step.kind == Step::Kind::SwitchMode) continue;
        start_ += step.length;
        expiredBytes_ -= std::min(expiredBytes_, step.length);
        return Piece{step.key, step.length};
    }
}

std::optional<Key> KeyDecoder::next() {
    while (std::optional<Piece> piece = nextPiece()) {
        if (!piece->key.empty()) return piece->key;
    }
    return std::nullopt;
}

bool KeyDecoder::waitingForMore() const {
    if (mode_ != Mode::Keys) return true;
    const std::string_view bytes = pending();
    if (bytes.empty() || expiredBytes_ > 0) return false;
    return stepAt(bytes, false, mode_, upperHalf()).kind == Step::Kind::NeedMore;
}

void KeyDecoder::expire() {
    expiredBytes_ = pending().size();
    if (expiredBytes_ == 0) mode_ = Mode::Keys;
}

void KeyDecoder::useSingleByteCharacters(const UpperHalf& upperHalf) { upperHalf_ = upperHalf; }

void KeyDecoder::clear() {
    buffer_.clear();
    start_ = 0;
    expiredBytes_ = 0;
    mode_ = Mode::Keys;
}

}  // namespace leavemsg
