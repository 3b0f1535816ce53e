#include "console/TerminfoTerminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "console/Clock.h"
#include "console/KeyDecoder.h"
#include "console/Renderer.h"
#include "console/TerminalCapabilities.h"
#include "files/FileDescriptor.h"

namespace leavemsg {

namespace {

using std::chrono::steady_clock;

constexpr const char* TooSmallNotice = "Please make this window at least 80 columns by 25 rows";
constexpr double ClockTicksPerSecond = 18.2;
constexpr long ToneClockHz = 1193180;  // the PC timer that the console's tone divides
constexpr std::size_t InputChunk = 256;

// Signal plumbing. A handler may only set flags, write to a pipe and put the
// terminal back, so these few values live at file scope where the handlers
// reach them. Only one TerminfoTerminal exists at a time, and it owns them while it lives.
namespace signalState {
volatile std::sig_atomic_t terminationSignal = 0;
volatile std::sig_atomic_t resizePending = 0;
volatile std::sig_atomic_t continuedPending = 0;  // the program was stopped and has been continued
volatile std::sig_atomic_t inWait = 0;            // in readKey or pause, where the flags are looked at
int wakeFd = -1;                                  // write end of the pipe that wakes a wait
// What putting the terminal back takes: the modes from before the program,
// and the bytes that leave its screen.
termios shellModes{};
std::array<char, 512> giveBack{};
std::size_t giveBackLength = 0;
std::terminate_handler previousTerminate = nullptr;
}  // namespace signalState

// Async-signal-safe: a write and a tcsetattr.
void giveTerminalBack() {
    if (::write(STDOUT_FILENO, signalState::giveBack.data(), signalState::giveBackLength) < 0) {
        // The terminal may be gone; the modes are still put back.
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &signalState::shellModes);
}

void wakeWaits() {
    const int savedErrno = errno;
    const char byte = 0;
    if (::write(signalState::wakeFd, &byte, 1) < 0) {
        // A full pipe already holds a wake-up.
    }
    errno = savedErrno;
}

void useDefaultAction(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

void onTerminationSignal(int signal) {
    if (signalState::inWait != 0) {
        signalState::terminationSignal = signal;
        wakeWaits();
        return;
    }
    // Outside a wait the program may be blocked where no flag is looked at (an
    // open or read of a special file), so it ends now by the signal's own
    // action, once the terminal is back: the signal is blocked in its handler
    // and is taken the moment the handler returns.
    giveTerminalBack();
    useDefaultAction(signal);
    ::raise(signal);
}

void onResizeSignal(int) {
    signalState::resizePending = 1;
    wakeWaits();
}

// A stop from outside (kill -TSTP; the key is a key): the shell gets its
// terminal back while the program is stopped, and the screen is drawn anew
// once it goes on.
void onStopSignal(int signal) {
    const int savedErrno = errno;
    giveTerminalBack();
    struct sigaction ours {};
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    ::sigaction(signal, &stop, &ours);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::raise(signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);  // the program stops here until SIGCONT
    ::sigaction(signal, &ours, nullptr);
    signalState::continuedPending = 1;
    wakeWaits();
    errno = savedErrno;
}

void onContinueSignal(int) {
    signalState::continuedPending = 1;
    wakeWaits();
}

// Puts the terminal back, then lets the signal take its default course (the
// handler was reset on entry).
void onFatalSignal(int signal) {
    giveTerminalBack();
    ::raise(signal);
}

void onTerminate() {
    giveTerminalBack();
    if (signalState::previousTerminate != nullptr) signalState::previousTerminate();
    std::abort();
}

// The glyphs go out as UTF-8. Only the character type is taken from the
// environment, so numbers keep the C form; a locale that is not UTF-8 gives way to C.UTF-8.
bool chooseUtf8CharacterType() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

termios currentModes() {
    termios modes{};
    if (::tcgetattr(STDIN_FILENO, &modes) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot read the terminal's modes");
    }
    return modes;
}

// Raw input: every key arrives as its bytes at once, with no echo, no line
// editing and no signal keys; reads return what is there without waiting
// (the waits are in poll). Output is left as the shell had it.
termios programModesFrom(const termios& shell) {
    termios modes = shell;
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    return modes;
}

TerminalCapabilities capabilitiesOfThisTerminal(bool utf8) {
    auto caps = loadTerminalCapabilities(nullptr, STDOUT_FILENO, utf8);
    if (!caps) throw std::runtime_error("cannot use this terminal (check TERM)");
    return std::move(*caps);
}

class WakePipe {
public:
    WakePipe() {
        if (::pipe2(fds_.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
            throw std::system_error(errno, std::generic_category(), "cannot create a pipe");
        }
        signalState::wakeFd = fds_[1];
    }
    ~WakePipe() {
        signalState::wakeFd = -1;
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    int readEnd() const { return fds_[0]; }
    void drain() const {
        std::array<char, 64> buffer{};
        while (::read(fds_[0], buffer.data(), buffer.size()) > 0) {
        }
    }

private:
    std::array<int, 2> fds_{};
};

// Installs handlers and puts the earlier ones back on destruction.
class SignalHandlers {
public:
    SignalHandlers() = default;
    ~SignalHandlers() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) ::sigaction(it->signal, &it->action, nullptr);
    }
    SignalHandlers(const SignalHandlers&) = delete;
    SignalHandlers& operator=(const SignalHandlers&) = delete;

    void install(int signal, void (*handler)(int), int flags) {
        struct sigaction action {};
        action.sa_handler = handler;
        action.sa_flags = flags;
        sigemptyset(&action.sa_mask);
        Saved earlier{signal, {}};
        if (::sigaction(signal, &action, &earlier.action) == 0) saved_.push_back(earlier);
    }

private:
    struct Saved {
        int signal;
        struct sigaction action;
    };
    std::vector<Saved> saved_;
};

// Makes the handlers able to give the terminal back, for as long as it lives.
class GiveBackOnEveryExit {
public:
    GiveBackOnEveryExit(const termios& shellModes, const std::string& giveBack) {
        signalState::shellModes = shellModes;
        signalState::giveBackLength = std::min(giveBack.size(), signalState::giveBack.size());
        std::memcpy(signalState::giveBack.data(), giveBack.data(), signalState::giveBackLength);
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
            handlers_.install(signal, onFatalSignal, SA_RESETHAND);
        }
        signalState::previousTerminate = std::set_terminate(onTerminate);
    }
    ~GiveBackOnEveryExit() { std::set_terminate(signalState::previousTerminate); }
    GiveBackOnEveryExit(const GiveBackOnEveryExit&) = delete;
    GiveBackOnEveryExit& operator=(const GiveBackOnEveryExit&) = delete;

private:
    SignalHandlers handlers_;
};

// Termination signals interrupt a wait's system calls (no SA_RESTART), so a
// write that cannot go on gives way to the signal too.
class TerminalSignals {
public:
    TerminalSignals() {
        signalState::terminationSignal = 0;
        signalState::resizePending = 0;
        signalState::continuedPending = 0;
        signalState::inWait = 0;
        for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) handlers_.install(signal, onTerminationSignal, 0);
        handlers_.install(SIGWINCH, onResizeSignal, SA_RESTART);
        handlers_.install(SIGTSTP, onStopSignal, SA_RESTART);
        handlers_.install(SIGCONT, onContinueSignal, SA_RESTART);
    }

private:
    SignalHandlers handlers_;
};

// The program's modes while it lives, the shell's again afterwards.
class ProgramModes {
public:
    ProgramModes(const termios& shell, const termios& program) : shell_(shell), program_(program) { apply(); }
    ~ProgramModes() { ::tcsetattr(STDIN_FILENO, TCSANOW, &shell_); }
    ProgramModes(const ProgramModes&) = delete;
    ProgramModes& operator=(const ProgramModes&) = delete;

