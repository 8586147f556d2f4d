// ram.dat survives a process killed at any moment: a program that saves in
// a loop is killed with SIGKILL at random times, and the file is always a
// whole image, the one saved last or the one being saved.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "support/testfiles.h"

namespace ulvora::testing {
namespace {

struct Killed {
    int lastReported = 0;  // 0: no save had returned yet
};

// Starts the saver, lets it run for `runFor`, kills it, and returns the
// last value it reported as saved.
Killed runAndKill(const std::filesystem::path& folder, std::chrono::microseconds runFor) {
    int output[2];
    if (::pipe(output) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::execl(ULVORA_TEST_BIN_DIR "/ram_saver", "ram_saver", folder.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(output[1]);
    std::this_thread::sleep_for(runFor);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::string reported;
    char buffer[4096];
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) {
        reported.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the saver stopped by itself";
    Killed killed;
    const auto end = reported.rfind('\n');
    if (end != std::string::npos) {
        const auto start = reported.rfind('\n', end - 1);
        killed.lastReported =
            std::stoi(reported.substr(start == std::string::npos ? 0 : start + 1, end));
    }
    return killed;
}

TEST(Durability, AKilledSaveLeavesTheWholeOldOrTheWholeNewImage) {
    FreshFolder folder;
    const auto ram = folder / "ram.dat";
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> micros(200, 30000);
    int before = 0;  // the value of the image on the disk before this round
    int rounds = 0;
    for (int round = 0; round < 60; ++round) {
        const Killed killed = runAndKill(folder.path(), std::chrono::microseconds(micros(random)));
        if (!std::filesystem::exists(ram)) {
            EXPECT_EQ(killed.lastReported, 0) << "a reported save is gone";
            continue;
        }
        const std::string image = readFile(ram);
        ASSERT_EQ(image.size(), 65536u) << "round " << round;
        const auto value = static_cast<unsigned char>(image[0]);
        EXPECT_TRUE(std::all_of(image.begin(), image.end(),
                                [&](char c) { return static_cast<unsigned char>(c) == value; }))
            << "round " << round << ": a mixed image";
        // The last save that returned, or the one after it that was under way.
        const int last = killed.lastReported != 0 ? killed.lastReported : before;
        const int next = last % 250 + 1;
        EXPECT_TRUE(value == last || value == next)
            << "round " << round << ": " << int{value} << " after " << last;
        before = value;
        ++rounds;
    }
    EXPECT_GT(rounds, 30) << "the saver hardly ever got to save";
}

}  // namespace
}  // namespace ulvora::testing
