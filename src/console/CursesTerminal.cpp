#include "console/CursesTerminal.h"

#include <curses.h>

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
#include <cstring>
#include <exception>
#include <optional>
#include <system_error>
#include <vector>

#include "console/GlyphTable.h"
#include "console/KeyTable.h"

namespace leavemsg {

namespace {

constexpr const char* TooSmallNotice = "Please make this window at least 80 columns by 25 rows";

constexpr int EscapeDelayMs = 25;

// Sequences that terminals commonly send for these keys, known to curses as
// well as the ones terminfo names, for terminals (tmux, screen, rxvt) that
// send another form than their TERM entry says.
struct KeySequence {
    const char* sequence;
    int cursesKey;
};
constexpr std::array<KeySequence, 18> AlternativeKeySequences = {{
    {"\x1b[1~", KEY_HOME}, {"\x1b[7~", KEY_HOME}, {"\x1b[H", KEY_HOME}, {"\x1bOH", KEY_HOME},
    {"\x1b[4~", KEY_END},  {"\x1b[8~", KEY_END},  {"\x1b[F", KEY_END},  {"\x1bOF", KEY_END},
    {"\x1b[A", KEY_UP},    {"\x1b[B", KEY_DOWN},  {"\x1b[C", KEY_RIGHT}, {"\x1b[D", KEY_LEFT},
    {"\x1bOA", KEY_UP},    {"\x1bOB", KEY_DOWN},  {"\x1bOC", KEY_RIGHT}, {"\x1bOD", KEY_LEFT},
    {"\x1b[2~", KEY_IC},   {"\x1b[3~", KEY_DC},
}};
constexpr double ClockTicksPerSecond = 18.2;
constexpr long ToneClockHz = 1193180;  // the PC timer that the console's tone divides

// Signal plumbing. A handler may only set flags and write to a pipe, so these
// few values live at file scope where the handlers reach them. Only one
// CursesTerminal exists at a time, and it owns them while it lives.
namespace signalState {
volatile std::sig_atomic_t terminationSignal = 0;
volatile std::sig_atomic_t resizePending = 0;
int wakeFd = -1;  // write end of the pipe that wakes a wait
// What the fatal-signal handler puts back: the terminal modes from before
// curses, and the terminfo strings that leave curses' screen mode.
termios shellModes{};
std::array<char, 256> resetBytes{};
std::size_t resetLength = 0;
std::terminate_handler previousTerminate = nullptr;
}  // namespace signalState

void wakeWaits() {
    const int savedErrno = errno;
    const char byte = 0;
    if (::write(signalState::wakeFd, &byte, 1) < 0) {
        // A full pipe already holds a wake-up.
    }
    errno = savedErrno;
}

void onTerminationSignal(int signal) {
    signalState::terminationSignal = signal;
    wakeWaits();
}

void onResizeSignal(int) {
    signalState::resizePending = 1;
    wakeWaits();
}

// Only async-signal-safe calls: write the reset strings, restore the modes,
// then let the signal take its default course (the handler is reset on entry).
void onFatalSignal(int signal) {
    if (::write(STDOUT_FILENO, signalState::resetBytes.data(), signalState::resetLength) < 0) {
        // Nothing more can be done on the way down.
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &signalState::shellModes);
    ::raise(signal);
}

void onTerminate() {
    if (!isendwin()) endwin();
    if (signalState::previousTerminate != nullptr) signalState::previousTerminate();
    std::abort();
}

// curses needs a UTF-8 character type to show the code page's glyphs. Only the
// character type is taken from the environment, so numbers keep the C form.
void chooseUtf8CharacterType() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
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

// Termination and resize are caught before curses starts, so curses keeps its
// hands off them; curses still handles the suspend key itself.
class WaitSignals {
public:
    WaitSignals() {
        signalState::terminationSignal = 0;
        signalState::resizePending = 0;
        for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) handlers_.install(signal, onTerminationSignal, SA_RESTART);
        handlers_.install(SIGWINCH, onResizeSignal, SA_RESTART);
    }

private:
    SignalHandlers handlers_;
};

class CursesScreen {
public:
    CursesScreen() {
        screen_ = newterm(nullptr, stdout, stdin);
        if (screen_ == nullptr) throw std::runtime_error("cannot use this terminal (check TERM)");
    }
    ~CursesScreen() {
        endwin();
        delscreen(screen_);
    }
    CursesScreen(const CursesScreen&) = delete;
    CursesScreen& operator=(const CursesScreen&) = delete;

private:
    SCREEN* screen_ = nullptr;
};

// Restores the terminal when the program dies by a fault or std::terminate.
class FatalExitGuard {
public:
    explicit FatalExitGuard(const termios& shellModes) {
        signalState::shellModes = shellModes;
        signalState::resetLength = 0;
        for (const char* capability : {"rmcup", "rmkx", "sgr0", "cnorm"}) {
            const char* text = tigetstr(capability);
            if (text == nullptr || text == reinterpret_cast<char*>(-1)) continue;
            const std::size_t length = std::strlen(text);
            if (signalState::resetLength + length > signalState::resetBytes.size()) continue;
            std::memcpy(signalState::resetBytes.data() + signalState::resetLength, text, length);
            signalState::resetLength += length;
        }
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT}) handlers_.install(signal, onFatalSignal, SA_RESETHAND);
        signalState::previousTerminate = std::set_terminate(onTerminate);
    }
    ~FatalExitGuard() { std::set_terminate(signalState::previousTerminate); }
    FatalExitGuard(const FatalExitGuard&) = delete;
    FatalExitGuard& operator=(const FatalExitGuard&) = delete;

