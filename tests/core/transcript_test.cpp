// The transcript file: one a day, whole lines appended by more than one
// program, and every odd thing in its place reported once while play goes
// on and nothing else is touched.
#include "runtime/transcript.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "l10n/cp1250.h"
#include "support/child.h"
#include "support/scriptedhost.h"

namespace ulvora::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The file name takes the host's date at resetrun, here 2026-12-11. Changing the host's date later
// does not move the run to another file.
TEST(Transcript, OneFileADayNamedByTheDayTheRunStarted) {
    TestMachine t;
    t.machine.transcript.setenabled(true);
    t.host.feed({"sever", "jih"});
    t.machine.resetrun();
    // Mode 1 leaves the line open. In the file that line is ended before the answer is written as
    // "> sever".
    t.machine.print(fromUtf8("Jméno: "), 1);
    std::string answer;
    t.machine.inputstr(answer, 0);
    t.machine.print(fromUtf8("Ahoj."), 0);
    // Past midnight the run goes on in the file of the day it started.
    t.host.date = {12, 12, 2026};
    t.machine.print(fromUtf8("co teď?"), 0);
    t.machine.inputstr(answer, 0);
    // Writes go to a writer that flush waits on, for at most the given time. Its result is checked
    // before the file is read.
    ASSERT_TRUE(t.machine.transcript.flush(10s));
    EXPECT_EQ(readFile(t.folder / "transcript-2026-12-11.txt"),
              "Jméno: \n> sever\nAhoj.\nco teď?\n> jih\n")
        << "a line left open by a question is ended before the answer";
    EXPECT_FALSE(fs::exists(t.folder / "transcript-2026-12-12.txt"));

    // The next run, on the new day, has a file of its own.
    t.machine.resetrun();
    t.machine.print("hotovo", 0);
    ASSERT_TRUE(t.machine.transcript.flush(10s));
    EXPECT_EQ(readFile(t.folder / "transcript-2026-12-12.txt"), "hotovo\n");
}

TEST(Transcript, OffWritesNothing) {
    TestMachine t;
    t.host.feed({"sever"});
    t.machine.resetrun();
    t.machine.print("co?", 0);
    std::string answer;
    t.machine.inputstr(answer, 0);
    // With the transcript off, the folder must hold ram.dat alone after saveram.
    t.machine.saveram();
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(t.folder), {}),
              std::vector<fs::path>{t.machine.rampath()});
}

TEST(Transcript, TwoProgramsWritingTheSameDaysFileLeaveWholeLines) {
    FreshFolder folder;
    constexpr int kLines = 3000;
    // Each writer appends 3000 numbered lines to the same day's file, which makes interleaving
    // between the processes likely.
    const auto write = [&folder](const std::string& who) {
        TranscriptWriter writer;
        writer.setenabled(true);
        writer.beginrun(folder.path(), 2026, 12, 13);
        for (int n = 0; n < kLines; ++n) writer.printed(who + " " + std::to_string(n), 0);
        return writer.flush(30s);
    };
    // Flushes stdio buffers before fork, so that the child does not write the parent's pending
    // output a second time.
    std::fflush(nullptr);
    const pid_t other = ::fork();
    // The child leaves through _exit, skipping the test framework's teardown in the copied
    // process. Its exit status carries the result of flush.
    if (other == 0) ::_exit(write("console") ? 0 : 1);
    EXPECT_TRUE(write("desktop"));
    int status = 0;
    ::waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::istringstream file(readFile(folder / "transcript-2026-12-13.txt"));
    std::map<std::string, int> next{{"console", 0}, {"desktop", 0}};
    std::string line;
    // Every line must be a known writer's name followed by that writer's next number. A split or
    // merged line fails here, and so does a line out of order.
    while (std::getline(file, line)) {
        const auto blank = line.find(' ');
        ASSERT_NE(blank, std::string::npos) << line;
        const std::string who = line.substr(0, blank);
        ASSERT_TRUE(next.count(who)) << "a broken line: " << line;
        ASSERT_EQ(line.substr(blank + 1), std::to_string(next[who]++)) << "lines in their order";
    }
    EXPECT_EQ(next["console"], kLines);
    EXPECT_EQ(next["desktop"], kLines);
}

// What stands where the day's transcript belongs, and how to tell it was
// left alone.
struct OddPlace {
    // Names the case in the trace.
    const char* what;
    // Builds the odd thing at the file's path, or changes the folder, before the game runs.
    std::function<void(const fs::path& folder, const fs::path& file)> make;
    // The text expected after the path in the single message.
    const char* reason;
    // Checks afterwards that the odd thing is still as it was made.
    std::function<bool(const fs::path& file)> untouched;
    // Runs the child as an ordinary user, where permission bits apply.
    bool ordinaryuser = false;
    rlim_t filesize = RLIM_INFINITY;  // what the disk takes of the file
};

