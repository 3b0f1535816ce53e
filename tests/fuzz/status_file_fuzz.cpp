// Arbitrary bytes read as STATUS.TXT: the reader either refuses them with a
// FileFailure (ReadFailed), or gives texts the panel can show in their own
// cells and a time in the tool's form, whose stored file reads back
// unchanged. Nothing else is thrown, and nothing crashes.
//
// Input: the bytes of the file, written to the fuzz folder with mode 0600.

#include <sys/stat.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzFolder.h"
#include "files/FileFailure.h"
#include "files/StatusFile.h"

using namespace leavemsg;

namespace {

bool inTheToolsForm(const PresetStatus& status) {
    for (const StatusFile::TextField& field : StatusFile::TextFields) {
        const std::string& text = status.*field.member;
        if (text.size() > field.longest) return false;
        for (const char c : text) {
            if (c < ' ' || c > '~' || c == '"') return false;
        }
    }
    constexpr std::string_view Pattern = "9999-99-99 99:99:99";
    if (status.setAt.size() != Pattern.size()) return false;
    for (std::size_t i = 0; i < Pattern.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(status.setAt[i])) != 0;
        if (Pattern[i] == '9' ? !digit : status.setAt[i] != Pattern[i]) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzing::FuzzFolder& folder = fuzzing::fuzzFolder();
    const std::string path = folder.file("STATUS.TXT");
    folder.write("STATUS.TXT", std::string_view(reinterpret_cast<const char*>(data), size));
    if (::chmod(path.c_str(), 0600) != 0) std::abort();

    std::optional<PresetStatus> status;
    try {
        status = StatusFile::read(path);
    } catch (const FileFailure& failure) {
        if (failure.reason() != FileFailure::Reason::ReadFailed) std::abort();
        return 0;
    }
    if (!status || !inTheToolsForm(*status)) std::abort();

    StatusFile::store(path, *status);
    if (StatusFile::read(path) != status) std::abort();
    return 0;
}
