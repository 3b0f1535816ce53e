// leavemsg-admin passwd: asks for the owner's password twice, hidden, and
// stores it hashed in PW.TXT.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "admin/commands/AdminCommands.h"
#include "admin/shared/CommandLine.h"
#include "admin/shared/WrittenFileOwner.h"
#include "console/Console.h"
#include "console/GlyphTable.h"
#include "console/Utf8.h"
#include "files/FileFailure.h"
#include "files/FileNames.h"
#include "files/PasswordFile.h"
#include "files/SecretText.h"

namespace leavemsg::admin {

namespace {

constexpr std::string_view PasswdHelp =
    "Usage: leavemsg-admin passwd\n"
    "Asks twice for the password that opens leavemsg's private menu (M), without\n"
    "showing it, and stores it in PW.TXT in the current folder as a salted yescrypt\n"
    "hash, mode 0600, belonging to the folder's owner (also when run as root). An\n"
    "existing PW.TXT is replaced in one step; when the two entries differ it is left\n"
    "as it was. The password can hold the characters that the desk's keyboard gives\n"
    "(those of code page 437), up to 255; an empty one is not taken (it asks again),\n"
    "since Enter alone would then open the menu to anyone.\n"
    "It needs a terminal; Ctrl+C stops it and changes nothing. After Ctrl+Z and fg\n"
    "the entry starts over, still hidden.\n\n"
    "  --help  show this text and end\n";

constexpr std::size_t LongestPassword = Console::LineLimit;  // the most the desk's prompt takes
constexpr std::size_t LongestLineBytes = 4 * LongestPassword + 1;  // UTF-8 and the line end

// While it lives: the terminal does not echo, and the signals that end the
// program are held back and read as events, so that every way out passes the
// destructor, which restores the terminal settings and the signal mask.
class HiddenInput {
public:
    explicit HiddenInput(int terminal) : terminal_(terminal) {
        if (::tcgetattr(terminal_, &savedSettings_) != 0) throw systemError("cannot read the terminal settings");
        // SIGCONT too: a shell that took the terminal back while the program
        // was stopped (Ctrl+Z) turns the echo on again, and `fg` does not undo it.
        sigset_t heldSignals;
        sigemptyset(&heldSignals);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCONT}) sigaddset(&heldSignals, signal);
        if (::sigprocmask(SIG_BLOCK, &heldSignals, &savedMask_) != 0) throw systemError("cannot hold signals");
        signals_ = ::signalfd(-1, &heldSignals, SFD_CLOEXEC);
        if (signals_ < 0) {
            const int error = errno;
            ::sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
            errno = error;
            throw systemError("cannot read signals");
        }
        hidden_ = savedSettings_;
        hidden_.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
        if (::tcsetattr(terminal_, TCSAFLUSH, &hidden_) != 0) {
            const int error = errno;
            restore();
            errno = error;
            throw systemError("cannot turn off the echo");
        }
    }

    ~HiddenInput() { restore(); }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;

    struct Entry {
        bool typed = false;  // a line was typed; false when the input ended
        SecretText text;     // the line without its end
        int signal = 0;      // the signal that ended the waiting, if one did
    };

