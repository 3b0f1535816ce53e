#include "files/RecordScanner.h"

#include <algorithm>
#include <cstring>

#include "files/InputFile.h"
#include "files/SecretText.h"

namespace leavemsg {

namespace {

constexpr char Quote = '"';
constexpr char Comma = ',';
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char Blank = ' ';
constexpr char Tab = '\t';

// What closes a unit's last field when the data ended inside it.
constexpr std::string_view ClosingQuote = "\"\r\n";
constexpr std::string_view ClosingLine = "\r\n";
// After an LF, a CR would be dropped as part of it: one more CR ends the field.
constexpr std::string_view ClosingLineAfterLf = "\r\r\n";

// A digest of 48 bits: twelve hex digits, plenty to tell a desk's messages apart.
constexpr RecordDigest DigestMask = (RecordDigest{1} << 48) - 1;

}  // namespace

std::string_view dataBeforeEndMark(std::string_view bytes) {
    const auto mark = bytes.find(static_cast<char>(EndOfTextMark));
    return mark == std::string_view::npos ? bytes : bytes.substr(0, mark);
}

RecordScanner::RecordScanner(int fieldsPerUnit) : fieldsPerUnit_(fieldsPerUnit) {
    places_ = {&record_.sender, &record_.dateText, &record_.timeText};
    for (int line = 0; line < MessageLineCount; ++line) places_[3 + static_cast<std::size_t>(line)] = &record_.lines[line];
}

void RecordScanner::startNextUnit() {
    if (!ended_ || finished_) return;
    ended_ = false;
    fieldsBegun_ = 0;
    unitStart_ = position_;
    closing_ = {};
}

void RecordScanner::beginField() {
    places_[static_cast<std::size_t>(fieldsBegun_)]->clear();
    ++fieldsBegun_;
}

void RecordScanner::keep(const char* from, std::size_t length) {
    if (!keepTexts_ || length == 0) return;
    std::string& text = *places_[static_cast<std::size_t>(fieldsBegun_ - 1)];
    if (text.size() >= MostFieldText) return;
    length = std::min(length, MostFieldText - text.size());
    if (std::memchr(from, 0, length) == nullptr) {
        text.append(from, length);
        return;
    }
    for (std::size_t at = 0; at < length; ++at) {
        if (from[at] != 0) text += from[at];
    }
}

bool RecordScanner::endField() {
    if (unquoted_) {
        std::string& text = *places_[static_cast<std::size_t>(fieldsBegun_ - 1)];
        const auto first = text.find_first_not_of(" \t");
        if (first == std::string::npos) {
            text.clear();
        } else {
            text.erase(text.find_last_not_of(Blank) + 1);
            text.erase(0, first);
        }
    }
    state_ = State::BeforeField;
    if (fieldsBegun_ < fieldsPerUnit_) return false;
    ended_ = true;
    return true;
}

RecordScanner::Step RecordScanner::feed(std::string_view bytes) {
    Step step;
    if (finished_) {
        step.dataEnded = true;
        return step;
    }
    startNextUnit();
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* at = begin;
    const auto finishStep = [&] {
        step.taken = static_cast<std::size_t>(at - begin);
        position_ += step.taken;
        if (step.unitEnded) unitEnd_ = position_;
        return step;
    };
    // Ends the field; true when that ends the unit too.
    const auto endFieldEndsUnit = [&] {
        if (!endField()) return false;
        step.unitEnded = true;
        return true;
    };
    while (at < end) {
        const char byte = *at;
        if (static_cast<unsigned char>(byte) == EndOfTextMark) {
            step.dataEnded = true;
            return finishStep();
        }
        switch (state_) {
        case State::BeforeField:
            if (byte == Blank) {
                ++at;
                break;
            }
            beginField();
            if (byte == Quote) {
                unquoted_ = false;
                state_ = State::Quoted;
                ++at;
            } else {
                unquoted_ = true;
                state_ = State::Unquoted;
            }
            break;
        case State::Quoted: {
            // The text runs to the next quote, or to an end mark before it:
            // both found at memchr's speed.
            const auto* quote = static_cast<const char*>(std::memchr(at, Quote, static_cast<std::size_t>(end - at)));
            const char* stop = quote != nullptr ? quote : end;
            const auto* mark = static_cast<const char*>(
                std::memchr(at, static_cast<char>(EndOfTextMark), static_cast<std::size_t>(stop - at)));
            if (mark != nullptr) stop = mark;
            keep(at, static_cast<std::size_t>(stop - at));
            at = stop;
            if (at == end || mark != nullptr) break;
            ++at;
            // The usual separators right after the quote, taken here at once.
            if (at < end && *at == Comma) {
                ++at;
            } else if (end - at >= 2 && at[0] == CarriageReturn && at[1] == LineFeed) {
                at += 2;
            } else {
                state_ = State::AfterQuote;
                break;
            }
            if (endFieldEndsUnit()) return finishStep();
            break;
        }
        case State::AfterQuote:
            if (byte == Blank) {
                ++at;
            } else if (byte == Comma) {
                ++at;
                if (endFieldEndsUnit()) return finishStep();
            } else if (byte == CarriageReturn) {
                ++at;
                state_ = State::AfterLineEndCr;
            } else {
                // The start of the next field: left where it is.
                if (endFieldEndsUnit()) return finishStep();
            }
            break;
        case State::AfterLineEndCr:
            if (byte == LineFeed) ++at;
            if (endFieldEndsUnit()) return finishStep();
            break;
        case State::Unquoted:
            if (byte == Comma) {
                ++at;
                if (endFieldEndsUnit()) return finishStep();
            } else if (byte == CarriageReturn) {
                ++at;
                state_ = State::AfterLineEndCr;
            } else if (byte == LineFeed) {
                ++at;
                state_ = State::UnquotedAfterLf;
            } else {
                // Leading blanks and tabs are trimmed anyway: not kept at all,
                // so a long run of them cannot fill the text.
                const std::string& text = *places_[static_cast<std::size_t>(fieldsBegun_ - 1)];
                if (!(text.empty() && (byte == Blank || byte == Tab))) keep(at, 1);
                ++at;
            }
            break;
        case State::UnquotedAfterLf:
            if (byte == CarriageReturn) ++at;  // dropped with the LF before it
            state_ = State::Unquoted;
            break;
        }
    }
    return finishStep();
}

bool RecordScanner::finish() {
    if (finished_) return false;
    startNextUnit();
    finished_ = true;
    if (fieldsBegun_ == 0) {
        unitStart_ = position_;  // blanks after the last unit belong to none
        return false;
    }
    if (fieldsBegun_ < fieldsPerUnit_) return false;
    switch (state_) {
    case State::Quoted:
        closing_ = ClosingQuote;
        break;
    case State::Unquoted:
        closing_ = ClosingLine;
        break;
    case State::UnquotedAfterLf:
        closing_ = ClosingLineAfterLf;
        break;
    case State::AfterQuote:
    case State::AfterLineEndCr:
    case State::BeforeField:
        closing_ = {};
        break;
    }
    endField();
    unitEnd_ = position_;
    return true;
}

RecordsEnd RecordScanner::recordsEnd(std::uint64_t start) const {
    RecordsEnd end;
    end.dataEnd = start + position_;
    // A unit cut short begins where the last whole one ended.
    const bool cutShort = fieldsBegun_ > 0 && !ended_;
    end.wholeEnd = cutShort ? start + unitStart_ : end.dataEnd;
    end.closing = closing_;
    return end;
}

void RecordScanner::wipe() {
    for (std::string* text : places_) wipeBuffer(*text);
}

bool readUnit(InputFile& file, RecordScanner& scanner) {
    for (;;) {
        const std::string_view ahead = file.buffered();
        if (ahead.empty()) return scanner.finish();
        const RecordScanner::Step step = scanner.feed(ahead);
        file.skip(step.taken);
        if (step.unitEnded) return true;
    }
}

RecordDigest recordDigest(const MessageRecord& record) {
    // 64-bit FNV-1a over each text and its length, cut to 48 bits.
    RecordDigest digest = 14695981039346656037ull;
    const auto add = [&digest](std::string_view text) {
        std::uint64_t length = text.size();
        for (int i = 0; i < 8; ++i, length >>= 8) {
            digest ^= length & 0xff;
            digest *= 1099511628211ull;
        }
        for (const char byte : text) {
            digest ^= static_cast<unsigned char>(byte);
            digest *= 1099511628211ull;
        }
    };
    add(record.sender);
    add(record.dateText);
    add(record.timeText);
    for (const std::string& line : record.lines) add(line);
    return (digest ^ (digest >> 48)) & DigestMask;
}

std::string recordIdText(RecordDigest digest, std::uint64_t identicalBefore) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text(12, '0');
    for (int i = 11; i >= 0; --i, digest >>= 4) text[static_cast<std::size_t>(i)] = Hex[digest & 0xf];
    if (identicalBefore > 0) text += "." + std::to_string(identicalBefore + 1);
    return text;
}

