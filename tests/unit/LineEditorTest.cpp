// The line editor on its own: keys in; the text, the caret, what each key did
// and the characters its echo shows out.
#include "console/LineEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CaseNames.h"

namespace leavemsg {
namespace {

using testing::CaseName;
using Outcome = LineEditor::Outcome;

const Key Left = keys::extended(keys::ScanLeft);
const Key Right = keys::extended(keys::ScanRight);
const Key Home = keys::extended(keys::ScanHome);
const Key End = keys::extended(keys::ScanEnd);
const Key Delete = keys::extended(keys::ScanDelete);
const Key Backspace = keys::character(keys::Backspace);
const Key Enter = keys::character(keys::Enter);

std::vector<Key> typed(const std::string& text) {
    std::vector<Key> keys;
    for (char c : text) keys.push_back(keys::character(c));
    return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct EditCase {
    const char* name;
    std::vector<Key> keys;
    std::string text;
    std::size_t caret;
    Outcome last;  // what the last key did
};

const EditCase EditCases[] = {
    {"typed characters", typed("abc"), "abc", 3, Outcome::Edited},
    {"typing at the caret", typed("abc") + std::vector{Left, Left} + typed("X"), "aXbc", 2, Outcome::Edited},
    {"backspace takes the character before the caret", typed("abc") + std::vector{Left, Backspace}, "ac", 1,
     Outcome::Edited},
    {"backspace at the start does nothing", typed("abc") + std::vector{Home, Backspace}, "abc", 0, Outcome::Ignored},
    {"delete takes the character at the caret", typed("abc") + std::vector{Home, Delete}, "bc", 0, Outcome::Edited},
    {"delete at the end does nothing", typed("abc") + std::vector{Delete}, "abc", 3, Outcome::Ignored},
    {"home and end", typed("abc") + std::vector{Home, End}, "abc", 3, Outcome::Edited},
    {"left at the start stays", typed("ab") + std::vector{Home, Left}, "ab", 0, Outcome::Ignored},
    {"right at the end stays", typed("ab") + std::vector{Right}, "ab", 2, Outcome::Ignored},
    {"right moves one on", typed("ab") + std::vector{Home, Right}, "ab", 1, Outcome::Edited},
    {"control keys do nothing", typed("a") + typed("\x01\x1b\t\n"), "a", 1, Outcome::Ignored},
    {"other extended keys do nothing", typed("a") + std::vector{keys::extended(keys::ScanF1)}, "a", 1,
     Outcome::Ignored},
    {"no key does nothing", typed("a") + std::vector{Key{}}, "a", 1, Outcome::Ignored},
    {"code page 437 characters are typed", typed("\x82\xe1"), "\x82\xe1", 2, Outcome::Edited},
    {"past the limit a character is refused", typed("abcde"), "abcd", 4, Outcome::Full},
    {"at the limit editing still works", typed("abcde") + std::vector{Backspace}, "abc", 3, Outcome::Edited},
    {"enter ends the line as it stands", typed("ab") + std::vector{Left, Enter}, "ab", 1, Outcome::Ended},
};

class LineEditorTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorTest, EditsTheLine) {
    const EditCase& c = GetParam();
    std::string line = "left over";
    LineEditor editor(line, 4, LineEcho::Plain);
    Outcome last = Outcome::Ignored;
    for (const Key& key : c.keys) last = editor.press(key);
    EXPECT_EQ(line, c.text);
    EXPECT_EQ(editor.caret(), c.caret);
    EXPECT_EQ(last, c.last);
}

INSTANTIATE_TEST_SUITE_P(Keys, LineEditorTest, ::testing::ValuesIn(EditCases), CaseName{});

struct EchoCase {
    const char* name;
    LineEcho echo;
    std::vector<std::string> echoes;  // after "abc", then after Home Delete, then once more
};

const EchoCase EchoCases[] = {
    {"plain", LineEcho::Plain, {"abc", "bc ", "bc"}},
    {"masked", LineEcho::Masked, {"***", "** ", "**"}},
    {"none", LineEcho::None, {"", "", ""}},
};

class LineEditorEchoTest : public ::testing::TestWithParam<EchoCase> {};

TEST_P(LineEditorEchoTest, ShowsTheTextAndBlanksOverWhatWasDeleted) {
    std::string line;
    LineEditor editor(line, 10, GetParam().echo);
    EXPECT_EQ(editor.nextEcho(), "");
    for (const Key& key : typed("abc")) editor.press(key);
    EXPECT_EQ(editor.nextEcho(), GetParam().echoes[0]);
    editor.press(Home);
    editor.press(Delete);
    EXPECT_EQ(editor.nextEcho(), GetParam().echoes[1]);
    EXPECT_EQ(editor.nextEcho(), GetParam().echoes[2]);
}

INSTANTIATE_TEST_SUITE_P(Echoes, LineEditorEchoTest, ::testing::ValuesIn(EchoCases), CaseName{});

TEST(LineEditorBufferTest, TheCallersBufferNeverReallocates) {
    std::string line;
    LineEditor editor(line, 255, LineEcho::Masked);
    const char* const buffer = line.data();
    for (int k = 0; k < 300; ++k) editor.press(keys::character('s'));
    EXPECT_EQ(line.size(), 255u);
    EXPECT_EQ(line.data(), buffer);
}

}  // namespace
}  // namespace leavemsg
