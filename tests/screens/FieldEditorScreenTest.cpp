// The entry form: the single-line editor's key rules and the walk over the
// eight fields, driven from the main screen's L.
#include <string>
#include <vector>

#include "ScreenTestSupport.h"

namespace leavemsg::testing {
namespace {

// A field as the editor leaves it while typing: the text, then empty cells (code 0).
std::string painted(const std::string& text, std::size_t length) { return text + std::string(length - text.size(), '\0'); }
// The text over and over, cut at `length` characters.
std::string cycledTo(const std::string& text, std::size_t length) {
    std::string out;
    while (out.size() < length) out += text;
    return out.substr(0, length);
}

Key extendedKey(unsigned char scanCode) { return keys::extended(scanCode); }

// Where the form's fields stand: the sender's name at row 7, column 24 (16
// cells) and message lines 1-7 at rows 9-15, column 7 (67 cells).
struct FieldPlace {
    int row;
    int column;
    std::size_t length;
};
const FieldPlace Sender{7, 24, 16};
const std::vector<FieldPlace> FormFields = {
    Sender, {9, 7, 67}, {10, 7, 67}, {11, 7, 67}, {12, 7, 67}, {13, 7, 67}, {14, 7, 67}, {15, 7, 67},
};

// Row 7 of the frame, columns 5-75, with the form's sender and its stamp.
std::string expectedSenderRow(const std::string& sender16, const std::string& date, const std::string& time) {
    return "║ Message Left By: " + sender16 + " Date: " + date + blanks(5) + "Time: " + time + blanks(5) + "║";
}
// A message row of the frame, columns 5-75.
std::string expectedMessageRow(const std::string& line67) { return "║ " + line67 + " ║"; }

class EntryForm : public ScreenTest {
protected:
    void SetUp() override {
        ASSERT_EQ(runState(State::RestartPoint), State::DrawIdleFrame);
        run.ownerStatus = {"Ann", "Lab 2", "0907", "3pm", "ext 42"};
        terminal.pushKey("L");
        ASSERT_EQ(runThrough(State::DrawIdleFrame, State::IdleLoop), State::MessageEntry);
        terminal.clearRecords();
    }

    void pushAll(const std::vector<Key>& keys) {
        for (const Key& key : keys) terminal.pushKey(key);
    }

