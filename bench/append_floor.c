/* The least an append of a message can cost: open(O_APPEND), one write of the
 * record, fsync, close.   append_floor PATH COUNT
 * Prints the median time of an append in milliseconds. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int compare(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fputs("usage: append_floor PATH COUNT\n", stderr);
        return 2;
    }
    const int count = atoi(argv[2]);
    double* times = calloc((size_t)count, sizeof *times);
    char record[1024];
    for (int number = 1; number <= count; ++number) {
        int length = snprintf(record, sizeof record, "\"Visitor %-8d\",\"12/24/26\",\"2200\"\r\n\"message %-59d\"\r\n",
                              number, number);
        for (int line = 0; line < 6; ++line) length += snprintf(record + length, sizeof record - (size_t)length, "\"\"\r\n");
        struct timespec start, end;
        clock_gettime(CLOCK_MONOTONIC, &start);
        const int file = open(argv[1], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (file < 0 || write(file, record, (size_t)length) != length || fsync(file) != 0 || close(file) != 0) {
            perror(argv[1]);
            return 1;
        }
        clock_gettime(CLOCK_MONOTONIC, &end);
        times[number - 1] = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
    }
    qsort(times, (size_t)count, sizeof *times, compare);
    printf("%.4f\n", times[count / 2]);
    free(times);
    return 0;
}
