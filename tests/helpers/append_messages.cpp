// Appends messages to MESSAGE.TXT in the current folder with the desk's own
// append, one after another, for tests that race other programs against the
// desk:
//   append_messages FIRST COUNT [PAUSE_MS]
// with a pause of PAUSE_MS milliseconds after each (none by default).
// Message k has the sender "Visitor k" (padded to 16, as the entry form pads
// it) and "message k" as its first line.
#include <chrono>
#include <exception>
#include <iostream>
#include <string>
#include <thread>

#include "files/MessageFile.h"
#include "support/RecordBytes.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: append_messages FIRST COUNT [PAUSE_MS]\n";
        return 2;
    }
    try {
        const long first = std::stol(argv[1]);
        const long count = std::stol(argv[2]);
        const std::chrono::milliseconds pause(argc == 4 ? std::stol(argv[3]) : 0);
        for (long number = first; number < first + count; ++number) {
            leavemsg::MessageFile::appendRecord(leavemsg::testing::deskRecord(
                "Visitor " + std::to_string(number), "04/12/93", "0915", {"message " + std::to_string(number)}));
            std::this_thread::sleep_for(pause);
        }
    } catch (const std::exception& error) {
        std::cerr << "append_messages: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