    // The raw characters of `length` cells from (row, column).
    std::string cells(int row, int column, std::size_t length) const {
        std::string out;
        for (std::size_t i = 0; i < length; ++i) out += static_cast<char>(console.cell(row, column + static_cast<int>(i)).character);
        return out;
    }
};

// One key rule: the keys typed into a field, what the field shows while the
// editor still waits, and what the walk stores once Enter ends the field.
struct KeyRuleCase {
    const char* name;
    int field;  // 1 for the sender, 2 for message line 1
    std::vector<Key> keys;
    std::string shown;  // the field's cells, raw
    int cursorColumn;
    std::size_t tones;
    std::string stored;
};

const std::vector<Key> IgnoredKeys = {
    extendedKey(72), extendedKey(80), extendedKey(75), extendedKey(77),  // arrows
    extendedKey(71), extendedKey(79), extendedKey(73), extendedKey(81),  // Home, End, PgUp, PgDn
    extendedKey(82), extendedKey(83),                                    // Insert, Delete
    extendedKey(59), extendedKey(68), extendedKey(133), extendedKey(134),  // F1, F10, F11, F12
    "\t", "\x1b", "\x14", "\x01", "\x7f", "\x80", "\xb3", "\xff",         // Tab, Esc, Ctrl-T, Ctrl-A, 127 up
    Euro, Kana, Emoji,                                                   // characters code page 437 lacks
};

const std::vector<KeyRuleCase> KeyRuleCases = {
    {"printable keys enter the field", 1, typed("Ann B. ~{}!"), painted("Ann B. ~{}!", 16), 35, 0,
     "Ann B. ~{}!" + blanks(5)},
    {"blanks only make a text of blanks", 1, typed("   "), painted("   ", 16), 27, 0, blanks(16)},
    {"blanks only in a message line", 2, typed(" "), painted(" ", 67), 8, 0, blanks(67)},
    {"ab in a message line", 2, typed("ab"), painted("ab", 67), 9, 0, "ab" + blanks(65)},
    {"the 17th key in the sender's field only sounds the tone", 1, typed("abcdefghijklmnopq"),
     "abcdefghijklmnop", 40, 1, "abcdefghijklmnop"},
    {"the 68th key in a message line only sounds the tone", 2, typed(cycledTo("0123456789", 68)),
     cycledTo("0123456789", 67), 74, 1, cycledTo("0123456789", 67)},
    {"Backspace still works on a full field", 1, typed("abcdefghijklmnopq") + std::vector<Key>{Backspace},
     "abcdefghijklmnop", 39, 1, "abcdefghijklmno" + blanks(1)},
    {"keys that cannot enter a field change nothing and make no sound", 2,
     typed("a") + IgnoredKeys + typed("b"), painted("ab", 67), 9, 0, "ab" + blanks(65)},
    {"Backspace leaves the removed character shown under the cursor", 1,
     typed("abc") + std::vector<Key>{Backspace}, painted("abc", 16), 26, 0, "ab" + blanks(14)},
    {"a second Backspace blanks the c and leaves the b shown", 1,
     typed("abc") + std::vector<Key>{Backspace, Backspace}, painted("ab", 16), 25, 0, "a" + blanks(15)},
    {"a typed character overwrites the one left shown", 1,
     typed("abc") + std::vector<Key>{Backspace} + typed("x"), painted("abx", 16), 27, 0, "abx" + blanks(13)},
    {"a double quote is entered as an apostrophe", 2, typed("say \"hi\""), painted("say 'hi'", 67), 15, 0,
     "say 'hi'" + blanks(59)},
};

TEST_F(EntryForm, KeyRules) {
    for (const KeyRuleCase& c : KeyRuleCases) {
        SCOPED_TRACE(c.name);
        const FieldPlace& place = FormFields[static_cast<std::size_t>(c.field - 1)];
        const std::vector<Key> before = c.field == 1 ? std::vector<Key>{} : std::vector<Key>{Enter};

        // While the editor waits for the next key.
        terminal.clearRecords();
        pushAll(before + c.keys);
        ASSERT_EQ(runState(State::MessageEntry), std::nullopt);
        EXPECT_EQ(cells(place.row, place.column, place.length), c.shown);
        EXPECT_TRUE(rowHasColors(console, place.row, place.column, place.column + int(place.length) - 1, 14, 0));
        EXPECT_EQ(console.cursorRow(), place.row);
        EXPECT_EQ(console.cursorColumn(), c.cursorColumn);
        EXPECT_TRUE(console.cursorVisible());
        EXPECT_EQ(terminal.tones(), std::vector<ScriptedTerminal::Tone>(c.tones, {1500, 1}));
        EXPECT_EQ(terminal.beeps(), 0);

        // Enter ends the field: the walk stores the text padded to the field's length.
        pushAll(before + c.keys + std::vector<Key>{Enter});
        ASSERT_EQ(runState(State::MessageEntry), std::nullopt);
        EXPECT_EQ(run.entryFields[static_cast<std::size_t>(c.field - 1)], c.stored);
        EXPECT_EQ(cells(place.row, place.column, place.length), c.stored);
    }
}

TEST_F(EntryForm, EnterInAnEmptyFieldStoresTheEmptyTextAndAllEightEmptyComplete) {
    run.entryFields.fill("left over");
    pushAll(std::vector<Key>(8, Enter));
    ASSERT_EQ(runState(State::MessageEntry), State::EntryConfirm);
    for (std::size_t i = 0; i < FormFields.size(); ++i) {
        SCOPED_TRACE("field " + std::to_string(i + 1));
        EXPECT_EQ(run.entryFields[i], "");
        // The first cell shows a blank, the rest keep the empty cells the editor painted.
        const FieldPlace& place = FormFields[i];
        EXPECT_EQ(cells(place.row, place.column, place.length), " " + std::string(place.length - 1, '\0'));
    }
    EXPECT_EQ(row(7, 5, 75), expectedSenderRow(blanks(16), "03/05/01", "0907"));
    for (int r = 9; r <= 15; ++r) EXPECT_EQ(row(r, 5, 75), expectedMessageRow(blanks(67))) << "row " << r;
    EXPECT_EQ(terminal.tones().size(), 0u);
}

TEST_F(EntryForm, EachFieldStandsAtItsPlaceAndIsRewrittenWhole) {
    const std::vector<std::string> texts = {"Front desk", "line one", "line two",  "line three",
                                            "line four",  "line five", "line six", "line seven"};
    for (const std::string& text : texts) {
        pushAll(typed(text + "#") + std::vector<Key>{Backspace, Enter});  // the # is left shown, then cleared
    }
    ASSERT_EQ(runState(State::MessageEntry), State::EntryConfirm);

    EXPECT_EQ(row(7, 5, 75), expectedSenderRow("Front desk      ", "03/05/01", "0907"));
    EXPECT_TRUE(rowHasColors(console, 7, 24, 39, 14, 0));
    EXPECT_EQ(run.entryFields[0], "Front desk" + blanks(6));
    for (int r = 9; r <= 15; ++r) {
        const std::string& text = texts[static_cast<std::size_t>(r - 8)];
        EXPECT_EQ(row(r, 5, 75), expectedMessageRow(text + blanks(67 - text.size()))) << "row " << r;
        EXPECT_TRUE(rowHasColors(console, r, 7, 73, 14, 0)) << "row " << r;
        EXPECT_EQ(run.entryFields[static_cast<std::size_t>(r - 8)], text + blanks(67 - text.size()));
    }
    EXPECT_EQ(row(8, 5, 75), expectedMessageRow(blanks(67)));  // row 8 is never written
}

TEST_F(EntryForm, BackingUpFromField2ToField1AndCancelling) {
    const std::vector<Key> toField1Again =
        typed("Ann") + std::vector<Key>{Enter} + typed("Hi") + std::vector<Key>{Backspace, Backspace, Backspace};

    // Back in field 1: its cells are painted empty and the earlier text is gone.
    pushAll(toField1Again);
    ASSERT_EQ(runState(State::MessageEntry), std::nullopt);
    EXPECT_EQ(cells(7, 24, 16), std::string(16, '\0'));
    EXPECT_EQ(console.cursorRow(), 7);
    EXPECT_EQ(console.cursorColumn(), 24);
    EXPECT_EQ(run.entryFieldNumber, 1);
    EXPECT_EQ(run.entryFields[1], "");
    // What is typed next goes into field 1's own cells.
    pushAll(toField1Again + typed("Bo"));
    ASSERT_EQ(runState(State::MessageEntry), std::nullopt);
    EXPECT_EQ(cells(7, 24, 3), std::string("Bo") + '\0');
    EXPECT_EQ(console.cursorColumn(), 26);

    // A further Backspace in the empty first field cancels the walk.
    pushAll(toField1Again + std::vector<Key>{Backspace});
    ASSERT_EQ(runState(State::MessageEntry), State::DrawIdlePanel);
    EXPECT_EQ(run.entryFields[0], "");
    EXPECT_EQ(run.entryFieldNumber, 1);
    EXPECT_EQ(run.messageCount, 0);
    EXPECT_FALSE(folder.exists("MESSAGE.TXT"));
    // The next walk starts at field 1's place.
    pushAll(typed("C"));
    ASSERT_EQ(runState(State::MessageEntry), std::nullopt);
    EXPECT_EQ(cells(7, 24, 1), "C");
    EXPECT_EQ(console.cursorRow(), 7);
    EXPECT_EQ(console.cursorColumn(), 25);
}

TEST_F(EntryForm, AFieldBackedUpToMustBeTypedAgain) {
    pushAll(typed("Ann") + std::vector<Key>{Enter} + typed("first") + std::vector<Key>{Enter, Backspace});
    ASSERT_EQ(runState(State::MessageEntry), std::nullopt);
    EXPECT_EQ(cells(9, 7, 67), std::string(67, '\0'));  // line 1 painted empty again
    EXPECT_EQ(console.cursorRow(), 9);
    EXPECT_EQ(console.cursorColumn(), 7);

    // Ended with nothing typed, the field returned to becomes empty.
    pushAll(typed("Ann") + std::vector<Key>{Enter} + typed("first") + std::vector<Key>{Enter, Backspace} +
            std::vector<Key>(7, Enter));
    ASSERT_EQ(runState(State::MessageEntry), State::EntryConfirm);
    EXPECT_EQ(run.entryFields[0], "Ann" + blanks(13));
    EXPECT_EQ(run.entryFields[1], "");
    EXPECT_EQ(row(9, 5, 75), expectedMessageRow(blanks(67)));
}

TEST_F(EntryForm, BackspaceInTheEmptyFirstFieldCancelsWhateverTheFieldsHeld) {
    run.entryFields.fill("earlier");
    terminal.pushKey(Backspace);
    EXPECT_EQ(runState(State::MessageEntry), State::DrawIdlePanel);
    EXPECT_EQ(terminal.tones().size(), 0u);
    EXPECT_EQ(terminal.beeps(), 0);
}

}  // namespace
}  // namespace leavemsg::testing
