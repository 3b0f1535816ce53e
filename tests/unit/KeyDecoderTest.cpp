// Bytes from a terminal decoded into keys: every key press is exactly one key.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/KeyDecoder.h"
#include "console/KeyTable.h"
#include "support/CaseNames.h"
#include "support/TestKeys.h"

// Last: term.h defines a macro for every terminfo capability name.
#include <curses.h>
#include <term.h>

using namespace leavemsg;
using namespace leavemsg::testing;

namespace {

Key ext(int scanCode) { return keys::extended(static_cast<unsigned char>(scanCode)); }
Key ch(int code) { return keys::character(static_cast<char>(code)); }
const Key Unknown = ext(keys::ScanUnknownSequence);
const Key AltOther = ext(keys::ScanAltOther);
const Key Other = ext(keys::ScanOtherCharacter);

// Keys the decoder makes of the bytes, with the caller's wait running out at the end.
std::vector<Key> keysOf(KeyDecoder& decoder) {
    std::vector<Key> keys;
    while (auto key = decoder.next()) keys.push_back(*key);
    if (decoder.waitingForMore()) {
        decoder.expire();
        while (auto key = decoder.next()) keys.push_back(*key);
    }
    return keys;
}

std::vector<Key> keysFedWhole(std::string_view bytes) {
    KeyDecoder decoder;
    decoder.feed(bytes);
    return keysOf(decoder);
}

// The same bytes arriving one at a time, each read taken before the next byte comes.
std::vector<Key> keysFedByteByByte(std::string_view bytes) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (char byte : bytes) {
        decoder.feed(std::string_view(&byte, 1));
        while (auto key = decoder.next()) keys.push_back(*key);
    }
    for (const Key& key : keysOf(decoder)) keys.push_back(key);
    return keys;
}

// ---------------------------------------------------------------------------------------------
// The key strings of real terminals, from their terminfo entries.

struct TerminfoCase {
    std::string name;
    std::string capability;
    Key expected;
    std::string terminal = {};
};

void PrintTo(const TerminfoCase& entryCase, std::ostream* out) { *out << entryCase.terminal << ' ' << entryCase.name; }

// The entry's key strings, read once per terminal.
class TerminfoEntry {
public:
    explicit TerminfoEntry(const char* terminal) {
        int status = 0;
        TERMINAL* const previous = set_curterm(nullptr);
        if (setupterm(terminal, 2, &status) == OK) {
            found_ = true;
            for (const char* capability : capabilities()) {
                const char* value = tigetstr(capability);
                if (value != nullptr && value != reinterpret_cast<char*>(-1)) strings_[capability] = value;
            }
            del_curterm(cur_term);
        }
        set_curterm(previous);
    }

    bool found() const { return found_; }
    std::optional<std::string> string(const std::string& capability) const {
        const auto at = strings_.find(capability);
        if (at == strings_.end()) return std::nullopt;
        return at->second;
    }

private:
    static std::vector<std::string> capabilityNames();
    static const std::vector<std::string>& namesOnce() {
        static const std::vector<std::string> names = capabilityNames();
        return names;
    }
    static std::vector<const char*> capabilities() {
        std::vector<const char*> out;
        for (const std::string& entryName : namesOnce()) out.push_back(entryName.c_str());
        return out;
    }

    bool found_ = false;
    std::map<std::string, std::string> strings_;
};

// The PC's codes of F1-F12 alone and with Shift, Ctrl and Alt.
constexpr std::array<int, 12> PlainF = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
constexpr std::array<int, 12> ShiftF = {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136};
constexpr std::array<int, 12> CtrlF = {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138};
constexpr std::array<int, 12> AltF = {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140};

std::vector<TerminfoCase> functionKeys() {
    std::vector<TerminfoCase> cases;
    for (int n = 1; n <= 12; ++n) {
        cases.push_back({"kf" + std::to_string(n) + " is F" + std::to_string(n), "kf" + std::to_string(n),
                         ext(PlainF[n - 1])});
    }
    return cases;
}

