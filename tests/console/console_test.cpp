// The console front end as a person uses it: the real executable started in
// a folder holding the data files, answers on standard input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "support/child.h"
#include "support/testfiles.h"

namespace {

namespace fs = std::filesystem;
using ulvora::testing::readFile;

// Holds one run's exit code, standard output and standard error. Exit codes differ by caller:
// run() gives -1 for a shell that did not exit normally, runLimited() gives -1 when the child was
// not ended in time, and signalWhileWaiting() gives 128 plus the signal number.
struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

// A folder of its own holding a copy of the executable (so that its settings
// file is private to the test) and, unless told otherwise, data.dta.
class ConsoleFolder {
  public:
    // The name joins the process id and a counter shared by all instances, so two folders in one
    // test process never collide: the first is ulvora-console-<pid>-0, the next
    // ulvora-console-<pid>-1.
    explicit ConsoleFolder(bool withData = true)
        : folder_(fs::temp_directory_path() / ("ulvora-console-" + std::to_string(::getpid()) +
                                               "-" + std::to_string(count_++))) {
        // Clears a folder of the same name left by an earlier process with the same id; without
        // it, copy_file below would fail because the target exists.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The copied executable keeps its settings file and ram.dat in this folder, apart from the
        // build's.
        fs::copy_file(fs::path(ULVORA_RUN_DIR) / "ulvora-console", folder_ / "ulvora-console");
        if (withData)
            fs::copy_file(fs::path(ULVORA_SOURCE_DIR) / "data/data.dta", folder_ / "data.dta");
    }
    // Uses the error_code overload so that a failed removal cannot throw from the destructor.
    ~ConsoleFolder() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    ConsoleFolder(const ConsoleFolder&) = delete;
    ConsoleFolder& operator=(const ConsoleFolder&) = delete;

    const fs::path& path() const { return folder_; }

    // Starts the console with its standard input a pipe kept open, waits
    // until its output holds `waitFor`, then sends `signal`.
    Outcome signalWhileWaiting(int signal, const std::string& waitFor) const {
        // The input pipe's write end stays open in the parent, so the console blocks waiting for
        // an answer instead of seeing end of input; only the signal ends it.
        int input[2];
        int output[2];
        // A failure here returns -1 with the reason in err, and starts no child.
        if (::pipe(input) != 0 || ::pipe(output) != 0) return {-1, "", "no pipes"};
        const pid_t child = ::fork();
        // In the child, the pipes become standard input and output, and standard error goes to
        // err.txt so that only standard output has to be watched.
        if (child == 0) {
            ::dup2(input[0], STDIN_FILENO);
            ::dup2(output[1], STDOUT_FILENO);
            const int err =
                ::open((folder_ / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, STDERR_FILENO);
            ::close(input[1]);
            ::close(output[0]);
            // The console looks for data.dta and writes ram.dat in its current folder, so the
            // child starts in the test's folder.
            if (::chdir(folder_.c_str()) != 0) ::_exit(127);
            ::execl("./ulvora-console", "ulvora-console", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        std::string out;
        // The 100 ms poll timeout lets the loop check the 20-second deadline even when the console
        // prints nothing.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (out.find(waitFor) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd readable{output[0], POLLIN, 0};
            if (::poll(&readable, 1, 100) <= 0) continue;
            char buffer[4096];
            const auto got = ::read(output[0], buffer, sizeof buffer);
            // End of file or an error stops the wait early; the signal is still sent.
            if (got <= 0) break;
            out.append(buffer, static_cast<std::size_t>(got));
        }
        ::kill(child, signal);
        // After the signal this reads to end of file, which comes only once the console has exited
        // and closed its output, because the parent closed its own write end earlier.
        char buffer[4096];
        for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) {
            out.append(buffer, static_cast<std::size_t>(got));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(input[1]);
        ::close(output[0]);
        // Follows the shell convention for a death by signal: SIGTERM (15) gives 143. The tests
        // expect 0, meaning the console caught the signal and exited on its own.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), out,
                readFile(folder_ / "err.txt")};
    }

    // Input goes through in.txt and a shell redirect, so the console sees end of input after the
    // last answer. Single quotes keep a temporary path with spaces as one word.
    Outcome run(const std::string& input) const {
        std::ofstream(folder_ / "in.txt", std::ios::binary) << input;
        const std::string command =
            "cd '" + folder_.string() + "' && ./ulvora-console < in.txt > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(folder_ / "out.txt"),
                readFile(folder_ / "err.txt")};
    }

