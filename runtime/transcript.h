// The transcript: each day's play appended to a UTF-8 text file beside
// ram.dat, "transcript-YYYY-MM-DD.txt" by the day a run started. What the
// machine printed goes in as the console shows it, a line for each line the
// program ended; each answer on a line of its own after "> ".
//
// Writing happens on a thread of its own: the machine hands over each line
// as it is completed (a line still open when a question is asked is
// completed then) and never waits for the disk. Whole lines are appended
// with O_APPEND, so two programs (the desktop and the console) can write
// the same day's file. Only a regular file (or a link to one) is written: a
// FIFO, a device or a folder in its place, a folder that cannot be written
// or a full disk is a failure that takeerror() hands out once; the lines of
// that file are dropped and nothing else is touched.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace ulvora {

class TranscriptWriter {
  public:
    TranscriptWriter() = default;
    // Writes what was handed over, then ends the thread.
    ~TranscriptWriter();
    TranscriptWriter(const TranscriptWriter&) = delete;
    TranscriptWriter& operator=(const TranscriptWriter&) = delete;

    // The file's name for a day.
    static std::string filename(int year, int month, int day);

    // Off, nothing is written (the machine starts so; the front ends turn it
    // on from their settings).
    void setenabled(bool enabled);
    bool enabled() const { return enabled_; }

    // A run starts: its lines go to `folder`/filename(day). A line left open
    // by the run before is completed first.
    void beginrun(const std::filesystem::path& folder, int year, int month, int day);
    // PRINT's text (Windows-1250) and separator mode (0 ends the line).
    void printed(std::string_view text, int mode);
    // A question is asked: a line still open is completed and handed over.
    void asking();
    // An answer was taken.
    void answered(std::string_view line);

    // The first failure of each file, once (English, naming the file and the
    // reason); nullopt when there is none to report.
    std::optional<std::string> takeerror();

    // Waits until everything handed over is written, at most `limit`; true
    // when it was. For the ending of the program and for tests.
    bool flush(std::chrono::milliseconds limit);
    // How long the program's ending waits for the last lines.
    std::chrono::milliseconds endingwait{2000};

    // Appends bytes to a file, returning 0 or the error number: the disk,
    // unless a test stands in for it (a disk that hangs). Set before the
    // first line is handed over.
    using Appender = std::function<int(const std::filesystem::path&, std::string_view)>;
    void setappender(Appender appender) { appender_ = std::move(appender); }

    // The file lines go to now (empty before the first run).
    std::filesystem::path path() const;

  private:
    struct Batch {
        std::filesystem::path path;
        std::string bytes;  // UTF-8, whole lines
    };
    void handover(std::string bytes);
    void run();
    // Appends to the file; the reason on failure.
    std::optional<std::string> append(const Batch& batch) const;

    Appender appender_;
    bool enabled_ = false;
    std::filesystem::path path_;
    std::string openline_;  // UTF-8 of the line not ended yet
    bool lineopen_ = false;

    mutable std::mutex mutex_;
    std::condition_variable wakeup_;
    std::condition_variable written_;
    std::deque<Batch> queue_;
    bool busy_ = false;  // the thread is writing a batch taken off the queue
    bool stopping_ = false;
    std::deque<std::string> errors_;
    std::deque<std::filesystem::path> failed_;  // files that failed: skipped from then on
    std::thread thread_;
};

}  // namespace ulvora
