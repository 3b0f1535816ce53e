// leavemsg-admin failures [--reset]: the wrong passwords given at the desk.
#include <iostream>
#include <optional>

#include "admin/commands/AdminCommands.h"
#include "admin/shared/CommandLine.h"
#include "files/FileNames.h"
#include "files/PasswordFailureFile.h"

namespace leavemsg::admin {

namespace {

constexpr std::string_view FailuresHelp =
    "Usage: leavemsg-admin failures [--reset]\n"
    "Shows how many wrong passwords were given at the desk's password prompt (M)\n"
    "since the last right one, and when the last of them was. leavemsg keeps the\n"
    "count in PWFAIL.TXT in the current folder; after each wrong password the next\n"
    "try waits 1 second, twice as long after each further one, at most 64 seconds,\n"
    "and the right password ends the run. Every wrong password is also reported to\n"
    "the system journal (authpriv): journalctl -t leavemsg.\n\n"
    "  --reset  clear the count, so the next wait is 1 second again\n"
    "  --help   show this text and end\n";

void printForAPerson(const PasswordFailures& failures) {
    if (failures.inARow == 0) {
        std::cout << "No wrong passwords at the desk since the last right one.\n";
        return;
    }
    std::cout << failures.inARow << (failures.inARow == 1 ? " wrong password" : " wrong passwords")
              << " at the desk since the last right one; the last at " << failures.lastAt << ".\n";
}

}  // namespace

int failuresCommand(const Arguments& arguments) {
    constexpr CommandOption Reset[] = {{"--reset"}};
    const CommandLine line = readCommandLine(arguments, Reset);
    if (line.help) return showHelp(FailuresHelp);
    if (line.wrong) return usageError("failures", "has no argument " + line.wrong->word);
    if (!line.operands.empty()) return usageError("failures", "has no argument " + line.operands.front());
    if (line.has(0)) {
        PasswordFailureFile::clear(PasswordFailureFileName);
        std::cout << "The count of wrong passwords starts again from 0.\n";
        return 0;
    }
    const std::optional<PasswordFailures> failures = PasswordFailureFile::read(PasswordFailureFileName);
    if (!failures) {
        return failure("failures", std::string(PasswordFailureFileName) +
                                       " holds no count leavemsg wrote; leavemsg-admin failures --reset clears it");
    }
    printForAPerson(*failures);
    return 0;
}

}  // namespace leavemsg::admin
