// Whole files read and written safely: the one place that knows how.
//
// Every file the program writes (ram.dat, the settings file, the wave bank
// made at build time) is written beside its target, flushed to the disk,
// renamed over the target and the folder flushed too, so that a crash or a
// power cut leaves either the whole old file or the whole new one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ulvora {

// A file that could not be written. The message names the file that failed
// (the temporary file or the target) and the system's reason.
class FileWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The bytes of a file, or the errno that kept it from being read (ENOENT
// when there is no file). At most `limit` bytes are read.
struct FileContent {
    std::string bytes;
    int error = 0;
};
FileContent readWholeFile(const std::filesystem::path& path,
                          std::size_t limit = std::numeric_limits<std::size_t>::max());

// Replaces the file at `path` with `bytes` atomically and durably. Through
// a symbolic link (or a chain of them) the file the link points at is
// replaced and the link stays. A new file gets mode 0644, a replaced one
// keeps its mode. Throws FileWriteError.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The system's text for an errno value.
std::string errorText(int error);

// The message for a file that is there but could not be read: its name and
// the reason ("./data.dta: cannot be read: Is a directory").
std::string cannotRead(const std::filesystem::path& path, int error);

}  // namespace ulvora
