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
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "console/Clock.h"
#include "console/KeyDecoder.h"
#include "console/OutputBacklog.h"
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
// How long the way out waits for a terminal that does not take its give-back bytes at once.
constexpr int GiveBackWaitMs = 250;

// Signals whose default action ends the program: they end it with the terminal
// put back (see onTerminationSignal). The real-time signals, which have no
// fixed numbers, are handled so too (see TerminalSignals).
constexpr std::array TerminationSignals = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM,
                                           SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT, SIGPIPE};
// Signals of a fault in the program itself: the terminal is put back, then the
// signal takes its default course (a core dump where one is made).
constexpr std::array FaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Signal plumbing. A handler may only set flags, write to a pipe and put the
// terminal back, so these few values live at file scope where the handlers
// reach them. Only one TerminfoTerminal exists at a time, and it owns them while it lives.
namespace signalState {
volatile std::sig_atomic_t terminationSignal = 0;
volatile std::sig_atomic_t resizePending = 0;
volatile std::sig_atomic_t continuedPending = 0;  // the program was stopped and has been continued
volatile std::sig_atomic_t inWait = 0;            // in readKey or pause, where the flags are looked at
int wakeFd = -1;                                  // write end of the pipe that wakes a wait
int outputFd = STDOUT_FILENO;                     // where the terminal is written, without waiting
int outputFlagsToRestore = -1;                    // standard output's own flags, where it was made non-blocking
// What putting the terminal back takes: the modes from before the program,
// and the bytes that leave its screen.
termios shellModes{};
std::array<char, 512> giveBack{};
std::size_t giveBackLength = 0;
std::terminate_handler previousTerminate = nullptr;
}  // namespace signalState

// Async-signal-safe: a write that does not wait, a tcsetattr and an fcntl.
void giveTerminalBack() {
    if (::write(signalState::outputFd, signalState::giveBack.data(), signalState::giveBackLength) < 0) {
        // The terminal may be gone, or its output stopped; the modes are still put back.
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &signalState::shellModes);
    if (signalState::outputFlagsToRestore >= 0) ::fcntl(STDOUT_FILENO, F_SETFL, signalState::outputFlagsToRestore);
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

// Output follows the locale's character set, as terminal programs do: UTF-8, or
// else the terminal's own line drawing and ASCII. Only the character type is
// taken from the environment, so numbers keep the C form.
bool characterSetIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// Keys are read in the locale's character set too. In one of a byte a character
// (ISO 8859-1, for instance) every byte from 0x80 up is a character of its own;
// wchar_t holds Unicode on this platform, so the set's own table gives them.
KeyDecoder keyDecoderFor(bool utf8) {
    static_assert(__STDC_ISO_10646__ > 0, "wchar_t holds Unicode");
    KeyDecoder decoder;
    if (utf8 || MB_CUR_MAX != 1) return decoder;
    KeyDecoder::UpperHalf upperHalf{};
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::wint_t wide = std::btowc(byte);
        upperHalf[static_cast<std::size_t>(byte - 0x80)] = wide == WEOF ? 0 : static_cast<char32_t>(wide);
    }
    decoder.useSingleByteCharacters(upperHalf);
    return decoder;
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

// The terminal opened once more for writing, on an open file of its own, so its
// writes can be non-blocking without changing the flags of standard input and
// output, which the shell shares. Where it cannot be opened again, standard
// output itself is made non-blocking while the program runs.
class TerminalOutput {
public:
    TerminalOutput() {
        fd_ = ::open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            if (const char* name = ::ttyname(STDOUT_FILENO)) fd_ = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        }
        if (fd_ < 0 || !::isatty(fd_)) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = STDOUT_FILENO;
            const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
            if (flags < 0 || ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) != 0) {
                throw std::system_error(errno, std::generic_category(), "cannot write to the terminal without waiting");
            }
            signalState::outputFlagsToRestore = flags;
        }
        signalState::outputFd = fd_;
    }
    ~TerminalOutput() {
        signalState::outputFd = STDOUT_FILENO;
        if (fd_ != STDOUT_FILENO) {
            ::close(fd_);
        } else if (signalState::outputFlagsToRestore >= 0) {
            ::fcntl(STDOUT_FILENO, F_SETFL, signalState::outputFlagsToRestore);
            signalState::outputFlagsToRestore = -1;
        }
    }
    TerminalOutput(const TerminalOutput&) = delete;
    TerminalOutput& operator=(const TerminalOutput&) = delete;

    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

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
        sigemptyset(&action.sa_mask);
        action.sa_handler = handler;
        // Every ending signal waits while one is handled, so the terminal is put back once.
        for (int ending : TerminationSignals) sigaddset(&action.sa_mask, ending);
        action.sa_flags = flags;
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
        for (int signal : FaultSignals) handlers_.install(signal, onFatalSignal, SA_RESETHAND);
        signalState::previousTerminate = std::set_terminate(onTerminate);
    }
    ~GiveBackOnEveryExit() { std::set_terminate(signalState::previousTerminate); }
    GiveBackOnEveryExit(const GiveBackOnEveryExit&) = delete;
    GiveBackOnEveryExit& operator=(const GiveBackOnEveryExit&) = delete;

