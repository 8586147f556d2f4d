/*
 * Builds PRINT output and typed answers into whole UTF-8 lines on the caller's thread, and appends
 * them to the run's file on a background thread. printed(), asking() and answered() complete lines
 * in openline_ and pass them to handover(), which queues them under mutex_ and starts the thread
 * the first time it is needed. run() writes each batch with the lock released and remembers the
 * files that failed. flush() and the destructor wait for the queue to empty, and takeerror() gives
 * back the failures.
 */
#include "runtime/transcript.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "l10n/cp1250.h"
#include "runtime/files.h"

namespace ulvora {
namespace {

std::string failure(const std::filesystem::path& path, int error) {
    return "Cannot write the transcript " + path.string() + ": " + errorText(error);
}

}  // namespace

// The open line is handed over before stopping_ is set, and run() returns only once the queue is
// empty, so the join waits until everything handed over has been written.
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

// The open line is completed while path_ still names the previous run's file, so it is written
// there.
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
    // A non-zero separator leaves the line open, and the next PRINT's text continues it.
    if (mode != 0) return;
    openline_ += '\n';
    lineopen_ = false;
    handover(std::exchange(openline_, std::string()));
}

// Not gated by enabled_, because a line can only be open if it was started while enabled.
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
        // Started lazily under the lock, so at most one thread is created.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wakeup_.notify_one();
}

void TranscriptWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wakeup_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // While stopping, batches still queued are written first, and the thread ends only when
        // the queue is empty.
        if (queue_.empty()) return;  // stopping, and all is written
        Batch batch = std::move(queue_.front());
        queue_.pop_front();
        const bool skipped = std::find(failed_.begin(), failed_.end(), batch.path) != failed_.end();
        // busy_ lets flush tell a batch being written from an idle thread, and the lock is dropped
        // so printing never waits on the disk.
        busy_ = true;
        lock.unlock();
        const std::optional<std::string> error = skipped ? std::nullopt : append(batch);
        lock.lock();
        busy_ = false;
        if (error) {
            // The file goes on the skip list, so its later batches are dropped and its error is
            // reported once.
            failed_.push_back(batch.path);
            errors_.push_back(*error);
        }
        written_.notify_all();
    }
}

std::optional<std::string> TranscriptWriter::append(const Batch& batch) const {
    const int error =
        appender_ ? appender_(batch.path, batch.bytes) : appendToFile(batch.path, batch.bytes);
    if (error != 0) return failure(batch.path, error);
    return std::nullopt;
}

std::optional<std::string> TranscriptWriter::takeerror() {
    const std::lock_guard lock(mutex_);
    if (errors_.empty()) return std::nullopt;
    std::string error = std::move(errors_.front());
    errors_.pop_front();
    return error;
}

// A return of false on timeout leaves the thread still writing, and the caller does not wait any
// longer.
bool TranscriptWriter::flush(std::chrono::milliseconds limit) {
    if (lineopen_) asking();
    std::unique_lock lock(mutex_);
    return written_.wait_for(lock, limit, [this] { return queue_.empty() && !busy_; });
}

}  // namespace ulvora
