// What every fuzz target shares: a check that aborts with a message (so the
// fuzzer keeps the input), and a private scratch folder for readers that
// read files.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#define FUZZ_CHECK(condition, message)                                                         \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, message); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

namespace ulvora::fuzz {

// A folder of this process, in memory when the system has /dev/shm (the
// readers are file based; a disk would slow the fuzzer down).
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path shm = "/dev/shm";
        const auto base =
            std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        auto path = base / ("ulvora-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return path;
    }();
    return folder;
}

// A message about `file` that names it, holds no control bytes, and is
// short whatever the file held (a quoted piece of a line is cut short).
inline bool shortAndPrintable(const std::string& message, const std::filesystem::path& file) {
    constexpr std::size_t kMostBesidesTheName = 400;
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return message.rfind(file.string(), 0) == 0 &&
           message.size() <= file.string().size() + kMostBesidesTheName;
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace ulvora::fuzz
