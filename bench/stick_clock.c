/* The measuring stick of the idle benchmark: the least a terminal clock can do.
 *
 * It draws the time hh:mm:ss at row 4, column 66 in yellow on black once, then
 * sleeps until the wall clock's next second (clock_nanosleep with an absolute
 * CLOCK_REALTIME deadline, so it wakes once a second and never drifts), and
 * writes only the characters that changed, behind an absolute cursor address
 * (CUP), in one write(): whatever else wrote to the terminal meanwhile, the
 * digits land in their own cells. The colours are set once and kept.
 *
 * It ends on SIGTERM, SIGINT or SIGHUP, or on the key q. Keys arrive as SIGIO
 * (the terminal is in O_ASYNC mode), so waiting for them costs no wakeup; the
 * handlers restore the terminal and leave with _exit(), using only
 * async-signal-safe calls.
 *
 *   cc -O2 -o stick_clock bench/stick_clock.c && ./stick_clock
 */
#define _DEFAULT_SOURCE
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

enum { ClockRow = 4, ClockColumn = 66, TimeLength = 8 };

static const char StartSequence[] = "\033[?25l\033[0;93;40m\033[H\033[2J";
static const char EndSequence[] = "\033[0m\033[?25h\033[H\033[2J";

/* Written once before any handler is installed; the handlers only read it. */
static struct termios savedTerminal;
static int terminalSaved;

static void writeAll(const char *bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(STDOUT_FILENO, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += written;
        length -= (size_t)written;
    }
}

static void restoreTerminalAndExit(int status) {
    writeAll(EndSequence, sizeof EndSequence - 1);
    if (terminalSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    _exit(status);
}

static void onEndSignal(int signalNumber) {
    (void)signalNumber;
    restoreTerminalAndExit(0);
}

static void onKeysWaiting(int signalNumber) {
    (void)signalNumber;
    int savedErrno = errno;
    char keys[64];
    ssize_t count;
    while ((count = read(STDIN_FILENO, keys, sizeof keys)) > 0) {
        if (memchr(keys, 'q', (size_t)count) != NULL) restoreTerminalAndExit(0);
    }
    if (count == 0) restoreTerminalAndExit(0); /* the terminal went away */
    errno = savedErrno;
}

static void installHandler(int signalNumber, void (*handler)(int)) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, NULL);
}

/* Keys one at a time and unechoed, and a SIGIO whenever one arrives. */
static void prepareKeyboard(void) {
    if (tcgetattr(STDIN_FILENO, &savedTerminal) == 0) {
        terminalSaved = 1;
        struct termios raw = savedTerminal;
        raw.c_lflag &= (tcflag_t) ~(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    installHandler(SIGTERM, onEndSignal);
    installHandler(SIGINT, onEndSignal);
    installHandler(SIGHUP, onEndSignal);
    installHandler(SIGIO, onKeysWaiting);
    fcntl(STDIN_FILENO, F_SETOWN, getpid());
    int flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags >= 0) fcntl(STDIN_FILENO, F_SETFL, flags | O_ASYNC | O_NONBLOCK);
}

static void timeText(time_t seconds, char text[TimeLength + 1]) {
    struct tm local;
    localtime_r(&seconds, &local);
    if (strftime(text, TimeLength + 1, "%H:%M:%S", &local) != TimeLength) memset(text, '?', TimeLength);
    text[TimeLength] = '\0';
}

/* The cursor placed absolutely before the first changed character: another writer (a kernel
 * message on a console) may have moved it since the last tick. */
static int cursorPlace(int column, char *out, size_t room) {
    int length = snprintf(out, room, "\033[%d;%dH", ClockRow, column);
    return length > 0 && (size_t)length < room ? length : 0;
}

int main(void) {
    tzset();
    prepareKeyboard();

    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    char shown[TimeLength + 1];
    timeText(now.tv_sec, shown);

    char frame[64];
    int length = snprintf(frame, sizeof frame, "%s\033[%d;%dH%s", StartSequence, ClockRow,
                          ClockColumn, shown);
    writeAll(frame, (size_t)length);

    for (;;) {
        struct timespec nextSecond = {.tv_sec = now.tv_sec + 1, .tv_nsec = 0};
        while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &nextSecond, NULL) == EINTR) {
        }
        clock_gettime(CLOCK_REALTIME, &now);
        char wanted[TimeLength + 1];
        timeText(now.tv_sec, wanted);

        int first = 0;
        while (first < TimeLength && wanted[first] == shown[first]) ++first;
        if (first == TimeLength) continue; /* the clock was set back to this very second */
        int last = TimeLength - 1;
        while (wanted[last] == shown[last]) --last;

        int size = cursorPlace(ClockColumn + first, frame, sizeof frame);
        memcpy(frame + size, wanted + first, (size_t)(last - first + 1));
        size += last - first + 1;
        writeAll(frame, (size_t)size);
        memcpy(shown, wanted, sizeof shown);
    }
}
