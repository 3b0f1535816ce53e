/* The least a delete of the first message can cost on a file of whole desk
 * records: stream the file through a fixed buffer into a new file beside it,
 * leaving out the first record (its eight lines), fsync, rename over the old,
 * fsync the folder (so that the rename lasts, as the tool's does).
 *   delete_floor PATH   (PATH in the current folder) */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { BufferSize = 256 * 1024, LinesPerRecord = 8 };

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: delete_floor PATH\n", stderr);
        return 2;
    }
    static char buffer[BufferSize];
    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.floor", argv[1]);
    const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
    const int out = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || out < 0) {
        perror(argv[1]);
        return 1;
    }
    int lineEnds = 0;
    ssize_t got;
    while ((got = read(in, buffer, sizeof buffer)) > 0) {
        ssize_t from = 0;
        while (lineEnds < LinesPerRecord && from < got) {
            if (buffer[from++] == '\n') ++lineEnds;
        }
        if (write(out, buffer + from, (size_t)(got - from)) != got - from) {
            perror(temporary);
            return 1;
        }
    }
    if (got < 0 || fsync(out) != 0 || close(out) != 0 || rename(temporary, argv[1]) != 0) {
        perror(argv[1]);
        return 1;
    }
    const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || fsync(folder) != 0) {
        perror(".");
        return 1;
    }
    return 0;
}
