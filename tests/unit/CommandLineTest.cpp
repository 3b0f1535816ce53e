#include "admin/shared/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/CaseNames.h"

namespace leavemsg::admin {
namespace {

using leavemsg::testing::CaseName;
using Words = std::vector<std::string>;

// watch's options: a flag, one with a value and one that ends the options.
constexpr CommandOption Options[] = {{"--json"}, {"--state", true}, {"--exec", false, true}};

struct CommandLineCase {
    const char* name;
    Words arguments;
    bool help;
    std::vector<std::pair<std::size_t, std::string>> given;
    Words operands;
    Words rest;
    std::optional<std::string> wrong;  // the word
    bool valueMissing = false;
};
void PrintTo(const CommandLineCase& lineCase, std::ostream* out) { *out << lineCase.name; }

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ReadsTheWordsAsGetoptLongDoes) {
    const CommandLineCase& c = GetParam();
    const CommandLine line = readCommandLine(c.arguments, Options);
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.given, c.given);
    EXPECT_EQ(line.operands, c.operands);
    EXPECT_EQ(line.rest, c.rest);
    ASSERT_EQ(line.wrong.has_value(), c.wrong.has_value());
    if (c.wrong) {
        EXPECT_EQ(line.wrong->word, *c.wrong);
        EXPECT_EQ(line.wrong->valueMissing, c.valueMissing);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"nothing", {}, false, {}, {}, {}, std::nullopt},
        CommandLineCase{"options and words in their order", {"a", "--json", "b", "--state", "s.txt"}, false,
                        {{0, ""}, {1, "s.txt"}}, {"a", "b"}, {}, std::nullopt},
        CommandLineCase{"a value after an equals sign", {"--state=s.txt"}, false, {{1, "s.txt"}}, {}, {}, std::nullopt},
        CommandLineCase{"help anywhere, after a wrong option too", {"--xml", "x", "--help"}, true, {}, {"x"}, {},
                        "--xml"},
        CommandLineCase{"-h is help", {"-h"}, true, {}, {}, {}, std::nullopt},
        CommandLineCase{"an unknown short option is named alone", {"-x"}, false, {}, {}, {}, "-x"},
        CommandLineCase{"a number with a minus is an option", {"-1"}, false, {}, {}, {}, "-1"},
        CommandLineCase{"an option given a value it does not take", {"--json=yes"}, false, {}, {}, {},
                        "--json=yes"},
        CommandLineCase{"the first wrong option is the one told", {"--xml", "--yaml"}, false, {}, {}, {}, "--xml"},
        CommandLineCase{"a missing value", {"--json", "--state"}, false, {{0, ""}}, {}, {}, "--state", true},
        CommandLineCase{"a lone minus is a word", {"-"}, false, {}, {"-"}, {}, std::nullopt},
        CommandLineCase{"after -- every word is a word", {"--json", "--", "--help", "-x"}, false, {{0, ""}},
                        {"--help", "-x"}, {}, std::nullopt},
        CommandLineCase{"the words after an ending option are its own", {"--json", "--exec", "sh", "-c", "--help"},
                        false, {{0, ""}, {2, ""}}, {}, {"sh", "-c", "--help"}, std::nullopt},
        CommandLineCase{"help after an ending option is not read", {"--exec", "--help"}, false, {{2, ""}}, {},
                        {"--help"}, std::nullopt},
        CommandLineCase{"an ending option at the end leaves nothing", {"--exec"}, false, {{2, ""}}, {}, {},
                        std::nullopt}),
    CaseName{});

TEST(CommandLineTest, ReadsAfreshEachTime) {
    // getopt keeps its place in globals; a second reading starts from the first word.
    ASSERT_TRUE(readCommandLine({"-x", "a"}, Options).wrong);
    const CommandLine again = readCommandLine({"--json", "b"}, Options);
    EXPECT_FALSE(again.wrong);
    EXPECT_EQ(again.operands, Words{"b"});
    EXPECT_TRUE(again.has(0));
    EXPECT_EQ(again.valueOf(1), std::nullopt);
}

TEST(CommandLineTest, TheLastValueOfAnOptionCounts) {
    EXPECT_EQ(readCommandLine({"--state", "a", "--state", "b"}, Options).valueOf(1), "b");
}

}  // namespace
}  // namespace leavemsg::admin