const std::vector<TerminfoCase> EditingKeys = {
    {"kcuu1 is Up", "kcuu1", ext(72)},        {"kcud1 is Down", "kcud1", ext(80)},
    {"kcuf1 is Right", "kcuf1", ext(77)},     {"kcub1 is Left", "kcub1", ext(75)},
    {"kich1 is Insert", "kich1", ext(82)},    {"kdch1 is Delete", "kdch1", ext(83)},
    {"kpp is PageUp", "kpp", ext(73)},        {"knp is PageDown", "knp", ext(81)},
    {"kbs is Backspace", "kbs", ch(8)},
};
const std::vector<TerminfoCase> HomeAndEnd = {
    {"khome is Home", "khome", ext(71)},
    {"kend is End", "kend", ext(79)},
};
const TerminfoCase BackTab = {"kcbt is Shift Tab", "kcbt", ext(15)};

// xterm's keypad in application mode: the digits and operators as their characters.
const std::vector<TerminfoCase> XtermKeypad = {
    {"kent keypad Enter is Enter", "kent", ch(13)},
    {"kpZRO is 0", "kpZRO", ch('0')}, {"kc1 is 1", "kc1", ch('1')},   {"kc2 is 2", "kc2", ch('2')},
    {"kc3 is 3", "kc3", ch('3')},     {"kb1 is 4", "kb1", ch('4')},   {"kb2 is 5", "kb2", ch('5')},
    {"kb3 is 6", "kb3", ch('6')},     {"ka1 is 7", "ka1", ch('7')},   {"ka2 is 8", "ka2", ch('8')},
    {"ka3 is 9", "ka3", ch('9')},     {"kpADD is plus", "kpADD", ch('+')},
    {"kpSUB is minus", "kpSUB", ch('-')}, {"kpMUL is times", "kpMUL", ch('*')},
    {"kpDIV is slash", "kpDIV", ch('/')}, {"kpDOT is point", "kpDOT", ch('.')},
    {"kpCMA is comma", "kpCMA", ch(',')},
    {"kbeg keypad centre is the PC centre key", "kbeg", ext(76)},
    {"kp5 keypad centre is the PC centre key", "kp5", ext(76)},
};

// xterm's modified keys: kf13-kf24 Shift, kf25-kf36 Ctrl, kf37-kf48 Ctrl+Shift, kf49-kf60 Alt,
// kf61-kf63 Alt+Shift (the PC reports Alt before Ctrl before Shift); and the editing keys with
// suffixes "" Shift, 3 Alt, 4 Alt+Shift, 5 Ctrl, 6 Ctrl+Shift, 7 Ctrl+Alt.
std::vector<TerminfoCase> xtermModifiedKeys() {
    std::vector<TerminfoCase> cases;
    const std::array<std::pair<const char*, const std::array<int, 12>*>, 5> groups = {{
        {"Shift", &ShiftF}, {"Ctrl", &CtrlF}, {"Ctrl Shift", &CtrlF}, {"Alt", &AltF}, {"Alt Shift", &AltF},
    }};
    for (int number = 13; number <= 63; ++number) {
        const int group = (number - 13) / 12;
        const int key = (number - 13) % 12;
        const std::string capability = "kf" + std::to_string(number);
        cases.push_back({capability + " is " + groups[group].first + " F" + std::to_string(key + 1), capability,
                         ext((*groups[group].second)[key])});
    }
    struct Modified {
        const char* capability;  // without the suffix
        const char* keyName;
        int plain, ctrl, alt;
    };
    const std::array<Modified, 10> modified = {{
        {"kUP", "Up", 72, 141, 152},        {"kDN", "Down", 80, 145, 160},
        {"kRIT", "Right", 77, 116, 157},    {"kLFT", "Left", 75, 115, 155},
        {"kHOM", "Home", 71, 119, 151},     {"kEND", "End", 79, 117, 159},
        {"kPRV", "PageUp", 73, 132, 153},   {"kNXT", "PageDown", 81, 118, 161},
        {"kIC", "Insert", 82, 146, 162},    {"kDC", "Delete", 83, 147, 163},
    }};
    for (const Modified& key : modified) {
        const std::string base = key.capability;
        const std::string name = key.keyName;
        cases.push_back({base + " Shift " + name + " is " + name, base, ext(key.plain)});
        cases.push_back({base + "3 Alt " + name, base + "3", ext(key.alt)});
        cases.push_back({base + "4 Alt Shift " + name + " is Alt", base + "4", ext(key.alt)});
        cases.push_back({base + "5 Ctrl " + name, base + "5", ext(key.ctrl)});
        cases.push_back({base + "6 Ctrl Shift " + name + " is Ctrl", base + "6", ext(key.ctrl)});
        cases.push_back({base + "7 Ctrl Alt " + name + " is Alt", base + "7", ext(key.alt)});
    }
    cases.push_back({"kri Shift Up is Up", "kri", ext(72)});
    cases.push_back({"kind Shift Down is Down", "kind", ext(80)});
    return cases;
}