private:
    SignalHandlers handlers_;
};

termios currentModes() {
    termios modes{};
    ::tcgetattr(STDIN_FILENO, &modes);
    return modes;
}

// The PC's colour order (1 blue, 4 red, 6 brown ...) in curses' numbering.
constexpr std::array<short, 8> CursesColourOf = {
    COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN, COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE,
};

// How cell attributes become curses colour pairs and attributes. Bright
// foregrounds are colours 8-15 where the terminal has 16 colours, else bold.
class Palette {
public:
    void start() {
        if (!has_colors() || start_color() == ERR) return;
        // Between updates curses returns the terminal to its own colours; with
        // these as pair 0 that costs one short reset instead of two colour settings.
        use_default_colors();
        brightAsColours_ = COLORS >= 16 && COLOR_PAIRS > 16 * 8;
        const int foregrounds = brightAsColours_ ? 16 : 8;
        const int combinations = foregrounds * 8;
        if (COLOR_PAIRS > combinations) {
            firstPair_ = 1;
        } else if (COLOR_PAIRS >= combinations) {
            // Too few pairs to leave pair 0 out (the Linux console has 64):
            // pair 0, the terminal's own colours (white on black there), stands for 7 on 0.
            pairZeroIsWhiteOnBlack_ = true;
        } else {
            return;
        }
        colour_ = true;
        for (int foreground = 0; foreground < foregrounds; ++foreground) {
            for (int background = 0; background < 8; ++background) {
                const short pair = pairOf(foreground, background);
                if (pair == 0) continue;
                const int cursesForeground = CursesColourOf[foreground & 7] + (foreground >= 8 ? 8 : 0);
                init_pair(pair, static_cast<short>(cursesForeground), CursesColourOf[background]);
            }
        }
    }

    cchar_t cellOf(const Cell& cell) const {
        const std::array<wchar_t, 2> text = {static_cast<wchar_t>(glyphOf(cell.character)), L'\0'};
        attr_t attributes = A_NORMAL;
        if (cell.blinking()) attributes |= A_BLINK;
        if (cell.foreground() >= 8 && !brightAsColours_) attributes |= A_BOLD;
        const short pair = colour_ ? pairOf(cell.foreground(), cell.background()) : 0;
        cchar_t out{};
        setcchar(&out, text.data(), attributes, pair, nullptr);
        return out;
    }

private:
    short pairOf(int foreground, int background) const {
        const int shownForeground = brightAsColours_ ? foreground : foreground & 7;
        const int combination = shownForeground * 8 + background;
        if (pairZeroIsWhiteOnBlack_) return static_cast<short>(combination ^ (7 * 8));
        return static_cast<short>(combination + firstPair_);
    }

