// Start-up: the splash image, the missing-image screen, the restart point.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScreenTestSupport.h"

namespace leavemsg::testing {
namespace {

// A whole screen of 'S' in blue on white, 'X' in the top-left cell.
std::string wholeSplash() { return wholeScreenImage('S', '\x71', 'X'); }

using StartupScreen = ScreenTest;

TEST_F(StartupScreen, ShowsTheSplashWithItsTopLeftCellBlankThenPassesTheRestartPoint) {
    folder.write("USR.SCR", wholeSplash());
    terminal.pushIdlePolls(1);
    EXPECT_EQ(runFrom(State::StartupScreen), std::nullopt);

    ASSERT_EQ(terminal.pauses().size(), 1u);
    EXPECT_GE(terminal.pauses()[0].count(), 2000);
    const ScreenCells& splash = terminal.shownAtPauses()[0];
    EXPECT_EQ(splash[0], (Cell{' ', 0x07}));  // the blank in the console's first colours
    EXPECT_EQ(splash[1], (Cell{'S', 0x71}));
    EXPECT_EQ(splash[1999], (Cell{'S', 0x71}));
    EXPECT_TRUE(terminal.breakKeyDisabled());
    EXPECT_EQ(row(4, 5, 75).substr(0, 3), "║");  // the main screen followed
}

TEST_F(StartupScreen, ImageOfLengthZeroPausesOnTheClearedScreen) {
    folder.write("USR.SCR", imageFile(0, 0, ""));
    terminal.pushIdlePolls(1);
    runFrom(State::StartupScreen);
    ASSERT_EQ(terminal.shownAtPauses().size(), 1u);
    for (const Cell& cell : terminal.shownAtPauses()[0]) ASSERT_EQ(cell, (Cell{' ', 0x07}));
}

TEST_F(StartupScreen, AnyMarkByteLoads) {
    std::string file = wholeSplash();
    file[0] = 'Z';
    folder.write("USR.SCR", file);
    terminal.pushIdlePolls(1);
    runFrom(State::StartupScreen);
    ASSERT_EQ(terminal.shownAtPauses().size(), 1u);
    EXPECT_EQ(terminal.shownAtPauses()[0][5], (Cell{'S', 0x71}));
}

struct MissingCase {
    const char* name;
    std::optional<std::string> file;
    friend void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }
};

class MissingImage : public ScreenTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingImage, PromptsAndEndsWithStatusZero) {
    if (GetParam().file) folder.write("USR.SCR", *GetParam().file);
    terminal.type("typed and thrown away");
    terminal.pushKey("\r");
    const auto result = runFrom(State::StartupScreen);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->exitStatus, 0);
    EXPECT_EQ(terminal.beeps(), 1);
    EXPECT_TRUE(terminal.pauses().empty());
    // What was shown while the prompt waited.
    const ScreenCells& shownCells = terminal.lastShown();
    std::string prompt;
    for (int column = 20; column <= 60; ++column) prompt += static_cast<char>(shownCells[cellIndex(12, column)].character);
    EXPECT_EQ(prompt, "THE FILE USR.SCR IS MISSING, PRESS ENTER ");
    EXPECT_EQ(shownCells[cellIndex(1, 1)], (Cell{' ', 0x07}));  // anything placed was cleared
    // The exit sequence: white on black, cleared.
    for (const Cell& cell : console.cells()) ASSERT_EQ(cell, (Cell{' ', 0x07}));
}

INSTANTIATE_TEST_SUITE_P(
    Files, MissingImage,
    ::testing::Values(MissingCase{"none", std::nullopt}, MissingCase{"header only", std::string("\xFD\x00\xB8", 3)},
                      MissingCase{"shorter than its length", imageFile(0, 4000, std::string(100, 'A'))}),
    CaseName{});

// At start the desk makes sure that a visitor's message will have somewhere
// to go, while the owner is there to hear of it; it changes nothing to find out.
struct MessageFilePlace {
    const char* name;
    enum class Kind { FolderInItsPlace, DanglingLink, Fifo, ReadOnlyFile, ReadOnlyFolderWithoutIt } kind;
    std::string failure;
    friend void PrintTo(const MessageFilePlace& c, std::ostream* out) { *out << c.name; }
};

class UnwritableMessageFile : public ScreenTest, public ::testing::WithParamInterface<MessageFilePlace> {};