// The Linux console's and the VT220's F13-F20 (Shift+F3 to Shift+F10 on the Linux console).
const std::vector<TerminfoCase> LinuxHighFunctionKeys = {
    {"kf13 is Shift F3", "kf13", ext(86)}, {"kf14 is Shift F4", "kf14", ext(87)},
    {"kf15 is Shift F5", "kf15", ext(88)}, {"kf16 is Shift F6", "kf16", ext(89)},
    {"kf17 is Shift F7", "kf17", ext(90)}, {"kf18 is Shift F8", "kf18", ext(91)},
    {"kf19 is Shift F9", "kf19", ext(92)}, {"kf20 is Shift F10", "kf20", ext(93)},
};

std::vector<TerminfoCase> casesOf(const char* terminal, std::initializer_list<std::vector<TerminfoCase>> lists) {
    std::vector<TerminfoCase> all;
    for (const auto& list : lists) {
        for (TerminfoCase entryCase : list) {
            entryCase.terminal = terminal;
            all.push_back(entryCase);
        }
    }
    return all;
}

const std::vector<TerminfoCase> LinuxCases = casesOf("linux", {
    functionKeys(), EditingKeys, HomeAndEnd, LinuxHighFunctionKeys, {BackTab},
    {{"kcbt2 is Shift Tab", "kcbt2", ext(15)},
     {"kb2 keypad centre is the PC centre key", "kb2", ext(76)},
     {"kspd is Ctrl Z", "kspd", ch(26)}},
});
const std::vector<TerminfoCase> XtermCases = casesOf(
    "xterm-256color", {functionKeys(), EditingKeys, HomeAndEnd, {BackTab}, XtermKeypad, xtermModifiedKeys()});
const std::vector<TerminfoCase> ScreenCases = casesOf("screen", {functionKeys(), EditingKeys, HomeAndEnd, {BackTab}});
const std::vector<TerminfoCase> TmuxCases =
    casesOf("tmux-256color", {functionKeys(), EditingKeys, HomeAndEnd, {BackTab}, xtermModifiedKeys()});
const std::vector<TerminfoCase> Vt220Cases = casesOf("vt220", {
    // The VT220 has no F5 key and calls F15 and F16 Help and Do.
    [] {
        std::vector<TerminfoCase> keys = functionKeys();
        keys.erase(keys.begin() + 4);
        return keys;
    }(),
    EditingKeys,
    {{"kfnd Find is Home", "kfnd", ext(71)},
     {"kslt Select is End", "kslt", ext(79)},
     {"kf13 is Shift F3", "kf13", ext(86)},
     {"kf14 is Shift F4", "kf14", ext(87)},
     {"khlp Help F15 is Shift F5", "khlp", ext(88)},
     {"krdo Do F16 is Shift F6", "krdo", ext(89)},
     {"kf17 is Shift F7", "kf17", ext(90)},
     {"kf18 is Shift F8", "kf18", ext(91)},
     {"kf19 is Shift F9", "kf19", ext(92)},
     {"kf20 is Shift F10", "kf20", ext(93)}},
});