TEST(Transcript, AnOddPlaceIsReportedOnceAndPlayGoesOn) {
    const auto empty = [](const fs::path& file) {
        return fs::is_directory(file) && fs::is_empty(file);
    };
    const OddPlace cases[] = {
        {"a folder that cannot be written",
         [](const fs::path& folder, const fs::path&) {
             // Mode 0755 leaves writing to the owner alone, so this case sets ordinaryuser and
             // expects "Permission denied".
             fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
         },
         "Permission denied", [](const fs::path& file) { return !fs::exists(file); }, true},
        {"a full disk", [](const fs::path&, const fs::path&) {}, "File too large",
         [](const fs::path& file) { return fs::file_size(file) <= 10; }, false, 10},
        {"a FIFO", [](const fs::path&, const fs::path& file) { ::mkfifo(file.c_str(), 0666); },
         "Not a regular file", [](const fs::path& file) { return fs::is_fifo(file); }},
        {"a link to a device node",
         [](const fs::path&, const fs::path& file) { fs::create_symlink("/dev/null", file); },
         "Not a regular file",
         [](const fs::path& file) {
             // The link must still point at /dev/null, and its target must still be a character
             // device.
             return fs::read_symlink(file) == "/dev/null" && fs::is_character_file(file);
         }},
        {"a folder", [](const fs::path&, const fs::path& file) { fs::create_directory(file); },
         "Is a directory", empty},
        {"a link to a folder",
         [](const fs::path& folder, const fs::path& file) {
             fs::create_directory(folder / "elsewhere");
             // The relative target resolves inside the test folder.
             fs::create_symlink("elsewhere", file);
         },
         "Is a directory", empty},
    };
    for (const OddPlace& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine t;
        const fs::path file = t.folder / "transcript-2026-12-11.txt";
        // ram.dat is filled with one known byte and made writable for everyone. The check after
        // the run then shows that the game's failure did not reach it.
        t.writeFile("ram.dat", std::string(kRamSize, '\x05'));
        fs::permissions(t.machine.rampath(), fs::perms::all);
        c.make(t.folder, file);
        // The game runs in a child process, so the file size limit and the signal setting stay out
        // of the test process. An empty result means the child blocked or failed.
        const auto outcome = inChild(
            [&t, &c] {
                if (c.filesize != RLIM_INFINITY) {
                    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default.
                    // Ignoring it makes the write fail with EFBIG ("File too large") instead.
                    std::signal(SIGXFSZ, SIG_IGN);
                    const rlimit limit{c.filesize, c.filesize};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                }
                t.machine.transcript.setenabled(true);
                t.host.feed({"jedna", "dva", "tři"});
                t.machine.resetrun();
                std::string answers;
                for (int n = 0; n < 3; ++n) {
                    t.machine.print("Tah " + std::to_string(n) + " je tady.", 0);
                    // The writer has tried by the next question.
                    t.machine.transcript.flush(5s);
                    std::string answer;
                    t.machine.inputstr(answer, 0);
                    answers += toUtf8(answer) + ";";
                }
                // The answers and every host message are joined into one string, so a second
                // message or a lost answer both show in the comparison.
                std::string all = answers + "\n";
                for (const std::string& m : t.host.messages) all += m + "\n";
                return all;
            },
            {.ordinaryUser = c.ordinaryuser});
        ASSERT_TRUE(outcome) << "the game blocked or failed";
        EXPECT_EQ(*outcome, "jedna;dva;tři;\nCannot write the transcript " + file.string() + ": " +
                                c.reason + "\n")
            << "reported once, every answer still taken";
        EXPECT_TRUE(c.untouched(file));
        EXPECT_EQ(readFile(t.machine.rampath()), std::string(kRamSize, '\x05'));
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        // Gives the owner full rights on the folder again before t goes out of scope.
        fs::permissions(t.folder, fs::perms::owner_all);
    }
}

TEST(Transcript, TheMemoryImageIsSavedBeforeTheEndingWaitsForAStuckWriter) {
    // The system may end the program soon after asking it to: ram.dat must
    // not wait behind a transcript whose disk hangs.
    TestMachine t;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // This appender blocks every write until release is set, standing in for a disk that hangs.
    t.machine.transcript.setappender([&](const fs::path&, std::string_view) {
        std::unique_lock lock(mutex);
        released.wait(lock, [&release] { return release; });
        return 0;
    });
    // Longer than this test waits: an ending that waits for the writer
    // first does not save the image while the test looks.
    t.machine.transcript.endingwait = std::chrono::hours(1);
    t.machine.transcript.setenabled(true);
    t.machine.resetrun();
    t.machine.print("hotovo", 0);
    // saveram runs on its own thread, because with a stuck writer it may block.
    std::thread ending([&t] { t.machine.saveram(); });
    bool saved = false;
    // Polls up to 3000 times at 10 ms, about 30 s, for ram.dat to reach its full size.
    for (int n = 0; n < 3000 && !saved; ++n) {
        std::error_code error;
        // The error_code overload keeps a missing file from throwing; it counts as not saved.
        saved = fs::file_size(t.machine.rampath(), error) == kRamSize;
        if (!saved) std::this_thread::sleep_for(10ms);
    }
    {
        // release is set under the mutex before notify_all, so the waiting appender cannot miss
        // it.
        const std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    // Joining only after the release, since saveram may still be waiting on the writer.
    ending.join();
    EXPECT_TRUE(saved) << "ram.dat was not written while the transcript's writer hung";
    // Once released, the queued "hotovo" must drain.
    ASSERT_TRUE(t.machine.transcript.flush(10s));
}

}  // namespace
}  // namespace ulvora::testing
