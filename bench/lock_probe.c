/* How long a program that changes MESSAGE.TXT waits for its lock, as the
 * desk's append does (flock, exclusive): tries every millisecond and prints
 * the longest wait in microseconds and the number of tries when it gets
 * SIGTERM.
 *
 *     lock_probe FILE
 *
 * Prints "ready" once its first lock was taken. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t stop;

static void on_term(int number) {
    (void)number;
    stop = 1;
}

static long long now_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: lock_probe FILE\n", stderr);
        return 2;
    }
    struct sigaction action = {0};
    action.sa_handler = on_term;
    sigaction(SIGTERM, &action, NULL);
    int file = open(argv[1], O_RDWR | O_CLOEXEC);
    if (file < 0) return 1;
    long long longest = 0, tries = 0;
    while (!stop) {
        const long long before = now_us();
        if (flock(file, LOCK_EX) != 0) continue; /* EINTR: the signal */
        const long long waited = now_us() - before;
        flock(file, LOCK_UN);
        if (tries++ == 0) {
            puts("ready");
            fflush(stdout);
        } else if (waited > longest) {
            longest = waited;
        }
        usleep(1000);
    }
    printf("%lld %lld\n", longest, tries);
    return 0;
}
