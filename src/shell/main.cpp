// leavemsg: an unattended message-taking screen for a desk computer.
#include <cstdio>
#include <cstring>
#include <iostream>

#include "Version.h"
#include "console/Clock.h"
#include "console/Console.h"
#include "console/TerminfoTerminal.h"
#include "shell/Program.h"
#include "screens/RunState.h"
#include "screens/SystemJournal.h"

namespace {

constexpr const char* HelpText =
    "Usage: leavemsg\n"
    "An unattended message-taking screen for a computer left running at a desk.\n"
    "After the splash the owner types four status texts, Enter after each: the name,\n"
    "the location, when back and where reachable (the departure time is stamped).\n"
    "Then visitors press L to leave a message (plain ASCII text); the owner presses M\n"
    "and gives the password.\n"
    "It takes no options and works on USR.SCR, MESSAGE.TXT and PW.TXT in the current folder;\n"
    "it stops at start, with the reason, when MESSAGE.TXT could not take a message.\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n";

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

    ProgramResult result;
    try {
        TerminfoTerminal terminal;
        Console console(terminal);
        SystemClock clock;
        RunState run;
        SystemJournal journal;
        Session session{console, clock, run, journal};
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
