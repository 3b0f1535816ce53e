// leavemsg-admin: the owner's command-line tool for the files of a leavemsg desk.
#include <array>
#include <exception>
#include <iostream>
#include <string_view>

#include "Version.h"
#include "admin/AdminCommands.h"

namespace {

using leavemsg::admin::Arguments;

struct Command {
    std::string_view name;
    std::string_view summary;
    int (*run)(const Arguments&);
};

constexpr std::array Commands = {
    Command{"splash", "write USR.SCR from the built-in design, a text file or ANSI art", leavemsg::admin::splashCommand},
    Command{"preview", "show a screen image (USR.SCR) in this terminal", leavemsg::admin::previewCommand},
    Command{"list", "print the messages of MESSAGE.TXT, as text or --json", leavemsg::admin::listCommand},
    Command{"passwd", "choose the owner's password and store it hashed in PW.TXT", leavemsg::admin::passwdCommand},
};

void printHelp() {
    std::cout << "Usage: leavemsg-admin COMMAND [ARGUMENTS]\n"
                 "The owner's tool for a leavemsg desk. Every command works on the files of the\n"
                 "current folder: USR.SCR (the splash screen), MESSAGE.TXT (the messages) and\n"
                 "PW.TXT (the owner's password).\n\n"
                 "Commands:\n";
    for (const auto& command : Commands) {
        std::cout << "  " << command.name << std::string(9 - command.name.size(), ' ') << command.summary << "\n";
    }
    std::cout << "\n"
                 "  --help     show this text and end\n"
                 "  --version  show the version and end\n\n"
                 "leavemsg-admin COMMAND --help tells more about one command.\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "leavemsg-admin: a command is needed (try leavemsg-admin --help)\n";
        return 2;
    }
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        printHelp();
        return 0;
    }
    if (first == "--version") {
        std::cout << "leavemsg-admin " << leavemsg::VersionText << "\n";
        return 0;
    }
    const Arguments arguments(argv + 2, argv + argc);
    for (const auto& command : Commands) {
        if (command.name != first) continue;
        // A file failure ends the command with its reason.
        try {
            return command.run(arguments);
        } catch (const std::exception& error) {
            return leavemsg::admin::failure(command.name, error.what());
        }
    }
    std::cerr << "leavemsg-admin: no command " << first << " (try leavemsg-admin --help)\n";
    return 2;
}
