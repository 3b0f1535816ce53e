// The quoted-field syntax: how lines are written and how fields are read back.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "files/FieldSyntax.h"
#include "files/FileFailure.h"
#include "files/InputFile.h"

using namespace leavemsg;
using namespace std::string_literals;
using leavemsg::testing::ScratchFolder;

namespace {

class FieldSyntaxTest : public ::testing::Test {
protected:
    ScratchFolder folder;

    // Every field of a file holding `bytes`, read until no field is left.
    std::vector<std::string> fieldsOf(const std::string& bytes) {
        folder.write("FIELDS.TXT", bytes);
        InputFile file("FIELDS.TXT");
        std::vector<std::string> fields;
        while (std::optional<std::string> field = FieldSyntax::readField(file)) fields.push_back(*field);
        return fields;
    }
};

TEST_F(FieldSyntaxTest, LinesQuoteEachTextUnchangedAndEndWithCrLf) {
    EXPECT_EQ(FieldSyntax::fieldLine({"Front desk", "04/12/93", "0915"}), "\"Front desk\",\"04/12/93\",\"0915\"\r\n");
    EXPECT_EQ(FieldSyntax::fieldLine({""}), "\"\"\r\n");
    EXPECT_EQ(FieldSyntax::fieldLine({"  a, b  ", ""}), "\"  a, b  \",\"\"\r\n");
    const std::vector<std::string> texts{"one", "two"};
    EXPECT_EQ(FieldSyntax::fieldLine(texts), "\"one\",\"two\"\r\n");
}

struct ReadCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> fields;
};

const std::vector<ReadCase> ReadCases = {
    {"quoted fields of one line", "\"a\",\"b\"\r\n", {"a", "b"}},
    {"commas, CR and LF inside quotes belong to the text", "\"a,b\r\nc\"\r\n", {"a,b\r\nc"}},
    {"blanks inside quotes are kept", "\"  x  \",\"y \"\r\n", {"  x  ", "y "}},
    {"blanks before the opening quote are skipped", "   \"a\"\r\n", {"a"}},
    {"blanks after the closing quote are skipped", "\"a\"   ,\"b\"  \r\n\"c\"", {"a", "b", "c"}},
    {"a character after the closing quote starts the next field", "\"a\"b,c\r\n", {"a", "b", "c"}},
    {"a double quote inside a text ends it early", "\"say \"hi\" now\"\r\n", {"say ", "hi\" now\""}},
    {"a quoted text ends at the end of the data", "\"abc", {"abc"}},
    {"a CR without LF ends a quoted field", "\"a\"\r\"b\"", {"a", "b"}},
    {"an empty quoted text", "\"\",\"\"\r\n", {"", ""}},
    {"code 0 is dropped inside quotes", "\"a\0b\"\r\n"s, {"ab"}},
    {"an unquoted word loses the blanks around it", "  word  \r\n", {"word"}},
    {"a comma ends an unquoted field", "one, two ,three\r\n", {"one", "two", "three"}},
    {"an unquoted field ends at the end of the data", "abc", {"abc"}},
    {"a CR without LF ends an unquoted field", "a\rb", {"a", "b"}},
    {"an empty line is one empty field", "\r\n", {""}},
    {"each empty line is a field", "\r\n\r\n\"x\"\r\n", {"", "", "x"}},
    {"a lone LF is dropped", "ab\ncd\r\n", {"abcd"}},
    {"a CR right after an LF is dropped with it", "ab\n\rcd\r\n", {"abcd"}},
    {"a lone LF alone is an empty field", "\n", {""}},
    {"leading tabs and LFs go, trailing tabs stay", "\n\t x\t \r\n", {"x\t"}},
    {"code 0 is dropped outside quotes", "a\0b,c\r\n"s, {"ab", "c"}},
    {"blanks only hold no field", "    ", {}},
    {"an empty file holds no field", "", {}},
    {"code 26 ends the data between fields", "\"a\"\r\n\x1A\"b\"\r\n", {"a"}},
    {"code 26 ends the data inside quotes", "\"ab\x1A" "cd\"\r\n", {"ab"}},
    {"code 26 ends an unquoted field", "ab\x1A" "cd\r\n", {"ab"}},
};