    bool colour_ = false;
    bool brightAsColours_ = false;
    bool pairZeroIsWhiteOnBlack_ = false;
    int firstPair_ = 0;
};

bool isVirtualConsole(int fd) {
    int mode = 0;
    return ::ioctl(fd, KDGETMODE, &mode) == 0;
}

long long realtimeNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

long long steadyNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// Milliseconds from now to a deadline, rounded up so a wait never ends early.
int millisecondsUntil(long long deadline, long long now) {
    const long long left = deadline - now;
    if (left <= 0) return 0;
    return static_cast<int>((left + 999'999) / 1'000'000);
}

}  // namespace

struct CursesTerminal::Impl {
    Impl() {
        cbreak();
        noecho();
        nonl();  // CR arrives as 13, so Enter is told apart from Ctrl+J only by the table
        intrflush(stdscr, FALSE);
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);  // waits happen in poll(), wget_wch only collects
        set_escdelay(EscapeDelayMs);
        for (const auto& [sequence, cursesKey] : AlternativeKeySequences) {
            if (key_defined(sequence) == 0) define_key(sequence, cursesKey);
        }
        palette.start();
    }

    void throwIfTerminationRequested() const {
        const int signal = signalState::terminationSignal;
        if (signal != 0) throw TerminationRequested(signal);
    }

    // Takes the terminal's new size; the next show draws everything.
    void takeResize() {
        signalState::resizePending = 0;
        winsize size{};
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            resizeterm(size.ws_row, size.ws_col);
        }
        erase();
        clearok(curscr, TRUE);
        shownValid = false;
        noticeShown = false;
    }

    void show(const ScreenCells& cells, CursorState cursor) {
        if (LINES < ScreenRows || COLS < ScreenColumns) {
            showTooSmallNotice();
            return;
        }
        if (noticeShown) {
            erase();
            noticeShown = false;
            shownValid = false;
        }
        bool changed = drawChangedCells(cells);
        if (!shownCursor || cursor.visible != shownCursor->visible) {
            curs_set(cursor.visible ? 1 : 0);
            // An invisible cursor need not be put back after each update.
            leaveok(stdscr, cursor.visible ? FALSE : TRUE);
            changed = true;
        }
        if (!shownCursor || cursor != *shownCursor) {
            move(cursor.row - 1, cursor.column - 1);
            changed = true;
        }
        shownCursor = cursor;
        if (changed) refresh();
    }

    bool drawChangedCells(const ScreenCells& cells) {
        bool drew = false;
        std::array<cchar_t, ScreenColumns + 1> run{};
        for (int row = 0; row < ScreenRows; ++row) {
            int column = 0;
            while (column < ScreenColumns) {
                const int index = row * ScreenColumns + column;
                if (shownValid && cells[index] == shown[index]) {
                    ++column;
                    continue;
                }
                // A run of changed cells goes to curses in one call.
                const int start = column;
                int length = 0;
                while (column < ScreenColumns &&
                       (!shownValid || cells[row * ScreenColumns + column] != shown[row * ScreenColumns + column])) {
                    run[length++] = palette.cellOf(cells[row * ScreenColumns + column]);
                    ++column;
                }
                mvadd_wchnstr(row, start, run.data(), length);
                drew = true;
            }
        }
        shown = cells;
        shownValid = true;
        return drew;
    }

    void showTooSmallNotice() {
        if (noticeShown) return;
        erase();
        attrset(A_NORMAL);
        mvaddnstr(0, 0, TooSmallNotice, COLS);
        curs_set(0);
        leaveok(stdscr, TRUE);
        shownCursor.reset();
        shownValid = false;
        noticeShown = true;
        refresh();
    }

    // Sleeps until input or a signal comes, or the timeout (-1: none) passes.
    void sleep(bool withInput, int timeoutMs) {
        std::array<pollfd, 2> fds = {pollfd{wakePipe.readEnd(), POLLIN, 0}, pollfd{STDIN_FILENO, POLLIN, 0}};
        const int ready = ::poll(fds.data(), withInput ? 2 : 1, timeoutMs);
        if (ready <= 0) return;
        if (fds[0].revents != 0) wakePipe.drain();
        // A terminal that went away would make every poll return at once.
        if (withInput && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            throw TerminationRequested(SIGHUP);
        }
    }

    // Members in the order they must start: the locale and signal handlers
    // before curses, the fatal-exit guard once terminfo is loaded.
    struct Utf8CharacterType {
        Utf8CharacterType() { chooseUtf8CharacterType(); }
    } characterType;
    termios shellModes = currentModes();
    WakePipe wakePipe;
    WaitSignals waitSignals;
    CursesScreen screen;
    FatalExitGuard fatalExitGuard{shellModes};
    Palette palette;
    const bool onVirtualConsole = isVirtualConsole(STDOUT_FILENO);

    ScreenCells shown{};
    bool shownValid = false;  // false: the next show draws every cell
    std::optional<CursorState> shownCursor;
    bool noticeShown = false;
};

