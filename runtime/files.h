// Whole files read and written safely: the one place that knows how.
//
// Every file the program writes (ram.dat, the settings file, the wave bank
// made at build time) is written beside its target, flushed to the disk,
// renamed over the target and the folder flushed too, so that a crash or a
// power cut leaves either the whole old file or the whole new one.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ulvora {

// A file that could not be written. The message names the file the caller
// asked for (and, through a link, the file it points at) and the reason;
// never the temporary file, which the user does not know.
class FileWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The error for a path that names neither a regular file nor a folder (a
// FIFO, a device node, a socket): such a file is never read nor replaced,
// since opening it can block for ever or act on a device.
inline constexpr int kNotARegularFile = -1;

// The bytes of a file, or the errno that kept it from being read (ENOENT
// when there is no file, EISDIR for a folder, kNotARegularFile). At most
// `limit` bytes are read. Only regular files are opened (a symbolic link to
// one is followed), and the open never blocks.
struct FileContent {
    std::string bytes;
    int error = 0;
};
FileContent readWholeFile(const std::filesystem::path& path,
                          std::size_t limit = std::numeric_limits<std::size_t>::max());

// Replaces the file at `path` with `bytes` atomically and durably. Through
// a symbolic link (or a chain of them) the file the link points at is
// replaced and the link stays. Anything there but a regular file is left
// alone and is an error. A new file gets mode 0644, a replaced one keeps its
// mode. While it is written, the temporary file is locked (flock), so that
// removeStaleTemporaries leaves it alone. Throws FileWriteError.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Appends `bytes` to the file at `path` with O_APPEND, creating it (mode
// 0644) when there is none, so that whole lines from several programs do
// not mix. As for reading, only a regular file (or a link to one) is opened,
// and the open never blocks. Returns 0, or the errno that kept it from being
// written (EISDIR for a folder, kNotARegularFile).
int appendToFile(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporary files that writeFileAtomically(path, ...) left
// behind when its process was killed in the middle: beside the file `path`
// ends at, named as its temporary files are (the name, "." and six letters
// or digits), regular files owned by this user, not changed for
// `minimumAge` and not locked, so never one that another running instance
// is writing. Returns how many it removed; errors only leave files in place.
int removeStaleTemporaries(const std::filesystem::path& path,
                           std::chrono::seconds minimumAge = std::chrono::minutes(1));

// The system's text for an errno value (or kNotARegularFile).
std::string errorText(int error);

// The message for a file that is there but could not be read: its name and
// the reason ("./data.dta: cannot be read: Is a directory").
std::string cannotRead(const std::filesystem::path& path, int error);

// A piece of a file's line for a message: in single quotes, at most
// kQuotedLength characters (then "..."), every control character written as
// \xNN, the Windows-1250 bytes turned into UTF-8 (messages are UTF-8). A
// message stays short and printable whatever the file holds.
inline constexpr std::size_t kQuotedLength = 40;
std::string quotedPiece(std::string_view cp1250);

}  // namespace ulvora