    // As run(), in a child that may become an ordinary user and is killed
    // when it does not end in time (exit code -1 then).
    Outcome runLimited(const std::string& input, bool ordinaryUser) const {
        std::ofstream(folder_ / "in.txt", std::ios::binary) << input;
        // Made here, so that the child needs no right to make files.
        for (const char* name : {"in.txt", "out.txt", "err.txt"}) {
            // Opening for append creates the file without truncating an existing one.
            std::ofstream(folder_ / name, std::ios::app).close();
            std::error_code ignored;
            // Mode 0777 lets a child running as an ordinary user open files that the test's user
            // owns; an error is ignored.
            fs::permissions(folder_ / name, fs::perms::all, ignored);
        }
        // The lambda's result comes back as text: the console's exit code in decimal. When inChild
        // gives nothing, the run counts as -1 below.
        const auto done = ulvora::testing::inChild(
            [this] {
                // O_TRUNC clears the output of an earlier run in the same folder.
                const int in = ::open((folder_ / "in.txt").c_str(), O_RDONLY);
                const int out =
                    ::open((folder_ / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
                const int err =
                    ::open((folder_ / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
                if (in < 0 || out < 0 || err < 0) return std::string("no files");
                // The console runs in a grandchild so that the limited child can wait for it and
                // report its status.
                const pid_t console = ::fork();
                if (console == 0) {
                    ::dup2(in, STDIN_FILENO);
                    ::dup2(out, STDOUT_FILENO);
                    ::dup2(err, STDERR_FILENO);
                    if (::chdir(folder_.c_str()) != 0) ::_exit(127);
                    ::execl("./ulvora-console", "ulvora-console", static_cast<char*>(nullptr));
                    ::_exit(127);
                }
                int status = 0;
                ::waitpid(console, &status, 0);
                // A console ended by a signal reports -1.
                return std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            },
            {.ordinaryUser = ordinaryUser, .limit = std::chrono::seconds(20)});
        return {done ? std::stoi(*done) : -1, readFile(folder_ / "out.txt"),
                readFile(folder_ / "err.txt")};
    }

  private:
    // Shared by every ConsoleFolder in the process, so each new folder gets the next number.
    static inline int count_ = 0;
    fs::path folder_;
};

// The first run ends because its input runs out, not because the program finishes, which is why
// "hotovo" must be absent. The second run in the same folder reads the saved image and prints only
// a fixed two-line message.
TEST(Console, ANewUserSeesTheTitleAndTheInstructions) {
    ConsoleFolder folder;
    const Outcome first = folder.run("a\nPetře\n");
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("chceš instrukce? Napiš ano nebo ne\n"), std::string::npos)
        << first.out;
    EXPECT_NE(first.out.find("vlož své jméno v pátém pádě\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("Vítám tě ve hře, Petře"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("Hodně zdaru!\n"), std::string::npos) << first.out;
    EXPECT_EQ(first.out.find("hotovo"), std::string::npos) << "input ended before the program did";
    ASSERT_TRUE(fs::exists(folder.path() / "ram.dat")) << "the end of input saves the memory image";
    EXPECT_EQ(fs::file_size(folder.path() / "ram.dat"), 65536u);

    const Outcome second = folder.run("");
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, "Dneska už sis zahrál dost a \nhotovo\n");
}

// The setting is read from the ini file beside the copied executable; with it, the last line of
// the second start reads "ready" instead of "hotovo".
TEST(Console, TakesItsLanguageFromItsOwnSettingsFile) {
    ConsoleFolder folder;
    std::ofstream(folder.path() / "ulvora-console.ini") << "[environment]\nlanguage=2000\n";
    folder.run("ne\n");
    const Outcome second = folder.run("");
    EXPECT_EQ(second.out, "Dneska už sis zahrál dost a \nready\n");
}

TEST(Console, AMissingDataFileIsReportedAndEndsWithoutSaving) {
    // A copy of the run folder that lost data.dta: sounds.dat beside the
    // executable keeps it portable, so the file is missing by bare name.
    ConsoleFolder folder(false);
    // An empty sounds.dat beside the executable is enough to make the console look for data.dta by
    // its bare name.
    ulvora::testing::writeFile(folder.path() / "sounds.dat", "");
    const Outcome outcome = folder.run("");
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "Nelze nalézt soubor data.dta\n");
    EXPECT_FALSE(fs::exists(folder.path() / "ram.dat"));
}

// Each signal gets a fresh folder and is sent only once the first question is shown, so the
// console is blocked on its input when the signal arrives.
TEST(Console, TheSignalsThatEndASessionSaveTheMemoryImage) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        ConsoleFolder folder;
        const Outcome outcome = folder.signalWhileWaiting(signal, "Napiš ano nebo ne\n");
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        ASSERT_TRUE(fs::exists(folder.path() / "ram.dat"));
        EXPECT_EQ(fs::file_size(folder.path() / "ram.dat"), 65536u);
        // The program had written the date of this use into the image.
        EXPECT_EQ(folder.run("").out, "Dneska už sis zahrál dost a \nhotovo\n");
    }
}

// A folder named data.dta can be found but not read: exit code 1, yet the image is still saved.
TEST(Console, ADataFileThatCannotBeReadIsReportedAndTheImageSaved) {
    ConsoleFolder folder(false);
    fs::create_directory(folder.path() / "data.dta");
    const Outcome outcome = folder.run("");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "./data.dta: cannot be read: Is a directory\n");
    EXPECT_EQ(fs::file_size(folder.path() / "ram.dat"), 65536u);
}

// The three files are created while the folder is still writable, because the run that follows
// cannot create them.
TEST(Console, AFailedSaveIsReportedOnceNamingRamDat) {
    ConsoleFolder folder;
    for (const char* name : {"in.txt", "out.txt", "err.txt"}) {
        std::ofstream(folder.path() / name).close();
        fs::permissions(folder.path() / name, fs::perms::all);
    }
    // A folder the user may not write in (as root: nobody may not).
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    // The empty input ends at the first question; "ne\n" makes a whole run. Both must fail the
    // same way.
    for (const char* input : {"", "ne\n"}) {  // input ends at the first question; a whole run
        SCOPED_TRACE(input);
        const Outcome outcome = folder.runLimited(input, true);
        EXPECT_EQ(outcome.exitCode, 1);
        // The day's transcript cannot be written there either: told once, first.
        const std::string transcript = "Cannot write the transcript ./transcript-";
        EXPECT_EQ(outcome.err.rfind(transcript, 0), 0u) << outcome.err;
        // Everything after the first line of standard error must be exactly one report about
        // ram.dat.
        EXPECT_EQ(outcome.err.substr(outcome.err.find('\n') + 1),
                  "Cannot write ./ram.dat: Permission denied\n");
    }
    // Restores the owner's write permission so the destructor can remove the folder.
    fs::permissions(folder.path(), fs::perms::owner_all);
}

// A ram.dat that is there but cannot be read: reported once, kept as it
// is, the session's image saved beside it under a name the report gives.
TEST(Console, AnUnreadableRamDatIsReportedKeptAndTheSessionSavedBesideIt) {
    // Each case says how to make ram.dat unreadable, which reason the report must name, and how to
    // check afterwards that ram.dat is as it was made.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* reason;
        std::function<bool(const fs::path&)> untouched;
    } cases[] = {
        {"no permission",
         [](const fs::path& ram) {
             // The 0x07 bytes let the check compare the content after owner_read is given back.
             std::ofstream(ram, std::ios::binary) << std::string(65536, '\x07');
             fs::permissions(ram, fs::perms::none);
         },
         "Permission denied",
         [](const fs::path& ram) {
             fs::permissions(ram, fs::perms::owner_read);
             return readFile(ram) == std::string(65536, '\x07');
         }},
        {"input/output error",
         [](const fs::path& ram) { fs::create_symlink("/proc/self/mem", ram); },
         "Input/output error",
         [](const fs::path& ram) { return fs::read_symlink(ram) == "/proc/self/mem"; }},
        {"a FIFO", [](const fs::path& ram) { ::mkfifo(ram.c_str(), 0666); }, "Not a regular file",
         [](const fs::path& ram) { return fs::is_fifo(ram); }},
        {"a link to a device node",
         [](const fs::path& ram) { fs::create_symlink("/dev/null", ram); }, "Not a regular file",
         [](const fs::path& ram) {
             return fs::read_symlink(ram) == "/dev/null" && fs::is_character_file("/dev/null");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleFolder folder;
        // The ordinary user must be able to write ram.dat.saved into the folder.
        fs::permissions(folder.path(), fs::perms::all);
        const fs::path ram = folder.path() / "ram.dat";
        c.make(ram);
        const Outcome outcome = folder.runLimited("ne\n", true);
        // An exit code of -1 means the time limit killed the run.
        EXPECT_EQ(outcome.exitCode, 1) << "-1: it blocked";
        EXPECT_NE(outcome.out.find("Napiš ano nebo ne"), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.err, std::string("./ram.dat: cannot be read: ") + c.reason +
                                   ". It is left as it is; this session's memory image will be "
                                   "saved as ./ram.dat.saved.\n");
        EXPECT_TRUE(c.untouched(ram));
        ASSERT_TRUE(fs::exists(folder.path() / "ram.dat.saved"));
        EXPECT_EQ(fs::file_size(folder.path() / "ram.dat.saved"), 65536u);
    }
}

// The temporary file is backdated by five minutes so that the console treats it as left by a
// killed save.
TEST(Console, TheStaleTemporaryFileOfAKilledSaveIsRemovedAtTheStart) {
    ConsoleFolder folder;
    std::ofstream(folder.path() / "ram.dat.Xy12ab") << "half an image";
    fs::last_write_time(folder.path() / "ram.dat.Xy12ab",
                        fs::file_time_type::clock::now() - std::chrono::minutes(5));
    const Outcome outcome = folder.run("");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_FALSE(fs::exists(folder.path() / "ram.dat.Xy12ab"));
    EXPECT_EQ(fs::file_size(folder.path() / "ram.dat"), 65536u);
}

// Ten million digits followed by a letter; the report quotes only the first 40 characters,
// followed by "...".
TEST(Console, ATenMegabyteNumberInTheDataFileIsQuotedShort) {
    ConsoleFolder folder(false);
    std::ofstream(folder.path() / "data.dta") << std::string(10'000'000, '5') << "x";
    const Outcome outcome = folder.run("");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "data.dta: '" + std::string(40, '5') + "...' is not a valid number\n");
}

// The day's transcript files in a folder.
std::vector<fs::path> transcripts(const fs::path& folder) {
    // Every file whose name starts with "transcript-"; there is one per day.
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("transcript-", 0) == 0)
            found.push_back(entry.path());
    return found;
}

