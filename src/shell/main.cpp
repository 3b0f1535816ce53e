// leavemsg: an unattended message-taking screen for a desk computer.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#include "Version.h"
#include "console/Clock.h"
#include "console/Console.h"
#include "console/TerminfoTerminal.h"
#include "files/FileChangeWatch.h"
#include "files/FileNames.h"
#include "shell/Program.h"
#include "screens/RunState.h"
#include "screens/SystemJournal.h"

namespace {

constexpr const char* HelpText =
    "Usage: leavemsg\n"
    "An unattended message-taking screen for a computer left running at a desk.\n"
    "After the splash the owner types four status texts, Enter after each: the name,\n"
    "the location, when back and where reachable (the departure time is stamped),\n"
    "unless they were set with leavemsg-admin status (STATUS.TXT), which also\n"
    "changes them on the running desk.\n"
    "Then visitors press L to leave a message (plain ASCII text); the owner presses M\n"
    "and gives the password.\n"
    "It takes no options and works on USR.SCR, MESSAGE.TXT, PW.TXT and STATUS.TXT in the\n"
    "current folder; it stops at start, with the reason, when MESSAGE.TXT could not\n"
    "take a message.\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n";

// The watch that brings a status set with leavemsg-admin onto the running
// desk. Without one the desk still runs; a new status shows at its next start.
std::optional<leavemsg::FileChangeWatch> watchStatusFile(leavemsg::FailureLog& journal) {
    try {
        return std::optional<leavemsg::FileChangeWatch>(std::in_place, ".", leavemsg::StatusFileName);
    } catch (const std::system_error& error) {
        journal.statusNotTaken(std::string(error.what()) + "; a status set while the desk runs shows at its next start");
        return std::nullopt;
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace leavemsg;
    if (argc > 1) {
        if (std::strcmp(argv[1], "--help") == 0) {
            std::cout << HelpText;
            return 0;
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::cout << "leavemsg " << VersionText << "\n";
            return 0;
        }
        std::cerr << "leavemsg: takes no options (try --help)\n";
        return 2;
    }
    if (!TerminfoTerminal::streamsAreTerminals()) {
        std::cerr << "leavemsg: needs a terminal for its input and output\n";
        return 2;
    }

    // A write past the file size limit (the desk's unit sets one) then fails
    // with EFBIG and is reported like a full disk; the limit's signal would
    // end the program without a word.
    ::signal(SIGXFSZ, SIG_IGN);

    ProgramResult result;
    try {
        TerminfoTerminal terminal;
        Console console(terminal);
        SystemClock clock;
        RunState run;
        SystemJournal journal;
        std::optional<FileChangeWatch> statusWatch = watchStatusFile(journal);
        Session session{console, clock, run, journal, statusWatch ? &*statusWatch : nullptr};
        result = runProgram(session);
    } catch (const TerminationRequested& termination) {
        return 128 + termination.signalNumber;
    } catch (const std::exception& error) {
        std::cerr << "leavemsg: " << error.what() << "\n";
        return 1;
    }
    if (!result.failure.empty()) std::cerr << "leavemsg: " << result.failure << "\n";
    return result.exitStatus;
}
