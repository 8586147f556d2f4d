// The console front end as a person uses it: the real executable started in
// a folder holding the data files, answers on standard input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/testfiles.h"

namespace {

namespace fs = std::filesystem;
using ulvora::testing::readFile;

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

// A folder of its own holding a copy of the executable (so that its settings
// file is private to the test) and, unless told otherwise, data.dta.
class ConsoleFolder {
  public:
    explicit ConsoleFolder(bool withData = true)
        : folder_(fs::temp_directory_path() / ("ulvora-console-" + std::to_string(::getpid()) +
                                               "-" + std::to_string(count_++))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy_file(fs::path(ULVORA_RUN_DIR) / "ulvora-console", folder_ / "ulvora-console");
        if (withData)
            fs::copy_file(fs::path(ULVORA_SOURCE_DIR) / "data/data.dta", folder_ / "data.dta");
    }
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
        int input[2];
        int output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0) return {-1, "", "no pipes"};
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(input[0], STDIN_FILENO);
            ::dup2(output[1], STDOUT_FILENO);
            const int err =
                ::open((folder_ / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, STDERR_FILENO);
            ::close(input[1]);
            ::close(output[0]);
            if (::chdir(folder_.c_str()) != 0) ::_exit(127);
            ::execl("./ulvora-console", "ulvora-console", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        std::string out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (out.find(waitFor) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd readable{output[0], POLLIN, 0};
            if (::poll(&readable, 1, 100) <= 0) continue;
            char buffer[4096];
            const auto got = ::read(output[0], buffer, sizeof buffer);
            if (got <= 0) break;
            out.append(buffer, static_cast<std::size_t>(got));
        }
        ::kill(child, signal);
        char buffer[4096];
        for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) {
            out.append(buffer, static_cast<std::size_t>(got));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(input[1]);
        ::close(output[0]);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), out,
                readFile(folder_ / "err.txt")};
    }

    Outcome run(const std::string& input) const {
        std::ofstream(folder_ / "in.txt", std::ios::binary) << input;
        const std::string command =
            "cd '" + folder_.string() + "' && ./ulvora-console < in.txt > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(folder_ / "out.txt"),
                readFile(folder_ / "err.txt")};
    }

  private:
    static inline int count_ = 0;
    fs::path folder_;
};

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
    ulvora::testing::writeFile(folder.path() / "sounds.dat", "");
    const Outcome outcome = folder.run("");
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "Nelze nalézt soubor data.dta\n");
    EXPECT_FALSE(fs::exists(folder.path() / "ram.dat"));
}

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

TEST(Console, ADataFileThatCannotBeReadIsReportedAndTheImageSaved) {
    ConsoleFolder folder(false);
    fs::create_directory(folder.path() / "data.dta");
    const Outcome outcome = folder.run("");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "./data.dta: cannot be read: Is a directory\n");
    EXPECT_EQ(fs::file_size(folder.path() / "ram.dat"), 65536u);
}

TEST(Console, AFailedSaveIsReportedOnceNamingTheFile) {
    ConsoleFolder folder;
    fs::create_directory(folder.path() / "ram.dat");
    for (const char* input : {"", "ne\n"}) {  // input ends at the first question; a whole run
        SCOPED_TRACE(input);
        const Outcome outcome = folder.run(input);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, "Cannot replace ./ram.dat: Is a directory\n");
    }
}

}  // namespace
