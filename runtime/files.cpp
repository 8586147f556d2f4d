#include "runtime/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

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
    return std::generic_category().message(error);
}

std::string cannotRead(const std::filesystem::path& path, int error) {
    return path.string() + ": cannot be read: " + errorText(error);
}

FileContent readWholeFile(const std::filesystem::path& path, std::size_t limit) {
    FileContent result;
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        result.error = errno;
        return result;
    }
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
    TemporaryFile temporary(target);
    if (!temporary.created()) fail("Cannot create", temporary.name(), errno);

    // mkstemp makes the file private; keep the old file's permissions, or
    // the usual ones for a new file.
    struct stat old {};
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(temporary.fd(), mode) != 0) fail("Cannot write", temporary.name(), errno);
    if (const int error = writeAll(temporary.fd(), bytes)) {
        fail("Cannot write", temporary.name(), error);
    }
    if (::fsync(temporary.fd()) != 0) fail("Cannot write", temporary.name(), errno);
    if (const int error = temporary.close()) fail("Cannot write", temporary.name(), error);
    if (::rename(temporary.name().c_str(), target.c_str()) != 0) {
        fail("Cannot replace", target.string(), errno);
    }
    temporary.renamed();

    // The rename itself reaches the disk only with the folder; a failure
    // here loses nothing that was written.
    auto folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace ulvora
