// The console front end's host: printed text goes to standard output as
// UTF-8 lines, each INPUT line is read from standard input, messages go to
// standard error. Standard input ending, or a signal that ends the session,
// is the input dialog's exit button: the session ends where it waits.
#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/consolesignals.h"
#include "runtime/host.h"
#include "runtime/machine.h"
#include "runtime/postedtasks.h"

namespace ulvora {

// Thrown out of the run when the session ends while the machine waits: at
// the end of standard input (signal 0) or on a termination signal. The
// front end catches it, saves the memory image and ends.
struct SessionEnded {
    int signal = 0;
};

class ConsoleHost : public Host {
  public:
    // Reads lines from the file descriptor `in`; `signals` ends the waits.
    ConsoleHost(int in, std::ostream& out, std::ostream& err, const ConsoleSignals& signals);

    // The machine whose keybuffer this host fills.
    void attach(Machine& machine) { machine_ = &machine; }

    void waitUntil(const std::function<bool()>& done) override;
    void processPendingEvents() override {}
    bool askLine(std::string& line) override;
    void showMessage(const std::string& text) override;
    void startTimer(int ms, std::function<void()> onTimeout) override;
    void stopTimer() override { timer_.reset(); }
    void sleepBlocking(int ms) override;
    Date today() override;
    void printed(const std::string& text, std::uint8_t mode) override;
    [[noreturn]] void endProcess(int exitCode) override;
    void post(std::function<void()> task) override { posted_.post(std::move(task)); }
    void wake() override { posted_.wake(); }

  private:
    struct Timer {
        std::chrono::steady_clock::time_point due;
        std::function<void()> onTimeout;
    };
    // One line without its line end; throws SessionEnded at the end of
    // input or on a signal.
    std::string readLine();
    // Blocks until `deadline` (or, without one, until input is readable);
    // throws SessionEnded when a signal arrives meanwhile. True when input
    // is readable.
    bool pause(std::optional<std::chrono::steady_clock::time_point> deadline);

    int in_;
    std::ostream& out_;
    std::ostream& err_;
    const ConsoleSignals& signals_;
    std::string pending_;  // bytes read after the last line handed out
    bool inputEnded_ = false;
    Machine* machine_ = nullptr;
    std::optional<Timer> timer_;
    PostedTasks posted_;
};

}  // namespace ulvora
