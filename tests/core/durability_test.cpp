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
    // The time runs from the first save that returned, so that a slow start
    // (a sanitizer's, a busy machine's) does not eat it up.
    std::string reported;
    char buffer[4096];
    pollfd readable{output[0], POLLIN, 0};
    if (::poll(&readable, 1, 20000) > 0) {
        const auto got = ::read(output[0], buffer, sizeof buffer);
        if (got > 0) reported.append(buffer, static_cast<std::size_t>(got));
    }
    std::this_thread::sleep_for(runFor);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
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
    std::uniform_int_distribution<int> micros(0, 20000);
    for (int round = 0; round < 60; ++round) {
        const Killed killed = runAndKill(folder.path(), std::chrono::microseconds(micros(random)));
        ASSERT_NE(killed.lastReported, 0) << "the saver never saved";
        const std::string image = readFile(ram);
        ASSERT_EQ(image.size(), 65536u) << "round " << round;
        const auto value = static_cast<unsigned char>(image[0]);
        EXPECT_TRUE(std::all_of(image.begin(), image.end(),
                                [&](char c) { return static_cast<unsigned char>(c) == value; }))
            << "round " << round << ": a mixed image";
        // The last save that returned, or the one after it that was under way.
        const int last = killed.lastReported;
        const int next = last % 250 + 1;
        EXPECT_TRUE(value == last || value == next)
            << "round " << round << ": " << int{value} << " after " << last;
    }
}

}  // namespace
}  // namespace ulvora::testing
