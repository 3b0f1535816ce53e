// The program that bench/append_kill_loop.py kills with SIGKILL at random
// moments, and the check it runs after every round.
//
//   append_kill_driver append FOLDER ROUND WRITER [desk-only]
//       appends numbered records to FOLDER/MESSAGE.TXT until it is killed:
//       every other record as the desk does it (MessageFile::appendRecord),
//       the others in small pieces under the lock, as a writer without the
//       one-write append would, so that a kill can tear one; with desk-only,
//       every record as the desk does it.
//   append_kill_driver check FOLDER ROUND
//       looks at the file the killed writers left, appends one record (which
//       must repair a torn end), and checks the result: whole records only,
//       each one a record a writer made, every writer's records numbered
//       1, 2, 3, ... without a gap or a repeat, and the side file grown by
//       exactly the torn bytes. Prints one line of figures; exit status 1 on
//       any fault.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "files/FileFailure.h"
#include "files/InputFile.h"
#include "files/LockedFile.h"
#include "files/MessageFile.h"

using namespace leavemsg;

namespace {

constexpr std::size_t PieceSize = 16;
constexpr auto PiecePause = std::chrono::microseconds(200);

// "R<round> W<writer> N<number>" as the sender, and every line made from it,
// so that a record can be told whole and rebuilt from its sender alone.
MessageRecord recordOf(long round, long writer, long number) {
    MessageRecord record;
    record.sender = "R" + std::to_string(round) + " W" + std::to_string(writer) + " N" + std::to_string(number);
    record.sender.resize(16, ' ');
    record.dateText = "12/31/99";
    record.timeText = "2359";
    for (int line = 0; line < MessageLineCount; ++line) {
        record.lines[line] = record.sender + "line " + std::to_string(line + 1);
        record.lines[line].resize(67, '-');
    }
    return record;
}

struct Sender {
    long round = 0;
    long writer = 0;
    long number = 0;
};

std::optional<Sender> senderOf(const std::string& text) {
    Sender sender;
    if (std::sscanf(text.c_str(), "R%ld W%ld N%ld", &sender.round, &sender.writer, &sender.number) != 3) {
        return std::nullopt;
    }
    return sender;
}

std::string bytesOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes the record at the end in small pieces, under the lock. False, with
// nothing written, when the file ends torn (a piece-writer killed before):
// only the desk's append, which repairs it, may go on from there.
bool appendInPieces(const std::string& path, const MessageRecord& record) {
    const LockedFile file(path, LockedFile::Purpose::Append);
    InputFile reader(::fcntl(file.descriptor(), F_DUPFD_CLOEXEC, 0), path);
    const MessageFile::RecordScan scan = MessageFile::scanRecords(reader);
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0) std::exit(1);
    if (scan.torn() || static_cast<std::uint64_t>(status.st_size) != scan.dataEnd) return false;
    const std::string bytes = MessageFile::recordBytes(record);
    for (std::size_t at = 0; at < bytes.size(); at += PieceSize) {
        const std::size_t length = std::min(PieceSize, bytes.size() - at);
        if (::pwrite(file.descriptor(), bytes.data() + at, length, status.st_size + static_cast<off_t>(at)) !=
            static_cast<ssize_t>(length)) {
            std::exit(1);
        }
        std::this_thread::sleep_for(PiecePause);
    }
    return true;
}

int appendForever(const std::string& folder, long round, long writer, bool deskOnly) {
    const std::string path = folder + "/MESSAGE.TXT";
    for (long number = 1;; ++number) {
        const MessageRecord record = recordOf(round, writer, number);
        if (!deskOnly && number % 2 == 0 && appendInPieces(path, record)) continue;
        MessageFile::appendRecord(record, path);
    }
}

int checkRound(const std::string& folder, long round) {
    const std::string path = folder + "/MESSAGE.TXT";
    const std::string sidePath = MessageFile::tornTailPath(path);
    const std::string before = bytesOfFile(path);
    const std::string sideBefore = bytesOfFile(sidePath);

    MessageFile::RecordScan scan;
    if (std::filesystem::exists(path)) {
        InputFile file(path);
        scan = MessageFile::scanRecords(file);
    }
    const std::string torn = before.substr(scan.wholeEnd, scan.dataEnd - scan.wholeEnd);

    MessageFile::appendRecord(recordOf(round, 0, 1), path);  // writer 0: the check's own record

    InputFile file(path);
    const MessageFile::RecordScan after = MessageFile::scanRecords(file);
    bool ok = !after.torn() && bytesOfFile(sidePath) == sideBefore + torn;
    InputFile reader(path);
    std::map<std::pair<long, long>, long> lastNumber;
    long records = 0;
    while (const auto record = MessageFile::readRecord(reader)) {
        ++records;
        const auto sender = senderOf(record->sender);
        if (!sender || *record != recordOf(sender->round, sender->writer, sender->number)) {
            ok = false;
            continue;
        }
        long& last = lastNumber[{sender->round, sender->writer}];
        if (sender->number != last + 1) ok = false;
        last = sender->number;
    }
    std::printf("{\"round\": %ld, \"records\": %ld, \"torn\": %d, \"torn_bytes\": %zu, \"ok\": %s}\n", round, records,
                scan.torn() ? 1 : 0, torn.size(), ok ? "true" : "false");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "append" && (argc == 5 || (argc == 6 && std::string(argv[5]) == "desk-only"))) {
            return appendForever(argv[2], std::atol(argv[3]), std::atol(argv[4]), argc == 6);
        }
        if (command == "check" && argc == 4) return checkRound(argv[2], std::atol(argv[3]));
    } catch (const FileFailure& failure) {
        std::fprintf(stderr, "append_kill_driver: %s\n", failure.what());
        return 1;
    }
    std::fprintf(stderr, "usage: append_kill_driver append FOLDER ROUND WRITER [desk-only] | check FOLDER ROUND\n");
    return 2;
}