    void apply() const {
        if (::tcsetattr(STDIN_FILENO, TCSANOW, &program_) != 0) {
            throw std::system_error(errno, std::generic_category(), "cannot set the terminal's modes");
        }
    }

private:
    termios shell_;
    termios program_;
};

// Marks the span in which the termination handlers leave the ending to the
// wait (see onTerminationSignal). leave() ends the span and throws for a signal
// that came in it, so none is missed between the last look and the end.
class WaitSpan {
public:
    WaitSpan() { signalState::inWait = 1; }
    ~WaitSpan() { signalState::inWait = 0; }
    WaitSpan(const WaitSpan&) = delete;
    WaitSpan& operator=(const WaitSpan&) = delete;

    void leave() const {
        signalState::inWait = 0;
        throwIfTerminationRequested();
    }
    static void throwIfTerminationRequested() {
        const int signal = signalState::terminationSignal;
        if (signal != 0) throw TerminationRequested(signal);
    }
};

bool isVirtualConsole(int fd) {
    int mode = 0;
    return ::ioctl(fd, KDGETMODE, &mode) == 0;
}

std::optional<winsize> windowSize() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return std::nullopt;
    return size;
}

timespec timespecOf(std::chrono::nanoseconds length) {
    const auto clamped = std::max(length, std::chrono::nanoseconds(0));
    const auto seconds = std::chrono::floor<std::chrono::seconds>(clamped);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((clamped - seconds).count())};
}

}  // namespace