TEST_P(UnwritableMessageFile, StopsAtStartWithTheReason) {
    using Kind = MessageFilePlace::Kind;
    const Kind kind = GetParam().kind;
    if ((kind == Kind::ReadOnlyFile || kind == Kind::ReadOnlyFolderWithoutIt) && ::geteuid() == 0) {
        GTEST_SKIP() << "root may write where the modes say no";
    }
    namespace fs = std::filesystem;
    folder.write("USR.SCR", wholeSplash());
    const fs::path file = folder.path() / "MESSAGE.TXT";
    if (kind == Kind::FolderInItsPlace) fs::create_directory(file);
    if (kind == Kind::DanglingLink) fs::create_symlink("nowhere", file);
    if (kind == Kind::Fifo) {
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    }
    if (kind == Kind::ReadOnlyFile) {
        folder.write("MESSAGE.TXT", "kept");
        fs::permissions(file, fs::perms::owner_read);
    }
    if (kind == Kind::ReadOnlyFolderWithoutIt) {
        fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    }

    terminal.pushKey("x");
    const auto result = runFrom(State::StartupScreen);
    ASSERT_TRUE(result.has_value()) << "the desk went on to wait for visitors";
    EXPECT_EQ(result->exitStatus, 1);
    EXPECT_EQ(result->failure, GetParam().failure);
    const std::string report = "ERROR: " + GetParam().failure + ". Press any key to end.";
    EXPECT_EQ(row(1, 1, static_cast<int>(report.size())), report);
    EXPECT_TRUE(terminal.pauses().empty()) << "the splash was shown first";
    if (kind == Kind::DanglingLink) {
        EXPECT_FALSE(folder.exists("nowhere"));
    }
    if (kind == Kind::ReadOnlyFile) {
        EXPECT_EQ(folder.read("MESSAGE.TXT"), "kept");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, UnwritableMessageFile,
    ::testing::Values(
        MessageFilePlace{"a folder in its place", MessageFilePlace::Kind::FolderInItsPlace,
                         "MESSAGE.TXT: it is a directory, not a file"},
        MessageFilePlace{"a dangling link in its place", MessageFilePlace::Kind::DanglingLink,
                         "MESSAGE.TXT: it is a symbolic link, which is not followed"},
        MessageFilePlace{"a FIFO in its place", MessageFilePlace::Kind::Fifo, "MESSAGE.TXT: it is not a regular file"},
        MessageFilePlace{"a read-only file", MessageFilePlace::Kind::ReadOnlyFile, "MESSAGE.TXT: access was denied"},
        MessageFilePlace{"a read-only folder without it", MessageFilePlace::Kind::ReadOnlyFolderWithoutIt,
                         "MESSAGE.TXT: it cannot be created: access was denied"}),
    CaseName{});

TEST_F(StartupScreen, TheCheckOfTheMessageFileChangesNothing) {
    namespace fs = std::filesystem;
    folder.write("USR.SCR", wholeSplash());
    terminal.pushIdlePolls(1);
    EXPECT_EQ(runFrom(State::StartupScreen), std::nullopt);  // on to the main screen
    EXPECT_EQ(folder.names(), std::vector<std::string>{"USR.SCR"}) << "the first message makes the file, not the start";

    folder.write("MESSAGE.TXT", "two records' worth");
    const fs::file_time_type written = fs::last_write_time(folder.path() / "MESSAGE.TXT");
    const unsigned mode = folder.mode("MESSAGE.TXT");
    terminal.pushIdlePolls(1);
    EXPECT_EQ(runFrom(State::StartupScreen), std::nullopt);
    EXPECT_EQ(folder.read("MESSAGE.TXT"), "two records' worth");
    EXPECT_EQ(fs::last_write_time(folder.path() / "MESSAGE.TXT"), written);
    EXPECT_EQ(folder.mode("MESSAGE.TXT"), mode);

    // Appending needs the file, not its folder: a read-only folder holding a
    // writable file starts as usual.
    if (::geteuid() != 0) {
        fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
        terminal.pushIdlePolls(1);
        EXPECT_EQ(runFrom(State::StartupScreen), std::nullopt);
    }
}

TEST_F(StartupScreen, RestartPointBuildsTheDateAndTimeTexts) {
    run.messageCount = 5;
    run.ownerStatus.ownerName = "old";
    run.entryFields[3] = "old";
    run.entryFieldNumber = 5;
    clock.set({2001, 3, 5, 9, 7, 59});
    EXPECT_EQ(runState(State::RestartPoint), State::DrawIdleFrame);
    EXPECT_EQ(run.dateText, "03/05/01");
    EXPECT_EQ(run.timeText, "0907");
    EXPECT_EQ(run.messageCount, 0);
    EXPECT_EQ(run.ownerStatus.ownerName, "");
    EXPECT_EQ(run.entryFields[3], "");
    EXPECT_EQ(run.entryFieldNumber, 1);
    for (const Cell& cell : console.cells()) ASSERT_EQ(cell, (Cell{' ', 0x4F}));  // all red
    EXPECT_FALSE(console.cursorVisible());
    EXPECT_EQ(console.foreground(), 15);
    EXPECT_EQ(console.background(), 0);
}

TEST_F(StartupScreen, TheDateFollowsMidnightAtTheClocksNextDraw) {
    // A desk that runs as a service for weeks shows today's date, not that of its start.
    clock.set({2026, 12, 31, 23, 59, 59});
    runState(State::RestartPoint);
    run.ownerStatus.ownerName = "Ann";
    terminal.pushIdlePolls(1);
    runThrough(State::DrawIdlePanel, State::IdleLoop);
    EXPECT_EQ(row(4, 13, 20), "12/31/26");
    EXPECT_EQ(row(4, 66, 73), "23:59:59");

    clock.set({2027, 1, 1, 0, 0, 5});
    terminal.pushIdlePolls(1);
    EXPECT_EQ(runState(State::IdleLoop), std::nullopt);
    EXPECT_EQ(row(4, 13, 20), "01/01/27");
    EXPECT_TRUE(rowHasColors(console, 4, 13, 20, 14, 0));
    EXPECT_EQ(row(4, 66, 73), "00:00:05");
    EXPECT_EQ(run.dateText, "01/01/27");
}

}  // namespace
}  // namespace leavemsg::testing
