// How the owner's tool shows a message: for a person, on one line, as JSON.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "admin/shared/MessageText.h"
#include "console/GlyphTable.h"

using namespace leavemsg;
using leavemsg::admin::MessageText;

namespace {

// The texts are padded as stored: the sender to 16 characters, the lines to 67 (14 + 53 and 19 +
// 48). The second line stays empty and the third starts with two blanks, to show what each form
// does with a gap and an indent.
MessageRecord parcelMessage() {
    MessageRecord record;
    record.sender = "Front desk      ";
    record.dateText = "04/12/93";
    record.timeText = "0915";
    record.lines[0] = std::string("Parcel arrived").append(53, ' ');
    record.lines[2] = std::string("  Sign at reception").append(48, ' ');
    return record;
}

TEST(MessageTextTest, FormsOfTheDesksOwnRecord) {
    const MessageText text;
    std::string person;
    text.appendForAPerson(person, 12, parcelMessage());
    // Padding at the end goes, leading blanks stay: three of indent and the text's own two make
    // five before "Sign". The empty second line is left out, and 0915 becomes 09:15.
    EXPECT_EQ(person, "12. From Front desk on 04/12/93 at 09:15\n   Parcel arrived\n     Sign at reception\n");

    std::string line;
    text.appendOneLine(line, 12, parcelMessage());
    EXPECT_EQ(line, "12. From Front desk on 04/12/93 at 09:15: Parcel arrived /   Sign at reception\n");

    std::string json;
    text.appendJson(json, 12, parcelMessage());
    // JSON keeps what the other forms leave out: all seven lines with the empty ones in place, and
    // the time as stored. No newline ends it.
    EXPECT_EQ(json,
              R"({"number":12,"sender":"Front desk","date":"04/12/93","time":"0915",)"
              R"("lines":["Parcel arrived","","  Sign at reception","","","",""]})");
}

TEST(MessageTextTest, NoNameNoLinesAndATimeThatIsNotFourDigits) {
    MessageRecord record;
    record.dateText = "04/12/93";
    // Four characters but not four digits, so the time is shown as it stands.
    record.timeText = "9:15";
    record.sender = "    ";
    const MessageText text;
    std::string person;
    text.appendForAPerson(person, 1, record);
    EXPECT_EQ(person, "1. From (no name) on 04/12/93 at 9:15\n");
    std::string line;
    text.appendOneLine(line, 1, record);
    EXPECT_EQ(line, "1. From (no name) on 04/12/93 at 9:15\n");
}

// Every byte a hand-edited file may hold, in every text: the JSON stays valid
// and gives the byte's code page 437 glyph, and no control byte reaches the
// person's form.
TEST(MessageTextTest, EveryByteShowsAsItsGlyph) {
    const MessageText text;
    for (int code = 1; code < 256; ++code) {
        SCOPED_TRACE("byte " + std::to_string(code));
        // The letters on both sides keep a blank, code 32, from being trimmed as padding at the
        // end.
        const std::string stored = std::string("a") + static_cast<char>(code) + "b";
        MessageRecord record;
        record.sender = stored;
        record.dateText = stored;
        record.timeText = stored;
        for (std::string& line : record.lines) line = stored;
        const std::string expected = "a" + utf8Of(glyphOf(static_cast<unsigned char>(code))) + "b";

        std::string json;
        text.appendJson(json, 7, record);
        // parse() throws on invalid JSON and so fails the test, for instance if a quote (34) or a
        // backslash (92) were not escaped.
        const nlohmann::json parsed = nlohmann::json::parse(json);
        EXPECT_EQ(parsed.at("number"), 7);
        for (const char* member : {"sender", "date", "time"}) EXPECT_EQ(parsed.at(member), expected);
        ASSERT_EQ(parsed.at("lines").size(), 7u);
        for (const auto& line : parsed.at("lines")) EXPECT_EQ(line, expected);

        std::string person;
        text.appendForAPerson(person, 7, record);
        EXPECT_NE(person.find(expected), std::string::npos);
        for (const char byte : person) {
            // Where char is signed, the UTF-8 bytes of a glyph beyond ASCII are negative and would
            // fail the check for 32 and up.
            const auto unsignedByte = static_cast<unsigned char>(byte);
            EXPECT_TRUE(unsignedByte >= 32 || unsignedByte == '\n') << "control byte " << int{unsignedByte};
        }
    }
}

}  // namespace
