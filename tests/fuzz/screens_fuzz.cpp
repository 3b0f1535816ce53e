// Arbitrary key scripts through every screen: the whole program from its
// start-up screen on the scripted terminal, with a fixed clock, in a scratch
// folder holding a splash image and a plain-text password ("secret"; a hashed
// one would make every check slow). The program must never crash, never hand
// on to a state its row of the state table does not list (a logic_error), and
// MESSAGE.TXT must hold whole records only, byte for byte as they are written.
//
// Input: byte 0 picks the folder (bit 0: MESSAGE.TXT starts with two
// messages, bit 1: no USR.SCR, bit 2: no PW.TXT, bit 3: a STATUS.TXT set with
// the owner's tool, so the panel is not asked for); the rest are keys (see
// FuzzInput.h). The run ends where the program ends or the keys run out.

#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "FuzzFolder.h"
#include "FuzzInput.h"
#include "console/Clock.h"
#include "support/FixedClock.h"
#include "console/Console.h"
#include "files/FileNames.h"
#include "files/InputFile.h"
#include "files/FileChangeWatch.h"
#include "files/MessageFile.h"
#include "screens/FailureLog.h"
#include "screens/RunState.h"
#include "shell/Program.h"
#include "support/ImageBytes.h"
#include "support/RecordBytes.h"
#include "support/ScriptedTerminal.h"

using namespace leavemsg;

namespace {

constexpr std::uint8_t WithMessages = 0x01, WithoutSplash = 0x02, WithoutPassword = 0x04, WithStatus = 0x08;
constexpr LocalDateTime Morning{2001, 3, 5, 9, 7, 5};

class NoFailureLog final : public FailureLog {
public:
    void wrongPassword(int) override {}
};

// The folder the program runs in for the whole fuzzing process; it is made
// once (in memory, as the desk flushes every file it writes) and emptied
// before every input.
class FuzzFolder {
public:
    FuzzFolder() {
        std::string pattern = (fuzzing::scratchBase() / "leavemsg-screens-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    void empty() const {
        for (const auto& entry : std::filesystem::directory_iterator(path_)) std::filesystem::remove_all(entry.path());
    }
    void write(const char* name, const std::string& bytes) const {
        std::ofstream file(path_ / name, std::ios::binary);
        file << bytes;
    }
    std::optional<std::string> read(const char* name) const {
        std::ifstream file(path_ / name, std::ios::binary);
        if (!file) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

private:
    std::filesystem::path path_;
};

MessageRecord messageOf(const std::string& sender, const std::string& line) {
    return leavemsg::testing::deskRecord(sender, "03/05/01", "0907", {line});
}

// MESSAGE.TXT, when there is one, reads as whole records that make up the file exactly.
void requireWholeRecords(const FuzzFolder& folder) {
    const std::optional<std::string> bytes = folder.read(MessageFileName);
    if (!bytes) return;
    InputFile file(MessageFileName);
    std::string recordsRead;
    while (const std::optional<MessageRecord> record = MessageFile::readRecord(file)) {
        recordsRead += MessageFile::recordBytes(*record);
    }
    if (recordsRead != *bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FuzzFolder folder;
    static const std::string splash = testing::wholeScreenImage();
    if (size < 1) return 0;
    folder.empty();
    if ((data[0] & WithoutSplash) == 0) folder.write(SplashImageFileName, splash);
    if ((data[0] & WithoutPassword) == 0) folder.write(PasswordFileName, "\"secret\"\r\n");
    if ((data[0] & WithStatus) != 0) {
        // As the tool writes it, without its flushes, which would slow every run.
        folder.write(StatusFileName, "\"Ann Smith\",\"Room 4\",\"3pm\",\"ext 7\",\"2001-03-05 08:30:00\"\r\n");
        if (::chmod(StatusFileName, 0600) != 0) std::abort();
    }
    if ((data[0] & WithMessages) != 0) {
        folder.write(MessageFileName, MessageFile::recordBytes(messageOf("Front desk", "Parcel arrived")) +
                                          MessageFile::recordBytes(messageOf("Bob", "Call me back")));
    }

    ScriptedTerminal terminal;
    fuzzing::pushKeysOf(terminal, std::span(data + 1, size - 1));
    Console console(terminal);
    testing::FixedClock clock(Morning);
    RunState run;
    NoFailureLog failureLog;
    // The watch the program keeps on its folder; the files written above are
    // changes it takes at the start, as the desk does.
    static FileChangeWatch statusWatch(".", StatusFileName);
    Session session{console, clock, run, failureLog, &statusWatch};
    try {
        runProgram(session, State::StartupScreen);
    } catch (const ScriptExhausted&) {
        // The program was still waiting for a key: where a run of the fuzzer ends.
    } catch (const std::logic_error&) {
        std::abort();  // a screen left the state table
    }
    requireWholeRecords(folder);
    return 0;
}
