// Running a piece of a test in a child process: as an ordinary user (root,
// which the tests may run as, reads and writes whatever the permissions
// say), and with a time limit, so that a reader that blocks fails the test
// instead of hanging it.
#pragma once

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace ulvora::testing {

// Under root: becomes the user nobody. Otherwise this user already is an
// ordinary one. False when the change failed.
inline bool becomeOrdinaryUser() {
    if (::geteuid() != 0) return true;
    constexpr uid_t kNobody = 65534;
    // Dumpable again, so that its own /proc/self files stay its own.
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
           ::prctl(PR_SET_DUMPABLE, 1) == 0;
}

struct ChildOptions {
    bool ordinaryUser = false;
    std::chrono::seconds limit{10};
};

// Runs `action` in a forked child and returns what it returned, or nothing
// when the child did not finish in time (it is killed) or failed to run.
inline std::optional<std::string> inChild(const std::function<std::string()>& action,
                                          ChildOptions options = {}) {
    int channel[2];
    if (::pipe(channel) != 0) return std::nullopt;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(channel[0]);
        if (options.ordinaryUser && !becomeOrdinaryUser()) ::_exit(3);
        const std::string result = action();
        for (std::size_t sent = 0; sent < result.size();) {
            const auto n = ::write(channel[1], result.data() + sent, result.size() - sent);
            if (n <= 0) ::_exit(4);
            sent += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    const auto deadline = std::chrono::steady_clock::now() + options.limit;
    bool ended = false;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd readable{channel[0], POLLIN, 0};
        if (::poll(&readable, 1, 50) <= 0) continue;
        char buffer[4096];
        const auto got = ::read(channel[0], buffer, sizeof buffer);
        if (got <= 0) {
            ended = true;
            break;
        }
        result.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return result;
}

}  // namespace ulvora::testing
