#pragma once
// A folder of the fuzz target's own for the files it writes (the message and
// password files are opened by name, as the desk opens them), made once and
// removed at exit. It lies in /dev/shm when there is one, where a flush to
// the disk costs nothing.

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace leavemsg::fuzzing {

// Where the targets make their folders: /dev/shm when there is one.
inline std::filesystem::path scratchBase() {
    return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
}

class FuzzFolder {
public:
    FuzzFolder() {
        std::string pattern = (scratchBase() / "leavemsg-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    // The path of a file in the folder.
    std::string file(std::string_view name) const { return (path_ / name).string(); }

    void write(std::string_view name, std::string_view bytes) const {
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) std::abort();
    }
    // The file's bytes; empty when there is no such file.
    std::string read(std::string_view name) const {
        std::ifstream in(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void remove(std::string_view name) const {
        std::error_code ignored;
        std::filesystem::remove(file(name), ignored);
    }

private:
    std::filesystem::path path_;
};

// The folder of this process, made at the first call.
inline const FuzzFolder& fuzzFolder() {
    static const FuzzFolder folder;
    return folder;
}

}  // namespace leavemsg::fuzzing