    // One line typed at the terminal, after the prompt on standard error. The
    // terminal's own line editing works as usual.
    Entry readLine(std::string_view prompt) {
        SecretText line;
        line.buffer().reserve(LongestLineBytes);  // so that growing leaves no copies behind
        std::cerr << prompt << std::flush;
        for (;;) {
            pollfd waits[] = {{terminal_, POLLIN, 0}, {signals_, POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0) {
                if (errno == EINTR) continue;
                throw systemError("cannot wait for input");
            }
            if (waits[1].revents & POLLIN) {
                signalfd_siginfo info{};
                if (::read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                    if (info.ssi_signo != SIGCONT) return {false, {}, static_cast<int>(info.ssi_signo)};
                    // Back from a stop: the terminal dropped the unfinished
                    // line at the stop key, so the entry starts over, hidden.
                    // (What was read is part of a line already ended, and stays.)
                    if (::tcsetattr(terminal_, TCSANOW, &hidden_) != 0) throw systemError("cannot turn off the echo");
                    std::cerr << "\n" << prompt << std::flush;
                    continue;
                }
            }
            if (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[512];
                const ssize_t got = ::read(terminal_, buffer, sizeof buffer);
                if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                if (got <= 0) return {};  // end of input (Ctrl+D) or a lost terminal
                line.buffer().append(buffer, static_cast<std::size_t>(got));
                explicit_bzero(buffer, sizeof buffer);
                if (line.text().back() == '\n') {
                    line.buffer().pop_back();
                    return {true, std::move(line), 0};
                }
            }
        }
    }

private:
    static std::runtime_error systemError(const std::string& what) {
        return std::runtime_error(what + ": " + std::strerror(errno));
    }

    void restore() {
        ::tcsetattr(terminal_, TCSAFLUSH, &savedSettings_);
        if (signals_ >= 0) ::close(signals_);
        signals_ = -1;
        ::sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
    }

    int terminal_;
    termios savedSettings_{};
    termios hidden_{};
    sigset_t savedMask_{};
    int signals_ = -1;
};

// The password as the desk's keyboard gives it: one code page 437 byte per
// character, so that "é" typed here matches "é" typed at the desk. False, with
// the reason, when the text cannot be a password there.
bool deskBytesOf(const std::string& typed, SecretText& bytes, std::string& reason) {
    auto characters = decodeUtf8({reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size()});
    if (!characters) {
        reason = "the password is not UTF-8 text (is the terminal's locale UTF-8?)";
        return false;
    }
    bool fits = characters->size() <= LongestPassword;
    if (!fits) {
        reason = "the password is longer than " + std::to_string(LongestPassword) + " characters, the most the desk takes";
    }
    bytes.buffer().reserve(LongestPassword);
    for (const char32_t character : *characters) {
        if (!fits) break;
        const auto code = character >= 0x20 ? cp437CodeOf(character) : std::nullopt;
        if (!code) {
            reason = "the password holds a character that the desk's keyboard cannot give";
            fits = false;
            break;
        }
        bytes.buffer() += static_cast<char>(*code);
    }
    wipeBuffer(*characters);
    if (!fits) bytes.wipe();
    return fits;
}

}  // namespace

int passwdCommand(const Arguments& arguments) {
    const CommandLine line = readCommandLine(arguments, {});
    if (line.help) return showHelp(PasswdHelp);
    if (line.wrong || !line.operands.empty()) return usageError("passwd", "takes no arguments");
    const auto owner = ownerOfWrittenFiles(PasswordFileName);
    if (!::isatty(STDIN_FILENO)) {
        std::cerr << "leavemsg-admin passwd: needs a terminal to ask for the password\n";
        return 2;
    }

    SecretText password;
    {
        HiddenInput input(STDIN_FILENO);
        const auto ask = [&input](std::string_view prompt) {
            auto entry = input.readLine(prompt);
            std::cerr << "\n";
            return entry;
        };
        const auto ended = [](const HiddenInput::Entry& entry) {
            std::cerr << "leavemsg-admin passwd: stopped; PW.TXT is unchanged\n";
            return entry.signal != 0 ? 128 + entry.signal : 1;
        };

        auto first = ask("New password for the private menu: ");
        while (first.typed && first.text.text().empty()) {
            // Enter alone at the desk's prompt would then open the menu to anyone.
            std::cerr << "The password cannot be empty.\n";
            first = ask("New password for the private menu: ");
        }
        if (!first.typed) return ended(first);
        std::string reason;
        if (!deskBytesOf(first.text.text(), password, reason)) return failure("passwd", reason + "; PW.TXT is unchanged");
        const auto second = ask("The same password again: ");
        if (!second.typed) return ended(second);
        if (second.text.text() != first.text.text()) {
            return failure("passwd", "the two passwords differ; PW.TXT is unchanged");
        }
    }
    try {
        PasswordFile::storePassword(password.text(), PasswordFileName, owner);
    } catch (const FileFailure& notFlushed) {
        // The new PW.TXT is in place and in force; only whether it outlasts a
        // crash is in doubt, and the owner is told so.
        if (notFlushed.reason() != FileFailure::Reason::NotFlushed) throw;
        std::cerr << "leavemsg-admin passwd: " << notFlushed.what() << "\n";
    }
    std::cout << "The password is stored in PW.TXT.\n";
    return 0;
}

}  // namespace leavemsg::admin