private:
    SignalHandlers handlers_;
};

// Termination signals interrupt a wait's system calls (no SA_RESTART), so the
// wait gives way to them at once.
class TerminalSignals {
public:
    TerminalSignals() {
        signalState::terminationSignal = 0;
        signalState::resizePending = 0;
        signalState::continuedPending = 0;
        signalState::inWait = 0;
        for (int signal : TerminationSignals) handlers_.install(signal, onTerminationSignal, 0);
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) handlers_.install(signal, onTerminationSignal, 0);
        // A file grown past the file-size limit is then the write failure that the
        // file code reports, not an end in the middle of a record.
        handlers_.install(SIGXFSZ, SIG_IGN, 0);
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

    // Writes what the terminal takes now, without waiting; the rest stays in the backlog.
    void flushOutput() {
        while (!backlog.empty()) {
            const std::string_view bytes = backlog.pending();
            const ssize_t count = ::write(output.fd(), bytes.data(), bytes.size());
            if (count > 0) {
                backlog.written(static_cast<std::size_t>(count));
            } else if (count < 0 && errno == EINTR) {
                WaitSpan::throwIfTerminationRequested();
            } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;  // its output is stopped or slow: the wait goes on watching for room
            } else {
                throw TerminationRequested(SIGHUP);  // the terminal has gone away
            }
        }
    }

    bool outputHasRoom() const {
        pollfd out{output.fd(), POLLOUT, 0};
        return ::poll(&out, 1, 0) == 1 && (out.revents & POLLOUT) != 0;
    }

    // The bytes that leave the terminal as the program found it, with whatever still
    // waits before them; the way out waits a moment for a terminal that is slow to take them.
    void giveBack() {
        if (backlog.dropped()) backlog.redrawStarts();  // the give-back clears whatever is shown
        backlog.add(giveBackBytes(caps));
        const auto end = steady_clock::now() + std::chrono::milliseconds(GiveBackWaitMs);
        for (;;) {
            try {
                flushOutput();
            } catch (const TerminationRequested&) {
                return;  // the way out is taken already
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - steady_clock::now());
            if (backlog.empty() || left.count() <= 0) return;
            pollfd out{output.fd(), POLLOUT, 0};
            ::poll(&out, 1, static_cast<int>(left.count()));
        }
    }

    void takeResize() {
        signalState::resizePending = 0;
        const auto size = windowSize();
        const bool fitted = fits;
        fits = !size || (size->ws_row >= ScreenRows && size->ws_col >= ScreenColumns);
        windowColumns = size ? size->ws_col : ScreenColumns;
        windowRows = size ? size->ws_row : ScreenRows;
        shown.cellsKnown = false;
        noticeShown = false;
        // Keys typed while the notice showed were typed at no screen: they are dropped.
        if (fits && !fitted) dropTypedKeys();
    }

    void dropTypedKeys() {
        ::tcflush(STDIN_FILENO, TCIFLUSH);
        decoder.clear();
    }

    // After a stop the terminal may be in any state: the modes and the
    // screen are set up again and drawn whole.
    void takeContinue() {
        signalState::continuedPending = 0;
        modes.apply();
        backlog.add(takeOverBytes(caps));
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

    // Bytes left waiting go out as the terminal takes them; after a drop the
    // screen is drawn again in full as soon as it takes bytes again.
    void keepOutputGoing(const ScreenCells& cells, CursorState cursor) {
        if (backlog.dropped()) {
            show(cells, cursor);
        } else if (!backlog.empty()) {
            flushOutput();
        }
    }

    bool outputWaits() const { return !backlog.empty() || backlog.dropped(); }

    // A bell asked for since the last frame, then the frame, written as far as the
    // terminal takes them now.
    void show(const ScreenCells& cells, CursorState cursor) {
        if (backlog.dropped()) {
            if (!outputHasRoom()) return;
            backlog.redrawStarts();
            backlog.add(takeOverBytes(caps));
            shown = ShownTerminal{};
            noticeShown = false;
        }
        if (!fits) {
            if (!noticeShown) {
                const Frame notice = renderNotice(caps, TooSmallNotice, windowColumns, windowRows);
                backlog.add(notice.bytes);
                shown = notice.shown;
                noticeShown = true;
            }
        } else {
            Frame frame = renderFrame(caps, shown, cells, cursor);
            backlog.add(frame.bytes);
            shown = std::move(frame.shown);
        }
        flushOutput();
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
    // until the timeout (none: no limit) passes; and while output waits, until
    // the terminal has room for it. With input, also until the descriptor
    // `alsoWakeOn` (unless -1) is readable: then true.
    enum class Wake { OnInput, OnNothingElse };
    bool sleep(Wake wake, std::optional<std::chrono::nanoseconds> timeout, int alsoWakeOn = -1) {
        const bool withInput = wake != Wake::OnNothingElse;
        std::array<pollfd, 4> fds{};
        nfds_t count = 0;
        fds[count++] = pollfd{wakePipe.readEnd(), POLLIN, 0};
        const nfds_t input = withInput ? count++ : fds.size();
        if (withInput) fds[input] = pollfd{STDIN_FILENO, POLLIN, 0};
        const nfds_t out = outputWaits() ? count++ : fds.size();
        if (out < fds.size()) fds[out] = pollfd{output.fd(), POLLOUT, 0};
        const nfds_t extra = withInput && alsoWakeOn >= 0 ? count++ : fds.size();
        if (extra < fds.size()) fds[extra] = pollfd{alsoWakeOn, POLLIN, 0};
        const timespec limit = timespecOf(timeout.value_or(std::chrono::nanoseconds(0)));
        const int ready = ::ppoll(fds.data(), count, timeout ? &limit : nullptr, nullptr);
        if (ready < 0) {
            if (errno == EINTR) return false;
            throw std::system_error(errno, std::generic_category(), "cannot wait for the terminal");
        }
        if (fds[0].revents != 0) wakePipe.drain();
        if (!withInput) return false;
        // A terminal that went away would make every poll return at once.
        if ((fds[input].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) throw TerminationRequested(SIGHUP);
        if ((fds[input].revents & POLLIN) != 0) readInput();
        return extra < fds.size() && fds[extra].revents != 0;
    }

    // Members in the order they must start: the character set, the modes and
    // capabilities before anything can put the terminal back, the handlers
    // before the modes change, the screen taken over last.
    const bool utf8 = characterSetIsUtf8();
    const termios shellModes = currentModes();
    const TerminalCapabilities caps = capabilitiesOfThisTerminal(utf8);
    TerminalOutput output;
    WakePipe wakePipe;
    GiveBackOnEveryExit giveBackGuard{shellModes, giveBackBytes(caps)};
    TerminalSignals terminalSignals;
    ProgramModes modes{shellModes, programModesFrom(shellModes)};
    const bool onVirtualConsole = isVirtualConsole(STDOUT_FILENO);

    KeyDecoder decoder = keyDecoderFor(utf8);
    steady_clock::time_point lastInputAt{};
    WallClockTime lastKeyReadEnd{};  // when readKey last returned, on the wall clock
    ShownTerminal shown;
    OutputBacklog backlog = [this] {
        OutputBacklog bytes;
        bytes.add(takeOverBytes(caps));
        return bytes;
    }();
    bool fits = true;
    int windowColumns = ScreenColumns;
    int windowRows = ScreenRows;
    bool noticeShown = false;
};

bool TerminfoTerminal::streamsAreTerminals() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

TerminfoTerminal::TerminfoTerminal() : impl_(std::make_unique<Impl>()) {}

// The bytes that give the terminal back; the modes follow as the members go.
TerminfoTerminal::~TerminfoTerminal() { impl_->giveBack(); }

Key TerminfoTerminal::readKey(const ScreenCells& cells, CursorState cursor, KeyWait wait, int alsoWakeOn) {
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
        terminal.keepOutputGoing(cells, cursor);
        if (auto key = terminal.decoder.next()) {
            if (terminal.fits) return done(*key);
            continue;  // typed while the window is too small, at no screen: dropped
        }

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
        // Keys that came with the wake stay in the decoder for the next read.
        if (terminal.sleep(Impl::Wake::OnInput, timeout, alsoWakeOn)) return done({});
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
        terminal.keepOutputGoing(cells, cursor);
        const auto left = end - steady_clock::now();
        if (left <= std::chrono::nanoseconds(0)) break;
        terminal.sleep(Impl::Wake::OnNothingElse, left);  // keys stay queued for the next read
    }
    span.leave();
}

void TerminfoTerminal::discardPendingKeys() { impl_->dropTypedKeys(); }

// The bell goes out with the next frame, which follows at once: every beep
// comes just before the program waits.
void TerminfoTerminal::beep() {
    impl_->backlog.add(impl_->caps.ringBell.empty() ? std::string("\a") : impl_->caps.ringBell);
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