struct TerminfoTerminal::Impl {
    Impl() { takeResize(); }

    // Bytes to the terminal, all of them, in as few writes as the terminal takes.
    void writeOut(std::string_view bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t count = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
            if (count > 0) {
                done += static_cast<std::size_t>(count);
            } else if (count < 0 && errno == EINTR) {
                WaitSpan::throwIfTerminationRequested();
            } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd output{STDOUT_FILENO, POLLOUT, 0};
                ::poll(&output, 1, -1);
                WaitSpan::throwIfTerminationRequested();
            } else {
                throw TerminationRequested(SIGHUP);  // the terminal has gone away
            }
        }
    }

    void takeResize() {
        signalState::resizePending = 0;
        const auto size = windowSize();
        fits = !size || (size->ws_row >= ScreenRows && size->ws_col >= ScreenColumns);
        windowColumns = size ? size->ws_col : ScreenColumns;
        shown.cellsKnown = false;
        noticeShown = false;
    }

    // After a stop the terminal may be in any state: the modes and the
    // screen are set up again and drawn whole.
    void takeContinue() {
        signalState::continuedPending = 0;
        modes.apply();
        pendingOutput.insert(0, takeOverBytes(caps));
        shown = ShownTerminal{};
        takeResize();
    }

    void takeSignals(const ScreenCells& cells, CursorState cursor) {
        WaitSpan::throwIfTerminationRequested();
        if (signalState::continuedPending == 0 && signalState::resizePending == 0) return;
        if (signalState::continuedPending != 0) takeContinue();
        if (signalState::resizePending != 0) takeResize();
        show(cells, cursor);
    }

    // One write: a bell asked for since the last frame, then the frame.
    void show(const ScreenCells& cells, CursorState cursor) {
        if (!fits) {
            if (!noticeShown) {
                const Frame notice = renderNotice(caps, TooSmallNotice, windowColumns);
                pendingOutput += notice.bytes;
                shown = notice.shown;
                noticeShown = true;
            }
        } else {
            Frame frame = renderFrame(caps, shown, cells, cursor);
            pendingOutput += frame.bytes;
            shown = std::move(frame.shown);
        }
        if (pendingOutput.empty()) return;
        writeOut(pendingOutput);
        pendingOutput.clear();
    }

    void readInput() {
        std::array<char, InputChunk> buffer{};
        for (;;) {
            const ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
            if (count > 0) {
                decoder.feed(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
                lastInputAt = steady_clock::now();
                if (static_cast<std::size_t>(count) < buffer.size()) return;
            } else if (count == 0 || errno == EAGAIN || errno == EINTR) {
                return;
            } else {
                throw TerminationRequested(SIGHUP);  // EIO: the terminal hung up
            }
        }
    }

    // Sleeps until a signal comes, or (as asked) input or the second timer, or
    // until the timeout (none: no limit) passes.
    enum class Wake { OnInput, OnNothingElse };
    void sleep(Wake wake, std::optional<std::chrono::nanoseconds> timeout) {
        std::array<pollfd, 2> fds = {pollfd{wakePipe.readEnd(), POLLIN, 0}, pollfd{STDIN_FILENO, POLLIN, 0}};
        const bool withInput = wake != Wake::OnNothingElse;
        const nfds_t count = withInput ? 2 : 1;
        const timespec limit = timespecOf(timeout.value_or(std::chrono::nanoseconds(0)));
        const int ready = ::ppoll(fds.data(), count, timeout ? &limit : nullptr, nullptr);
        if (ready < 0) {
            if (errno == EINTR) return;
            throw std::system_error(errno, std::generic_category(), "cannot wait for the terminal");
        }
        if (fds[0].revents != 0) wakePipe.drain();
        if (!withInput) return;
        // A terminal that went away would make every poll return at once.
        if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) throw TerminationRequested(SIGHUP);
        if ((fds[1].revents & POLLIN) != 0) readInput();
    }

    // Members in the order they must start: the character type, the modes and
    // capabilities before anything can put the terminal back, the handlers
    // before the modes change, the screen taken over last.
    const bool utf8 = chooseUtf8CharacterType();
    const termios shellModes = currentModes();
    const TerminalCapabilities caps = capabilitiesOfThisTerminal(utf8);
    WakePipe wakePipe;
    GiveBackOnEveryExit giveBackGuard{shellModes, giveBackBytes(caps)};
    TerminalSignals terminalSignals;
    ProgramModes modes{shellModes, programModesFrom(shellModes)};
    const bool onVirtualConsole = isVirtualConsole(STDOUT_FILENO);

    KeyDecoder decoder;
    steady_clock::time_point lastInputAt{};
    WallClockTime lastKeyReadEnd{};  // when readKey last returned, on the wall clock
    ShownTerminal shown;
    std::string pendingOutput = takeOverBytes(caps);
    bool fits = true;
    int windowColumns = ScreenColumns;
    bool noticeShown = false;
};

