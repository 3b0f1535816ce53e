// Times the desk's own append (MessageFile::appendRecord) in this process:
//   append_timer PATH COUNT
// appends COUNT messages to PATH one after another and prints the time of
// the first and the median of the rest, in milliseconds: "FIRST MEDIAN".
// The first finds a file that another program wrote (it reads it all); the
// rest find the file as the append before left it, as at a desk.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "files/MessageFile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: append_timer PATH COUNT\n", stderr);
        return 2;
    }
    try {
        const std::string path = argv[1];
        const int count = std::stoi(argv[2]);
        std::vector<double> times;
        for (int number = 1; number <= count; ++number) {
            leavemsg::MessageRecord record;
            record.sender = ("Visitor " + std::to_string(number)).append(16, ' ').substr(0, 16);
            record.dateText = "12/24/26";
            record.timeText = "2200";
            record.lines[0] = ("message " + std::to_string(number)).append(67, ' ').substr(0, 67);
            const auto start = std::chrono::steady_clock::now();
            leavemsg::MessageFile::appendRecord(record, path);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            times.push_back(took.count());
        }
        std::vector<double> rest(times.begin() + 1, times.end());
        std::nth_element(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(rest.size() / 2), rest.end());
        std::printf("%.4f %.4f\n", times.front(), rest.empty() ? times.front() : rest[rest.size() / 2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "append_timer: %s\n", error.what());
        return 1;
    }
    return 0;
}