TEST_F(FieldSyntaxTest, ReadsFieldsByTheSyntaxRules) {
    for (const ReadCase& c : ReadCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fieldsOf(c.bytes), c.fields);
    }
}

struct EndCase {
    const char* what;
    std::string bytes;
    bool closed;  // whether the one field read was closed before the data ended
    std::uint64_t position;  // where the file stands after it
};

// Bytes written after a field that was not closed would read as more of it:
// the append looks at this to tell a whole record from a torn one.
TEST_F(FieldSyntaxTest, AFieldSaysWhetherItWasClosedBeforeTheDataEnded) {
    const std::vector<EndCase> cases = {
        {"a quoted text and its line end", "\"ab\"\r\n", true, 6},
        {"a quoted text and a comma", "\"ab\",", true, 5},
        {"a quoted text and its closing quote only", "\"ab\"", true, 4},
        {"a quoted text without its closing quote", "\"ab", false, 3},
        {"an opening quote alone", "\"", false, 1},
        {"an unquoted text and its line end", "ab\r\n", true, 4},
        {"an unquoted text and a CR", "ab\r", true, 3},
        {"an unquoted text and a comma", "ab,", true, 3},
        {"an unquoted text running to the end", "ab", false, 2},
        {"an unquoted text running to a code 26", "ab\x1A\r\n", false, 2},
        {"a quoted text cut by a code 26", "\"ab\x1A\"\r\n", false, 3},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("FIELDS.TXT", c.bytes);
        InputFile file("FIELDS.TXT");
        const std::optional<FieldSyntax::FieldReading> field = FieldSyntax::readFieldAndEnd(file);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->closed, c.closed);
        EXPECT_EQ(file.position(), c.position);
    }
}

TEST_F(FieldSyntaxTest, ReadingALineLeavesTheFileAtTheNextLine) {
    folder.write("FIELDS.TXT", "\"a\",\"b\"\r\nnext");
    InputFile file("FIELDS.TXT");
    ASSERT_TRUE(FieldSyntax::readField(file));
    ASSERT_TRUE(FieldSyntax::readField(file));
    EXPECT_EQ(file.get(), 'n');
}

TEST_F(FieldSyntaxTest, InputFileStaysAtTheEndOnceItHasReachedCode26) {
    folder.write("FIELDS.TXT", "a\x1A" "b");
    InputFile file("FIELDS.TXT");
    EXPECT_EQ(file.get(), 'a');
    EXPECT_EQ(file.peek(), InputFile::End);
    EXPECT_EQ(file.get(), InputFile::End);
    EXPECT_EQ(file.get(), InputFile::End);
}

TEST_F(FieldSyntaxTest, InputFileReadsPastItsBufferSize) {
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += static_cast<char>('a' + i % 26);
    folder.write("FIELDS.TXT", bytes);
    InputFile file("FIELDS.TXT");
    std::string read;
    for (int byte = file.get(); byte != InputFile::End; byte = file.get()) read += static_cast<char>(byte);
    EXPECT_EQ(read, bytes);
}

TEST_F(FieldSyntaxTest, OpeningFailuresSayWhy) {
    try {
        InputFile file("NOFILE.TXT");
        FAIL() << "a missing file opened";
    } catch (const FileFailure& failure) {
        EXPECT_EQ(failure.reason(), FileFailure::Reason::NotFound);
        EXPECT_STREQ(failure.what(), "NOFILE.TXT: the file was not found");
    }

    std::filesystem::create_directory(folder.path() / "FOLDER.TXT");
    try {
        InputFile file("FOLDER.TXT");
        file.peek();
        FAIL() << "a directory was read as a file";
    } catch (const FileFailure& failure) {
        EXPECT_EQ(failure.reason(), FileFailure::Reason::ReadFailed);
        EXPECT_STREQ(failure.what(), "FOLDER.TXT: it is a directory, not a file");
    }
}

}  // namespace