namespace {

// Where a digest's probe starts in a table of `size` slots (a power of two).
std::size_t slotOf(RecordDigest digest, std::size_t size) {
    return static_cast<std::size_t>((digest * 0x9E3779B97F4A7C15ull) >> 20) & (size - 1);
}

}  // namespace

std::uint64_t RecordIdCounter::countIn(RecordDigest digest) {
    constexpr std::uint64_t CountBits = 16;
    constexpr std::uint64_t MostInSlot = (std::uint64_t{1} << CountBits) - 1;
    if ((used_ + 1) * 4 > slots_.size() * 3) {
        // Grown before it is three quarters full, so a probe stays short.
        std::vector<std::uint64_t> old = std::move(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
        for (const std::uint64_t slot : old) {
            if (slot == 0) continue;
            std::size_t at = slotOf(slot >> CountBits, slots_.size());
            while (slots_[at] != 0) at = (at + 1) & (slots_.size() - 1);
            slots_[at] = slot;
        }
    }
    std::size_t at = slotOf(digest, slots_.size());
    while (slots_[at] != 0 && (slots_[at] >> CountBits) != digest) at = (at + 1) & (slots_.size() - 1);
    std::uint64_t& slot = slots_[at];
    if (slot == 0) {
        slot = digest << CountBits;
        ++used_;
    }
    if ((slot & MostInSlot) < MostInSlot) return ++slot & MostInSlot;
    for (auto& [many, count] : manyCopies_) {
        if (many == digest) return ++count;
    }
    manyCopies_.emplace_back(digest, MostInSlot + 1);
    return MostInSlot + 1;
}

std::string RecordIdCounter::idOf(const MessageRecord& record) {
    const RecordDigest digest = recordDigest(record);
    return recordIdText(digest, countIn(digest) - 1);
}

ScanOutcome scanRecord(std::string_view data, bool dataIsComplete, MessageRecord& record) {
    RecordScanner scanner;
    const RecordScanner::Step step = scanner.feed(data);
    const bool ended = step.unitEnded || ((dataIsComplete || step.dataEnded) && scanner.finish());
    if (!ended) {
        return {dataIsComplete || step.dataEnded ? ScanOutcome::Kind::NoRecord : ScanOutcome::Kind::Unfinished};
    }
    record = scanner.record();
    return {ScanOutcome::Kind::Whole, static_cast<std::size_t>(scanner.unitEnd())};
}

}  // namespace leavemsg
