// The program the watch runs for each message: found or refused before the
// watch starts, given the message on its input, its end told as it was.

#include <dlfcn.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "admin/shared/MessageCommand.h"
#include "support/CaseNames.h"
#include "support/ScratchFolder.h"

using leavemsg::admin::MessageCommand;
using leavemsg::testing::ScratchFolder;

namespace {
std::atomic<int> forks{0};
}  // namespace

// Every fork() of this test binary comes here first: the watch must start its
// programs without one (its memory grows with the message file).
extern "C" pid_t fork() {
    ++forks;
    using Fork = pid_t (*)();
    static const auto realFork = reinterpret_cast<Fork>(::dlsym(RTLD_NEXT, "fork"));
    return realFork();
}

namespace {

struct RunCase {
    std::string name;
    std::string script;  // for sh -c, with the message on its input
    std::string expected;
};

void PrintTo(const RunCase& runCase, std::ostream* out) { *out << runCase.name; }

const RunCase RunCases[] = {
    {"ends well", "cat >/dev/null", ""},
    {"gets the message on its input", "test \"$(cat)\" = 'the message'", ""},
    {"ends with a status", "exit 3", "ended with status 3"},
    {"is ended by a signal", "kill -KILL $$", "was ended by signal 9 (Killed)"},
    // SIGPIPE ignored and the ending signals blocked are the watch's own.
    {"starts with the signals unblocked", "kill -TERM $$; sleep 5", "was ended by signal 15 (Terminated)"},
    {"starts with SIGPIPE not ignored", "kill -PIPE $$; exit 0", "was ended by signal 13 (Broken pipe)"},
    {"closes its input early", "exec 0<&-; exit 0", ""},
};

class MessageCommandRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(MessageCommandRunTest, TellsHowItEnded) {
    // As in the watch: a program that ends before it reads its input is told by its status.
    const auto previousPipe = ::signal(SIGPIPE, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigset_t before;
    ASSERT_EQ(::sigprocmask(SIG_BLOCK, &blocked, &before), 0);
    const MessageCommand command({"sh", "-c", GetParam().script});
    EXPECT_EQ(command.run("the message"), GetParam().expected);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::signal(SIGPIPE, previousPipe);
}

INSTANTIATE_TEST_SUITE_P(Programs, MessageCommandRunTest, ::testing::ValuesIn(RunCases),
                         leavemsg::testing::CaseName{});

TEST(MessageCommandTest, StartsItsProgramWithoutCopyingTheWatch) {
    const int before = forks;
    EXPECT_EQ(MessageCommand({"true"}).run(""), "");
    EXPECT_EQ(forks, before);
}

TEST(MessageCommandTest, AProgramGoneAfterTheStartIsToldAtTheMessage) {
    EXPECT_EQ(MessageCommand({"/nonexistent/program"}).run("x"), "could not be started: the file was not found");
}

struct RunnableCase {
    std::string name;
    std::string program;
    std::string path;  // PATH, with "HERE" for the scratch folder
    std::string expected;  // the reason, or "" when it can be run
};

void PrintTo(const RunnableCase& runnable, std::ostream* out) { *out << runnable.name; }

const RunnableCase RunnableCases[] = {
    {"found in PATH", "sh", "/usr/bin:/bin", ""},
    {"found in a later folder of PATH", "tool", "/nonexistent:HERE", ""},
    {"named with its folder", "HERE/tool", "/nonexistent", ""},
    {"named from here", "./tool", "/nonexistent", ""},
    {"not in PATH", "no-such-command", "/usr/bin:/bin", "not found in PATH"},
    {"only a folder of its name in PATH", "folder", "HERE", "HERE/folder: it is not a regular file"},
    {"not executable in PATH", "text", "HERE", "HERE/text: access was denied"},
    {"not executable, a runnable one later", "both", "HERE/first:HERE", ""},
    {"no such file named", "HERE/no-such-command", "/usr/bin", "the file was not found"},
    {"a folder named", "HERE/folder", "/usr/bin", "it is not a regular file"},
    {"not executable named", "HERE/text", "/usr/bin", "access was denied"},
    {"an empty name", "", "/usr/bin", "no program named"},
};

class MessageCommandRunnableTest : public ::testing::TestWithParam<RunnableCase> {};

std::string withHere(std::string text, const std::string& here) {
    for (std::size_t at; (at = text.find("HERE")) != std::string::npos;) text.replace(at, 4, here);
    return text;
}

TEST_P(MessageCommandRunnableTest, IsFoundOutBeforeTheWatchStarts) {
    ScratchFolder folder;
    const std::string here = folder.path().string();
    folder.write("tool", "#!/bin/sh\nexit 0\n");
    folder.write("text", "not a program\n");
    folder.write("both", "#!/bin/sh\nexit 0\n");
    ::mkdir("folder", 0700);
    ::mkdir("first", 0700);
    folder.write("first/both", "not a program\n");
    ::chmod("tool", 0755);
    ::chmod("both", 0755);
    ::chmod("text", 0644);
    ::chmod("first/both", 0644);

    const char* before = std::getenv("PATH");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("PATH", withHere(GetParam().path, here).c_str(), 1);
    const auto problem = MessageCommand({withHere(GetParam().program, here)}).whyNotRunnable();
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(problem.value_or(""), withHere(GetParam().expected, here));
}

INSTANTIATE_TEST_SUITE_P(Programs, MessageCommandRunnableTest, ::testing::ValuesIn(RunnableCases),
                         leavemsg::testing::CaseName{});

}  // namespace
