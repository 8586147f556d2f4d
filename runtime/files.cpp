#include "runtime/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "l10n/cp1250.h"

namespace ulvora {
namespace {

// A file descriptor closed when it goes out of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now; returns 0 or the errno of the close.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

// A temporary file beside the target, removed unless it was renamed.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::filesystem::path& target)
        : name_(target.string() + ".XXXXXX"), fd_(::mkstemp(name_.data())) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd_.get() >= 0 || closed_) {
            if (!renamed_) ::unlink(name_.c_str());
        }
    }
    bool created() const { return fd_.get() >= 0 || closed_; }
    int fd() const { return fd_.get(); }
    const std::string& name() const { return name_; }
    int close() {
        closed_ = true;
        return fd_.close();
    }
    void renamed() { renamed_ = true; }

  private:
    std::string name_;
    Descriptor fd_;
    bool closed_ = false;
    bool renamed_ = false;
};

[[noreturn]] void fail(const char* step, const std::string& file, int error) {
    throw FileWriteError(std::string(step) + " " + file + ": " + errorText(error));
}

// 0 for a regular file; otherwise why it is neither read nor replaced.
int unusable(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return 0;
    return S_ISDIR(info.st_mode) ? EISDIR : kNotARegularFile;
}

// mkstemp's six characters: letters and digits.
bool isTemporarySuffix(std::string_view suffix) {
    return suffix.size() == 6 && std::all_of(suffix.begin(), suffix.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

int writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const auto written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// The file a chain of symbolic links ends at (which need not exist yet).
std::filesystem::path finalTarget(std::filesystem::path path) {
    constexpr int kMaxLinks = 40;  // as the kernel allows
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        std::error_code error;
        if (!std::filesystem::is_symlink(path, error)) return path;
        const auto link = std::filesystem::read_symlink(path, error);
        if (error) return path;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path;
}

}  // namespace

std::string errorText(int error) {
    if (error == kNotARegularFile) return "Not a regular file";
    return std::generic_category().message(error);
}

std::string cannotRead(const std::filesystem::path& path, int error) {
    return path.string() + ": cannot be read: " + errorText(error);
}

std::string quotedPiece(std::string_view cp1250) {
    const bool cut = cp1250.size() > kQuotedLength;
    if (cut) cp1250 = cp1250.substr(0, kQuotedLength);
    std::string printable;
    for (const char c : cp1250) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            printable += escape;
        } else {
            printable += c;
        }
    }
    return "'" + toUtf8(printable) + (cut ? "...'" : "'");
}

FileContent readWholeFile(const std::filesystem::path& path, std::size_t limit) {
    FileContent result;
    // Looked at before it is opened: opening a FIFO waits for a writer, and
    // opening a device node can act on the device.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        result.error = errno;
        return result;
    }
    if ((result.error = unusable(info)) != 0) return result;
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        result.error = errno;
        return result;
    }
    // What was opened may have been put there after the look.
    if (::fstat(fd.get(), &info) != 0) {
        result.error = errno;
        return result;
    }
    if ((result.error = unusable(info)) != 0) return result;
    char buffer[65536];
    while (result.bytes.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - result.bytes.size());
        const auto got = ::read(fd.get(), buffer, want);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            result.error = errno;
            result.bytes.clear();
            break;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return result;
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path target = finalTarget(path);
    // The user knows the file by the name they gave; through a link, the
    // file that is really written is worth knowing too.
    const std::string known =
        target == path ? path.string() : path.string() + " (a link to " + target.string() + ")";
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (const int error = unusable(old)) fail("Cannot replace", known, error);
    }

    TemporaryFile temporary(target);
    if (!temporary.created()) fail("Cannot write", known, errno);
    // Held until the file is renamed or removed: a later start that cleans
    // up after killed saves must not take a file that is being written.
    if (::flock(temporary.fd(), LOCK_EX) != 0) fail("Cannot write", known, errno);

    // mkstemp makes the file private; keep the old file's permissions, or
    // the usual ones for a new file.
    const mode_t mode = exists ? (old.st_mode & 07777) : 0644;
    if (::fchmod(temporary.fd(), mode) != 0) fail("Cannot write", known, errno);
    if (const int error = writeAll(temporary.fd(), bytes)) fail("Cannot write", known, error);
    if (::fsync(temporary.fd()) != 0) fail("Cannot write", known, errno);
    if (::rename(temporary.name().c_str(), target.c_str()) != 0) {
        fail("Cannot replace", known, errno);
    }
    temporary.renamed();
    // Closed only now, so the lock lasts until the file is in its place; the
    // bytes reached the disk with the fsync, so a close error changes nothing.
    temporary.close();

    // The rename itself reaches the disk only with the folder; a failure
    // here loses nothing that was written.
    auto folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

int appendToFile(const std::filesystem::path& path, std::string_view bytes) {
    // Looked at before it is opened: opening a FIFO can wait for a reader,
    // opening a device node can act on the device.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (const int error = unusable(info)) return error;
    } else if (errno != ENOENT) {
        return errno;
    }
    const Descriptor fd(::open(
        path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644));
    if (fd.get() < 0) return errno;
    // What was opened may have been put there after the look.
    if (::fstat(fd.get(), &info) != 0) return errno;
    if (const int error = unusable(info)) return error;
    return writeAll(fd.get(), bytes);
}

int removeStaleTemporaries(const std::filesystem::path& path, std::chrono::seconds minimumAge) {
    const std::filesystem::path target = finalTarget(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const std::string prefix = target.filename().string() + ".";
    const std::time_t before = std::time(nullptr) - minimumAge.count();
    int removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || !isTemporarySuffix(name.substr(prefix.size()))) continue;
        // Not followed through a link, never blocking on a FIFO.
        const Descriptor fd(::open(entry.path().c_str(),
                                   O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        if (fd.get() < 0) continue;
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
            info.st_mtime > before) {
            continue;
        }
        // A writer holds the lock from the file's creation to its rename.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        // Still the same file under that name (not renamed and made anew).
        struct stat now {};
        if (::lstat(entry.path().c_str(), &now) != 0 || now.st_dev != info.st_dev ||
            now.st_ino != info.st_ino) {
            continue;
        }
        if (::unlink(entry.path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace ulvora
