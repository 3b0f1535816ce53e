// leavemsg-admin: the owner's command-line tool for the files of a leavemsg desk.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "Version.h"
#include "admin/commands/AdminCommands.h"
#include "files/FileDescriptor.h"
#include "files/TrustedPath.h"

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
    Command{"list", "print the messages of MESSAGE.TXT with their numbers, as text or JSON", leavemsg::admin::listCommand},
    Command{"watch", "announce each new message, or hand it to a command (--exec)", leavemsg::admin::watchCommand},
    Command{"delete", "delete messages by their numbers", leavemsg::admin::deleteCommand},
    Command{"clear", "delete all the messages", leavemsg::admin::clearCommand},
    Command{"passwd", "choose the owner's password and store it hashed in PW.TXT", leavemsg::admin::passwdCommand},
    Command{"failures", "show (or --reset) the wrong passwords given at the desk", leavemsg::admin::failuresCommand},
    Command{"status", "show, set or clear the owner's status on the desk's panel", leavemsg::admin::statusCommand},
};

void printHelp() {
    std::cout << "Usage: leavemsg-admin [-C DIR] COMMAND [ARGUMENTS]\n"
                 "The owner's tool for a leavemsg desk. Every command works on the files of the\n"
                 "current folder, or of DIR: USR.SCR (the splash screen), MESSAGE.TXT (the\n"
                 "messages), PW.TXT (the owner's password) and STATUS.TXT (the owner's status).\n"
                 "An installed desk keeps them in /var/lib/leavemsg:\n"
                 "  sudo -u leavemsg leavemsg-admin -C /var/lib/leavemsg list\n\n"
                 "Commands:\n";
    for (const auto& command : Commands) {
        std::cout << "  " << command.name << std::string(9 - command.name.size(), ' ') << command.summary << "\n";
    }
    std::cout << "\n"
                 "  -C DIR     work in the folder DIR (given before the command; a relative DIR\n"
                 "             counts from the one before it, as in git -C). Run as root, DIR is\n"
                 "             opened without following any symbolic link, and refused when it or a\n"
                 "             folder above it can be written by others (a sticky folder of root's,\n"
                 "             such as /tmp, above it is fine)\n"
                 "  --help     show this text and end\n"
                 "  --version  show the version and end\n\n"
                 "leavemsg-admin COMMAND --help tells more about one command.\n";
}

// Makes `folder` the current one; the reason when it cannot be. As root the
// folder is opened without following a link and refused when others can
// change it or a folder above it (see files/TrustedPath.h); becoming the
// current folder through that descriptor, every name a command uses from
// then on is looked up in the folder that was checked, never again by its path.
std::string workIn(const std::string& folder) {
    if (::geteuid() != 0) return ::chdir(folder.c_str()) == 0 ? std::string() : std::strerror(errno);
    try {
        const leavemsg::FileDescriptor opened = leavemsg::openWorkFolder(folder);
        if (::fchdir(opened.get()) != 0) return std::strerror(errno);
        return {};
    } catch (const leavemsg::PathRefused& refused) {
        return refused.what();
    }
}

}  // namespace

int main(int argc, char** argv) {
    // -C DIR before the command, as often as given: the command then works there.
    int commandAt = 1;
    while (commandAt < argc && std::string_view(argv[commandAt]) == "-C") {
        if (commandAt + 1 >= argc) {
            std::cerr << "leavemsg-admin: -C needs a folder (try leavemsg-admin --help)\n";
            return 2;
        }
        const std::string folder = argv[commandAt + 1];
        if (const std::string refused = workIn(folder); !refused.empty()) {
            std::cerr << "leavemsg-admin: cannot work in the folder " << folder << ": " << refused << "\n";
            return 1;
        }
        commandAt += 2;
    }
    if (commandAt >= argc) {
        std::cerr << "leavemsg-admin: a command is needed (try leavemsg-admin --help)\n";
        return 2;
    }
    const std::string_view first = argv[commandAt];
    if (first == "--help" || first == "-h" || first == "help") {
        printHelp();
        return 0;
    }
    if (first == "--version") {
        std::cout << "leavemsg-admin " << leavemsg::VersionText << "\n";
        return 0;
    }
    const Arguments arguments(argv + commandAt + 1, argv + argc);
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