std::vector<std::string> TerminfoEntry::capabilityNames() {
    std::vector<std::string> names;
    for (const auto* list : {&LinuxCases, &XtermCases, &ScreenCases, &TmuxCases, &Vt220Cases}) {
        for (const TerminfoCase& entryCase : *list) names.push_back(entryCase.capability);
    }
    return names;
}

const TerminfoEntry& entryOf(const std::string& terminal) {
    static std::map<std::string, TerminfoEntry> entries;
    auto at = entries.find(terminal);
    if (at == entries.end()) at = entries.emplace(terminal, TerminfoEntry(terminal.c_str())).first;
    return at->second;
}

class TerminfoKeyTest : public ::testing::TestWithParam<TerminfoCase> {};

TEST_P(TerminfoKeyTest, IsOneKeyWithoutWaiting) {
    const std::string& terminal = GetParam().terminal;
    const TerminfoEntry& entry = entryOf(terminal);
    if (!entry.found()) GTEST_SKIP() << "no terminfo entry for " << terminal;
    const std::optional<std::string> bytes = entry.string(GetParam().capability);
    ASSERT_TRUE(bytes) << terminal << " has no " << GetParam().capability;

    KeyDecoder decoder;
    decoder.feed(*bytes);
    EXPECT_EQ(decoder.next(), GetParam().expected);
    EXPECT_EQ(decoder.next(), std::nullopt);
    EXPECT_FALSE(decoder.waitingForMore());
    EXPECT_EQ(keysFedByteByByte(*bytes), std::vector<Key>{GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(Linux, TerminfoKeyTest, ::testing::ValuesIn(LinuxCases), CaseName{});
INSTANTIATE_TEST_SUITE_P(Xterm256color, TerminfoKeyTest, ::testing::ValuesIn(XtermCases), CaseName{});
INSTANTIATE_TEST_SUITE_P(Screen, TerminfoKeyTest, ::testing::ValuesIn(ScreenCases), CaseName{});
INSTANTIATE_TEST_SUITE_P(Tmux256color, TerminfoKeyTest, ::testing::ValuesIn(TmuxCases), CaseName{});
INSTANTIATE_TEST_SUITE_P(Vt220, TerminfoKeyTest, ::testing::ValuesIn(Vt220Cases), CaseName{});

// ---------------------------------------------------------------------------------------------
// Bytes and the keys they make, fed at once and byte by byte.

struct BytesCase {
    std::string name;
    std::string bytes;
    std::vector<Key> expected;
};

void PrintTo(const BytesCase& bytesCase, std::ostream* out) { *out << bytesCase.name; }

std::string longParameters(std::size_t count) { return std::string(count, '1'); }

const std::vector<BytesCase> BytesCases = {
    // Characters and control codes
    {"letters and digits", "aZ7 ~", {ch('a'), ch('Z'), ch('7'), ch(' '), ch('~')}},
    {"the command letters", "LlMm", {ch('L'), ch('l'), ch('M'), ch('m')}},
    {"carriage return is Enter", "\r", {Enter}},
    {"Ctrl J is code 10 not Enter", "\n", {ch(10)}},
    {"DEL is Backspace", "\x7f", {Backspace}},
    {"BS is Backspace", "\b", {Backspace}},
    {"Tab", "\t", {Tab}},
    {"Ctrl C Ctrl backslash Ctrl Z stand for themselves", "\x03\x1c\x1a", {ch(3), ch(28), ch(26)}},
    {"Ctrl A and Ctrl underscore", "\x01\x1f", {ch(1), ch(31)}},
    {"NUL is the PC Ctrl 2 key", std::string(1, '\0'), {ext(3)}},
    // UTF-8
    {"e acute is its code page 437 code", "\xc3\xa9", {ch(130)}},
    {"pound sign", "\xc2\xa3", {ch(156)}},
    {"box drawing character", "\xe2\x95\x90", {ch(205)}},
    {"euro sign the code page lacks is a key of its own", "\xe2\x82\xac", {Other}},
    {"kana is a key of its own", "\xe3\x81\x82", {Other}},
    {"emoji is a key of its own", "\xf0\x9f\x98\x80" "a", {Other, ch('a')}},
    {"note glyph of code 13 is not Enter", "\xe2\x99\xaa", {Other}},
    {"house glyph of code 127 is not Backspace", "\xe2\x8c\x82", {Other}},
    {"stray continuation byte is dropped", "\x80" "a", {ch('a')}},
    {"8 bit CSI byte is dropped not a sequence", "\x9b" "A", {ch('A')}},
    {"lead byte cut short by a letter", "\xc3(", {ch('(')}},
    {"partial character at the end of the wait", "\xe2\x82", {}},
    {"overlong form is dropped", "\xc0\xaf" "b", {ch('b')}},
    {"surrogate is dropped", "\xed\xa0\x80" "c", {ch('c')}},
    {"byte FF is dropped", "\xff" "d", {ch('d')}},
    // Keypad in application mode (what tmux and screen send)
    {"keypad Enter is Enter", "\x1bOM", {Enter}},
    {"keypad digits are digits", "\x1bOq\x1bOr\x1bOu\x1bOp\x1bOy", {ch('1'), ch('2'), ch('5'), ch('0'), ch('9')}},
    {"keypad operators", "\x1bOk\x1bOm\x1bOj\x1bOo\x1bOn\x1bOl\x1bOX",
     {ch('+'), ch('-'), ch('*'), ch('/'), ch('.'), ch(','), ch('=')}},
    {"keypad Tab and blank", "\x1bOI\x1bO ", {Tab, ch(' ')}},
    // Cursor and function keys in both cursor key modes
    {"arrows in normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", {Up, Down, Right, Left}},
    {"arrows in application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", {Up, Down, Right, Left}},
    {"Home and End in three forms", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[7~\x1b[8~", {Home, End, Home, End, Home, End}},
    {"Linux console F1 to F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {ext(59), ext(60), ext(61), ext(62), ext(63)}},
    {"old xterm F1 to F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {ext(59), ext(60), ext(61), ext(62)}},
    {"Linux console keypad centre", "\x1b[G", {ext(76)}},
    // Modified keys
    {"Shift F5", "\x1b[15;2~", {ext(88)}},
    {"Ctrl Home", "\x1b[1;5H", {ext(119)}},
    {"Ctrl End", "\x1b[1;5F", {ext(117)}},
    {"Ctrl arrows", "\x1b[1;5A\x1b[1;5B\x1b[1;5D\x1b[1;5C", {ext(141), ext(145), ext(115), ext(116)}},
    {"Ctrl PageUp and PageDown", "\x1b[5;5~\x1b[6;5~", {ext(132), ext(118)}},
    {"Shift Tab", "\x1b[Z", {ext(15)}},
    {"Alt F1", "\x1b[1;3P", {ext(104)}},
    {"Ctrl F12", "\x1b[24;5~", {ext(138)}},
    {"Meta Up is Alt Up", "\x1b[1;9A", {ext(152)}},
    {"modifier in the old single shift form", "\x1bO5P\x1bO2Q", {ext(94), ext(85)}},
    {"modifier with a sub parameter", "\x1b[1;5:1A", {ext(141)}},
    {"Ctrl keypad centre", "\x1b[1;5E", {ext(143)}},
    // Alt: ESC followed at once by a character
    {"Alt X is the PC Alt X", "\x1bx", {ext(45)}},
    {"Alt L does not open the form", "\x1bl\x1bL", {ext(38), ext(38)}},
    {"Alt M does not open the prompt", "\x1bm", {ext(50)}},
    {"Alt digits and the digit row", "\x1b" "1\x1b" "0\x1b-\x1b=", {ext(120), ext(129), ext(130), ext(131)}},
    {"Alt punctuation the PC has codes for", "\x1b[\x1b]\x1b;\x1b'\x1b`\x1b\\\x1b,\x1b.\x1b/",
     {ext(26), ext(27), ext(39), ext(40), ext(41), ext(43), ext(51), ext(52), ext(53)}},
    {"Alt with other characters", "\x1b!\x1b \x1b\xc3\xa9\x1b\x01", {AltOther, AltOther, AltOther, AltOther}},
    {"Alt Backspace and Alt Enter", "\x1b\x7f\x1b\b\x1b\r", {ext(14), ext(14), ext(28)}},
    {"ESC Tab is the Linux console Shift Tab", "\x1b\t", {ext(15)}},
    {"lone ESC is Esc", "\x1b", {Escape}},
    {"ESC ESC is Alt Esc", "\x1b\x1b", {ext(1)}},
    {"three ESC are Esc and Alt Esc", "\x1b\x1b\x1b", {Escape, ext(1)}},
    {"ESC ESC before a sequence is Alt with it", "\x1b\x1b[A\x1b\x1bOP\x1b\x1b[3~", {ext(152), ext(104), ext(163)}},
    {"ESC ESC then a letter is Esc then Alt", "\x1b\x1bx", {Escape, ext(45)}},
    {"ESC before an invalid byte is Esc", "\x1b\x80z", {Escape, ch('z')}},
    {"ESC O alone is Alt O", "\x1bO", {ext(24)}},
    {"ESC bracket alone is Alt bracket", "\x1b[", {ext(26)}},
    // Extended keyboard forms: modifyOtherKeys and CSI u
    {"CSI u Ctrl a is Ctrl A", "\x1b[97;5u", {ch(1)}},
    {"CSI u Alt x is Alt X", "\x1b[120;3u", {ext(45)}},
    {"CSI u Alt Enter", "\x1b[13;3u", {ext(28)}},
    {"CSI u Ctrl Tab", "\x1b[9;5u", {ext(148)}},
    {"modifyOtherKeys Ctrl Enter is Enter", "\x1b[27;5;13~", {Enter}},
    {"CSI u character the code page lacks is one key", "\x1b[8364u", {Other}},
    // Sequences no table knows: one key each
    {"unknown tilde number", "\x1b[99~", {Unknown}},
    {"unknown final letter", "\x1b[1;5Y", {Unknown}},
    {"unknown single shift final", "\x1bOz", {Unknown}},
    {"sequence with an intermediate byte", "\x1b[1 q", {Unknown}},
    {"Linux form with an unknown letter", "\x1b[[Z", {Unknown}},
    {"many parameters", "\x1b[1;5;7;9;11;13A", {ext(141)}},
    {"huge parameter", "\x1b[99999999999999999999~", {Unknown}},
    // Garbage: cut short sequences are one key, the byte that cut them starts afresh
    {"sequence cut by a control code", "\x1b[1;5\x01", {Unknown, ch(1)}},
    {"sequence cut by ESC", "\x1b[1;\x1b[B", {Unknown, Down}},
    {"sequence cut by DEL", "\x1b[2\x7f", {Unknown, Backspace}},
    {"introducer cut by a control code", "\x1b[\x01", {ext(26), ch(1)}},
    {"parameter after an intermediate", "\x1b[1!2~", {Unknown, ch('2'), ch('~')}},
    {"sequence cut by the end of the wait", "\x1b[1;5", {Unknown}},
    {"Linux form cut by the end of the wait", "\x1b[[", {Unknown}},
    {"overlong parameters are dropped to the final byte", "\x1b[" + longParameters(300) + "Ax", {ch('x')}},
    {"overlong parameters cut by a letter", "\x1b[" + std::string(200, ';') + "\x01y", {ch(1), ch('y')}},
    {"overlong parameters after ESC ESC", "\x1b\x1b[" + longParameters(100) + "~z", {ch('z')}},
    // Reports are no key presses
    {"X10 mouse report", "\x1b[M #!x", {ch('x')}},
    {"X10 mouse report with high bytes", "\x1b[M\xe0\xff\xfey", {ch('y')}},
    {"X10 mouse report cut by the end of the wait", "\x1b[M ", {}},
    {"SGR mouse press and release", "\x1b[<0;10;5M\x1b[<0;10;5m", {}},
    {"focus in and out", "\x1b[I\x1b[O", {}},
    {"device attributes reply", "\x1b[?1;2c", {}},
    {"bracketed paste is not typed", "\x1b[200~Lm hello\r\x1b[A\x1b[201~M", {ch('M')}},
    {"paste end mark split inside the paste", "\x1b[200~a\x1b[20\x1b[201~b", {ch('b')}},
    {"paste cut off by the end of the wait", "\x1b[200~no end", {}},
    {"stray paste end mark", "\x1b[201~", {}},
};

class BytesTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(BytesTest, MakeTheKeys) {
    EXPECT_EQ(keysFedWhole(GetParam().bytes), GetParam().expected);
}

TEST_P(BytesTest, MakeTheSameKeysByteByByte) {
    EXPECT_EQ(keysFedByteByByte(GetParam().bytes), GetParam().expected);
}

TEST_P(BytesTest, AccountForEveryByte) {
    KeyDecoder decoder;
    decoder.feed(GetParam().bytes);
    decoder.expire();
    std::size_t bytes = 0;
    while (auto piece = decoder.nextPiece()) {
        EXPECT_GT(piece->byteCount, 0U);
        bytes += piece->byteCount;
    }
    EXPECT_EQ(bytes, GetParam().bytes.size());
}

INSTANTIATE_TEST_SUITE_P(KeyDecoder, BytesTest, ::testing::ValuesIn(BytesCases), CaseName{});

// ---------------------------------------------------------------------------------------------
// Waiting for the rest of a sequence.

TEST(KeyDecoderTest, NoInputIsNoKey) {
    KeyDecoder decoder;
    EXPECT_EQ(decoder.next(), std::nullopt);
    EXPECT_FALSE(decoder.waitingForMore());
    decoder.feed("");
    decoder.expire();
    EXPECT_EQ(decoder.next(), std::nullopt);
}

TEST(KeyDecoderTest, LoneEscWaitsThenIsEsc) {
    KeyDecoder decoder;
    decoder.feed("\x1b");
    EXPECT_EQ(decoder.next(), std::nullopt);
    EXPECT_TRUE(decoder.waitingForMore());
    decoder.expire();
    EXPECT_EQ(decoder.next(), Escape);
    EXPECT_EQ(decoder.next(), std::nullopt);
    EXPECT_FALSE(decoder.waitingForMore());
}

TEST(KeyDecoderTest, EscThenAWaitThenALetterAreTwoKeys) {
    KeyDecoder decoder;
    decoder.feed("\x1b");
    decoder.expire();
    EXPECT_EQ(decoder.next(), Escape);
    decoder.feed("x");
    EXPECT_EQ(decoder.next(), ch('x'));
    EXPECT_FALSE(decoder.waitingForMore());
}

TEST(KeyDecoderTest, BytesAfterTheWaitRanOutDoNotJoinTheBytesBefore) {
    KeyDecoder decoder;
    decoder.feed("\x1b");
    decoder.expire();
    decoder.feed("[A");
    EXPECT_EQ(decoder.next(), Escape);
    EXPECT_EQ(decoder.next(), ch('['));
    EXPECT_EQ(decoder.next(), ch('A'));
}

TEST(KeyDecoderTest, SequenceSplitAcrossReadsWaitsForItsEnd) {
    KeyDecoder decoder;
    decoder.feed("\x1b[1;");
    EXPECT_EQ(decoder.next(), std::nullopt);
    EXPECT_TRUE(decoder.waitingForMore());
    decoder.feed("5A");
    EXPECT_EQ(decoder.next(), ext(141));
    EXPECT_FALSE(decoder.waitingForMore());
}

TEST(KeyDecoderTest, PartialUtf8CharacterThenTheWaitRunsOut) {
    KeyDecoder decoder;
    decoder.feed("\xc3");
    EXPECT_TRUE(decoder.waitingForMore());
    decoder.expire();
    EXPECT_EQ(decoder.next(), std::nullopt);
    EXPECT_FALSE(decoder.waitingForMore());
    decoder.feed("\xa9");  // the rest, too late: a stray byte
    decoder.feed("a");
    EXPECT_EQ(decoder.next(), ch('a'));
}

TEST(KeyDecoderTest, PasteThatNeverEndsStopsAtTheEndOfTheWait) {
    KeyDecoder decoder;
    decoder.feed("\x1b[200~text");
    EXPECT_EQ(decoder.next(), std::nullopt);
    EXPECT_TRUE(decoder.waitingForMore());  // the text so far is gone, but the paste has not ended
    decoder.expire();
    EXPECT_EQ(decoder.next(), std::nullopt);
    EXPECT_FALSE(decoder.waitingForMore());
    decoder.feed("L");
    EXPECT_EQ(decoder.next(), ch('L'));
}

TEST(KeyDecoderTest, ClearForgetsTheBytesNotYetDecoded) {
    KeyDecoder decoder;
    decoder.feed("ab\x1b[1;");
    EXPECT_EQ(decoder.next(), ch('a'));
    decoder.clear();
    EXPECT_EQ(decoder.next(), std::nullopt);
    EXPECT_FALSE(decoder.waitingForMore());
    decoder.feed("5A");
    EXPECT_EQ(decoder.next(), ch('5'));
    EXPECT_EQ(decoder.next(), ch('A'));
}

// ISO 8859-1, where byte 0xNN is U+00NN: the upper half of a character set of one byte a character.
KeyDecoder::UpperHalf latin1() {
    KeyDecoder::UpperHalf upperHalf{};
    for (std::size_t k = 0; k < upperHalf.size(); ++k) upperHalf[k] = static_cast<char32_t>(0x80 + k);
    return upperHalf;
}

TEST(KeyDecoderTest, InACharacterSetOfOneByteACharacterEveryByteIsAKey) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {"e with acute as its code page 437 code", "\xe9", {ch(130)}},
        {"pound sign, then ASCII", "\xa3x", {ch(156), ch('x')}},
        {"a character code page 437 lacks", "\xa4", {Other}},  // the currency sign
        {"a C1 control is no sequence", "\x9b" "A", {Other, ch('A')}},
        {"what would be UTF-8 for e with acute is two keys", "\xc3\xa9", {Other, Other}},  // Ã and ©
        {"Alt with such a character", "\x1b\xe9", {AltOther}},
        {"sequences as ever", "\x1b[A\x1bOM", {ext(72), Enter}},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder;
        decoder.useSingleByteCharacters(latin1());
        decoder.feed(c.bytes);
        EXPECT_EQ(keysOf(decoder), c.keys) << c.what;
    }
    // A byte the set has no character for (as in the C locale) is still a key press.
    KeyDecoder ascii;
    ascii.useSingleByteCharacters(KeyDecoder::UpperHalf{});
    ascii.feed("\xe9\xff");
    EXPECT_EQ(keysOf(ascii), (std::vector<Key>{Other, Other}));
}

TEST(KeyDecoderTest, ManyKeysInOneReadComeOutInOrder) {
    std::string bytes;
    std::vector<Key> expected;
    for (int i = 0; i < 2000; ++i) {
        bytes += "x\x1b[1;5A";
        expected.push_back(ch('x'));
        expected.push_back(ext(141));
    }
    EXPECT_EQ(keysFedWhole(bytes), expected);
}

TEST(KeyDecoderTest, EveryExtendedKeyIsAnExtendedKeyText) {
    for (const BytesCase& bytesCase : BytesCases) {
        for (const Key& key : keysFedWhole(bytesCase.bytes)) {
            EXPECT_TRUE(key.size() == 1 || keys::isExtended(key)) << bytesCase.name;
        }
    }
}

}  // namespace