bool CursesTerminal::streamsAreTerminals() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

CursesTerminal::CursesTerminal() : impl_(std::make_unique<Impl>()) {}

CursesTerminal::~CursesTerminal() = default;

Key CursesTerminal::readKey(const ScreenCells& cells, CursorState cursor, KeyWait wait) {
    Impl& terminal = *impl_;
    terminal.show(cells, cursor);
    // A poll ends by the start of the next second, so a clock shows every second.
    const long long now = realtimeNanoseconds();
    const long long nextSecond = (now / 1'000'000'000LL + 1) * 1'000'000'000LL;
    for (;;) {
        terminal.throwIfTerminationRequested();
        if (signalState::resizePending != 0) {
            terminal.takeResize();
            terminal.show(cells, cursor);
        }
        wint_t code = 0;
        const int got = wget_wch(stdscr, &code);
        if (got != ERR) {
            if (got == KEY_CODE_YES && code == KEY_RESIZE) continue;  // taken from the signal already
            if (auto key = keyFromCurses(got, code)) return *key;
            continue;
        }
        int timeoutMs = -1;
        if (wait == KeyWait::UntilNextSecond) {
            timeoutMs = millisecondsUntil(nextSecond, realtimeNanoseconds());
            if (timeoutMs == 0) return {};
        }
        terminal.sleep(true, timeoutMs);
    }
}

void CursesTerminal::pause(const ScreenCells& cells, CursorState cursor, std::chrono::milliseconds length) {
    Impl& terminal = *impl_;
    terminal.show(cells, cursor);
    const long long end = steadyNanoseconds() + std::chrono::nanoseconds(length).count();
    for (;;) {
        terminal.throwIfTerminationRequested();
        if (signalState::resizePending != 0) {
            terminal.takeResize();
            terminal.show(cells, cursor);
        }
        const int timeoutMs = millisecondsUntil(end, steadyNanoseconds());
        if (timeoutMs == 0) return;
        terminal.sleep(false, timeoutMs);  // keys stay queued for the next read
    }
}

void CursesTerminal::discardPendingKeys() { flushinp(); }

void CursesTerminal::beep() { ::beep(); }

void CursesTerminal::playTone(int frequencyHz, int clockTicks) {
    if (impl_->onVirtualConsole && frequencyHz > 0) {
        const long durationMs = static_cast<long>(clockTicks * 1000 / ClockTicksPerSecond);
        const long divisor = std::min(ToneClockHz / frequencyHz, 0xFFFFL);
        const unsigned long argument = static_cast<unsigned long>((durationMs << 16) | divisor);
        if (::ioctl(STDOUT_FILENO, KDMKTONE, argument) == 0) return;
    }
    ::beep();
}

void CursesTerminal::disableBreakKey() {
    // raw() turns off the signals of Ctrl+C, Ctrl+\ and Ctrl+Z and also XON/XOFF
    // flow control, so Ctrl+S and Ctrl+Q arrive as keys too.
    raw();
}

}  // namespace leavemsg