// Transcript lines that start with "> " are the answers; every other line must match standard
// output exactly, in order.
TEST(Console, KeepsTheDaysTranscriptAsItPrintsWithTheAnswersUnlessTheSettingsSayNot) {
    ConsoleFolder folder;
    const Outcome played = folder.run("ne\nv\nber deš\n");
    EXPECT_EQ(played.exitCode, 0) << played.err;
    const auto files = transcripts(folder.path());
    ASSERT_EQ(files.size(), 1u);
    // What the terminal showed, with each answer on a line of its own.
    std::istringstream lines(readFile(files.front()));
    std::string printed;
    std::vector<std::string> answers;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("> ", 0) == 0) {
            answers.push_back(line.substr(2));
        } else {
            // getline drops the newline, so it is added back before comparing with standard
            // output.
            printed += line + "\n";
        }
    }
    EXPECT_EQ(printed, played.out);
    EXPECT_EQ(answers, (std::vector<std::string>{"ne", "v", "ber deš"}));

    // The next session the same day appends to the same file.
    const std::string first = readFile(files.front());
    folder.run("");
    EXPECT_EQ(readFile(files.front()), first + "Dneska už sis zahrál dost a \nhotovo\n");

    // transcript=0 in the settings file turns the transcript off, so no file is made.
    ConsoleFolder off;
    std::ofstream(off.path() / "ulvora-console.ini") << "[environment]\ntranscript=0\n";
    EXPECT_EQ(off.run("ne\n").exitCode, 0);
    EXPECT_TRUE(transcripts(off.path()).empty());
}

}  // namespace