bool TerminfoTerminal::streamsAreTerminals() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

TerminfoTerminal::TerminfoTerminal() : impl_(std::make_unique<Impl>()) {}

TerminfoTerminal::~TerminfoTerminal() {
    // The bytes that give the terminal back; the modes follow as the members go.
    Impl& terminal = *impl_;
    terminal.pendingOutput += giveBackBytes(terminal.caps);
    if (::write(STDOUT_FILENO, terminal.pendingOutput.data(), terminal.pendingOutput.size()) < 0) {
        // The terminal may be gone already.
    }
}

Key TerminfoTerminal::readKey(const ScreenCells& cells, CursorState cursor, KeyWait wait) {
    Impl& terminal = *impl_;
    WaitSpan span;
    WaitSpan::throwIfTerminationRequested();
    // A poll ends once the second after the last return has begun: the caller
    // may have read the clock any time since then, and that reading must not
    // stand past its second. A wall clock set back starts from now.
    const WallClockTime secondStart = nextSecondStart(std::min(terminal.lastKeyReadEnd, wallClockNow()));
    const auto done = [&](Key key) {
        terminal.lastKeyReadEnd = wallClockNow();
        span.leave();
        return key;
    };
    terminal.show(cells, cursor);
    for (;;) {
        terminal.takeSignals(cells, cursor);
        if (auto key = terminal.decoder.next()) return done(*key);

        std::optional<std::chrono::nanoseconds> timeout;
        if (terminal.decoder.waitingForMore()) {
            const auto left = terminal.lastInputAt + KeyDecoder::EscapeWait - steady_clock::now();
            if (left <= std::chrono::nanoseconds(0)) {
                terminal.decoder.expire();
                continue;
            }
            timeout = left;
        }
        if (wait == KeyWait::UntilNextSecond) {
            // poll's timeout never ends early and ends at most a thousandth
            // of the wait late (the kernel's slack for a normal process): a
            // millisecond after the second begins. A wall clock set meanwhile
            // shows at the next pass, within the second.
            const std::chrono::nanoseconds untilSecond = secondStart - wallClockNow();
            if (untilSecond <= std::chrono::nanoseconds(0)) return done({});
            timeout = timeout ? std::min(*timeout, untilSecond) : untilSecond;
        }
        terminal.sleep(Impl::Wake::OnInput, timeout);
    }
}

void TerminfoTerminal::pause(const ScreenCells& cells, CursorState cursor, std::chrono::milliseconds length) {
    Impl& terminal = *impl_;
    WaitSpan span;
    WaitSpan::throwIfTerminationRequested();
    const auto end = steady_clock::now() + length;
    terminal.show(cells, cursor);
    for (;;) {
        terminal.takeSignals(cells, cursor);
        const auto left = end - steady_clock::now();
        if (left <= std::chrono::nanoseconds(0)) break;
        terminal.sleep(Impl::Wake::OnNothingElse, left);  // keys stay queued for the next read
    }
    span.leave();
}

void TerminfoTerminal::discardPendingKeys() {
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    impl_->decoder.clear();
}

// The bell goes out with the next frame, which follows at once: every beep
// comes just before the program waits.
void TerminfoTerminal::beep() {
    impl_->pendingOutput += impl_->caps.ringBell.empty() ? std::string("\a") : impl_->caps.ringBell;
}

void TerminfoTerminal::playTone(int frequencyHz, int clockTicks) {
    if (impl_->onVirtualConsole && frequencyHz > 0) {
        const long durationMs = static_cast<long>(clockTicks * 1000 / ClockTicksPerSecond);
        const long divisor = std::min(ToneClockHz / frequencyHz, 0xFFFFL);
        const unsigned long argument = static_cast<unsigned long>((durationMs << 16) | divisor);
        if (::ioctl(STDOUT_FILENO, KDMKTONE, argument) == 0) return;
    }
    beep();
}

// Nothing to do: the break keys have been keys since the terminal was set up.
void TerminfoTerminal::disableBreakKey() {}

}  // namespace leavemsg
