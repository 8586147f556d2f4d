#include "runtime/transcript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "l10n/cp1250.h"
#include "runtime/files.h"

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

  private:
    int fd_;
};

// 0 for a regular file; otherwise why it is not written.
int unusable(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return 0;
    return S_ISDIR(info.st_mode) ? EISDIR : kNotARegularFile;
}

std::string failure(const std::filesystem::path& path, int error) {
    return "Cannot write the transcript " + path.string() + ": " + errorText(error);
}

}  // namespace

TranscriptWriter::~TranscriptWriter() {
    if (lineopen_) asking();
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wakeup_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::string TranscriptWriter::filename(int year, int month, int day) {
    char name[48];
    std::snprintf(name, sizeof name, "transcript-%04d-%02d-%02d.txt", year, month, day);
    return name;
}

void TranscriptWriter::setenabled(bool enabled) {
    if (!enabled && lineopen_) asking();
    enabled_ = enabled;
}

void TranscriptWriter::beginrun(const std::filesystem::path& folder, int year, int month, int day) {
    if (lineopen_) asking();
    path_ = folder / filename(year, month, day);
}

std::filesystem::path TranscriptWriter::path() const {
    return path_;
}

void TranscriptWriter::printed(std::string_view text, int mode) {
    if (!enabled_ || path_.empty()) return;
    openline_ += toUtf8(std::string(text));
    lineopen_ = true;
    if (mode != 0) return;
    openline_ += '\n';
    lineopen_ = false;
    handover(std::exchange(openline_, std::string()));
}

void TranscriptWriter::asking() {
    if (!lineopen_) return;
    lineopen_ = false;
    openline_ += '\n';
    handover(std::exchange(openline_, std::string()));
}

void TranscriptWriter::answered(std::string_view line) {
    if (!enabled_ || path_.empty()) return;
    asking();
    handover("> " + toUtf8(std::string(line)) + "\n");
}

void TranscriptWriter::handover(std::string bytes) {
    if (path_.empty()) return;
    {
        const std::lock_guard lock(mutex_);
        // Lines for the same file go out in one write where they can.
        if (!queue_.empty() && queue_.back().path == path_) {
            queue_.back().bytes += bytes;
        } else {
            queue_.push_back(Batch{path_, std::move(bytes)});
        }
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wakeup_.notify_one();
}

void TranscriptWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wakeup_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and all is written
        Batch batch = std::move(queue_.front());
        queue_.pop_front();
        const bool skipped = std::find(failed_.begin(), failed_.end(), batch.path) != failed_.end();
        busy_ = true;
        lock.unlock();
        const std::optional<std::string> error = skipped ? std::nullopt : append(batch);
        lock.lock();
        busy_ = false;
        if (error) {
            failed_.push_back(batch.path);
            errors_.push_back(*error);
        }
        written_.notify_all();
    }
}

std::optional<std::string> TranscriptWriter::append(const Batch& batch) {
    // Looked at before it is opened: opening a FIFO can wait for a reader,
    // opening a device node can act on the device.
    struct stat info {};
    if (::stat(batch.path.c_str(), &info) == 0) {
        if (const int error = unusable(info)) return failure(batch.path, error);
    } else if (errno != ENOENT) {
        return failure(batch.path, errno);
    }
    const Descriptor fd(::open(batch.path.c_str(),
                               O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                               0644));
    if (fd.get() < 0) return failure(batch.path, errno);
    // What was opened may have been put there after the look.
    if (::fstat(fd.get(), &info) != 0) return failure(batch.path, errno);
    if (const int error = unusable(info)) return failure(batch.path, error);
    std::string_view rest = batch.bytes;
    while (!rest.empty()) {
        const auto written = ::write(fd.get(), rest.data(), rest.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return failure(batch.path, errno);
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

std::optional<std::string> TranscriptWriter::takeerror() {
    const std::lock_guard lock(mutex_);
    if (errors_.empty()) return std::nullopt;
    std::string error = std::move(errors_.front());
    errors_.pop_front();
    return error;
}

bool TranscriptWriter::flush(std::chrono::milliseconds limit) {
    if (lineopen_) asking();
    std::unique_lock lock(mutex_);
    return written_.wait_for(lock, limit, [this] { return queue_.empty() && !busy_; });
}

}  // namespace ulvora
