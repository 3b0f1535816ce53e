/* The floor of the watch benchmark: the least work a follower of MESSAGE.TXT
 * does for each message, in plain C.
 *
 *     watch_floor STATE CMD
 *
 * Waits for changes in the current folder with inotify; at each, takes the
 * shared lock for a moment to read the file's length, reads what is new after
 * the last whole record (a record is eight CRLF lines here: three fields, then seven, no field syntax),
 * and for each record runs CMD with posix_spawnp (the record on its input)
 * and adds a line of 16 hexadecimal digits to STATE, flushed with fdatasync.
 * Prints "ready" once it has read what is there at the start; ends on
 * SIGTERM. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static off_t position;  /* the end of the last whole record */
static int state;
static char* command[2];

static void run_for(const char* record, size_t length) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    pid_t child;
    if (posix_spawnp(&child, command[0], &actions, NULL, command, environ) != 0) exit(1);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (write(ends[1], record, length) < 0) { /* the program's business */ }
    close(ends[1]);
    int status;
    waitpid(child, &status, 0);
    char line[18];
    unsigned long long digest = 14695981039346656037ull;
    for (size_t k = 0; k < length; ++k) digest = (digest ^ (unsigned char)record[k]) * 1099511628211ull;
    snprintf(line, sizeof line, "%016llx\n", digest);
    if (write(state, line, 17) != 17 || fdatasync(state) != 0) exit(1);
}

static void look(int tell) {
    int file = open("MESSAGE.TXT", O_RDONLY | O_CLOEXEC);
    if (file < 0) return;
    struct stat status;
    flock(file, LOCK_SH);
    fstat(file, &status);
    flock(file, LOCK_UN);
    static char* buffer;
    static size_t size;
    while (position < status.st_size) {
        size_t wanted = status.st_size - position > (1 << 18) ? (1 << 18) : (size_t)(status.st_size - position);
        if (size < wanted) buffer = realloc(buffer, size = wanted);
        ssize_t got = pread(file, buffer, wanted, position);
        if (got <= 0) break;
        size_t start = 0, lines = 0;
        for (size_t k = 0; k < (size_t)got; ++k) {
            if (buffer[k] != '\n' || ++lines < 8) continue;
            if (tell) run_for(buffer + start, k + 1 - start);
            start = k + 1;
            lines = 0;
        }
        if (start == 0) break;
        position += start;
    }
    close(file);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fputs("usage: watch_floor STATE CMD\n", stderr);
        return 2;
    }
    command[0] = argv[2];
    state = open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    int events = inotify_init1(IN_CLOEXEC);
    if (state < 0 || events < 0 || inotify_add_watch(events, ".", IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE) < 0) return 1;
    signal(SIGPIPE, SIG_IGN);
    look(0);
    puts("ready");
    fflush(stdout);
    char buffer[16 * (sizeof(struct inotify_event) + NAME_MAX + 1)];
    while (read(events, buffer, sizeof buffer) > 0) look(1);
    return 0;
}
