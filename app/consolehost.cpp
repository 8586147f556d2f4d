/*
 * Implements the console host on plain file descriptors: waits are built on poll over the signal
 * pipe and standard input, lines are cut from a buffer of bytes already read, and a single
 * one-shot timer is run from waitUntil. readLine calls pause before each read, so a signal ends
 * the session even while the machine waits for a line. waitUntil runs posted tasks first, then the
 * timer; otherwise it answers the full-screen pause with an Enter taken from one line of input.
 */
#include "app/consolehost.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "l10n/cp1250.h"

namespace ulvora {

ConsoleHost::ConsoleHost(int in, std::ostream& out, std::ostream& err,
                         const ConsoleSignals& signals)
    : in_(in), out_(out), err_(err), signals_(signals) {}

bool ConsoleHost::pause(std::optional<std::chrono::steady_clock::time_point> deadline) {
    // Flushed first so that what was printed is on the terminal before the process blocks.
    out_.flush();
    for (;;) {
        if (const int signal = signals_.received()) throw SessionEnded{signal};
        int timeout = -1;
        if (deadline) {
            // Rounded up so that poll never wakes before the deadline: 0.4 ms left becomes 1 ms
            // rather than 0, which would spin until the time runs out.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            timeout = static_cast<int>(left.count());
        }
        pollfd watched[] = {{signals_.fd(), POLLIN, 0}, {in_, POLLIN, 0}};
        // While sleeping, input that arrives waits for its turn.
        const nfds_t count = deadline ? 1 : 2;
        const int ready = ::poll(watched, count, timeout);
        // An interrupted poll goes round again; any other failure gives up the wait as if nothing
        // were readable.
        if (ready < 0 && errno != EINTR) return false;
        // A readable signal pipe returns nothing here: the loop comes back to received() and
        // throws.
        if (ready > 0 && !deadline && watched[1].revents != 0) return true;
    }
}

std::string ConsoleHost::readLine() {
    for (;;) {
        if (const auto end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            // A CRLF line end from a Windows-made file loses its CR as well.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        if (inputEnded_) {
            // A last line without a line end still counts, once.
            if (pending_.empty()) throw SessionEnded{};
            std::string line = std::move(pending_);
            pending_.clear();
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        pause(std::nullopt);
        char buffer[4096];
        const auto got = ::read(in_, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A read of 0 bytes, or a failure other than the two retried above, counts as the end of
        // input; pending bytes are still handed out on the next turn.
        if (got <= 0) {
            inputEnded_ = true;
            continue;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

// The only waits are the sound timer and the full-screen pause for a key;
// on a terminal that key is Enter.
void ConsoleHost::waitUntil(const std::function<bool()>& done) {
    while (!done()) {
        // Posted tasks go before the timer and the key wait, each turn, until none is left.
        if (posted_.runPending()) continue;
        if (timer_) {
            pause(timer_->due);
            // Moved out and the timer cleared before the call, so that a callback that starts a
            // new timer does not have it erased here.
            auto onTimeout = std::move(timer_->onTimeout);
            timer_.reset();
            onTimeout();
            continue;
        }
        // Without an attached machine nothing can end the pause, so this returns with done() still
        // false.
        if (machine_ == nullptr) return;
        // The machine says this aloud; here the terminal's reader shows it.
        out_ << toUtf8(machine_->getstring(41)) << '\n';
        readLine();
        machine_->keybuffer.assign(1, '\r');  // Enter
    }
}

bool ConsoleHost::askLine(std::string& line) {
    line = fromUtf8(readLine());
    return true;
}

void ConsoleHost::showMessage(const std::string& text) {
    out_.flush();
    err_ << toUtf8(text) << std::endl;
}

// Only one timer is kept: a new one replaces any that is pending.
void ConsoleHost::startTimer(int ms, std::function<void()> onTimeout) {
    timer_ = Timer{std::chrono::steady_clock::now() + std::chrono::milliseconds(ms),
                   std::move(onTimeout)};
}

void ConsoleHost::sleepBlocking(int ms) {
    // Input is not watched here, but a signal still ends the sleep.
    pause(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
}

Date ConsoleHost::today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900, hence the offsets: tm_mon 0 is month 1.
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

void ConsoleHost::printed(const std::string& text, std::uint8_t mode) {
    out_ << toUtf8(text);
    // Mode 0 ends the line; any other mode leaves it open for what follows.
    if (mode == 0) out_ << '\n';
}

void ConsoleHost::endProcess(int exitCode) {
    // Flushed by hand, as std::exit does not run the destructors of local objects.
    out_.flush();
    err_.flush();
    std::exit(exitCode);
}

}  // namespace ulvora
