// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C, the terminal
// closing) for a front end without an event loop library: each signal
// writes a byte into a pipe whose read end the front end polls while it
// waits, so that it can end the session the way it ends any other: saving
// the memory image first.
#pragma once

namespace ulvora {

class ConsoleSignals {
  public:
    // Only one instance may exist: the signal handlers write to its pipe.
    ConsoleSignals();
    ~ConsoleSignals();
    ConsoleSignals(const ConsoleSignals&) = delete;
    ConsoleSignals& operator=(const ConsoleSignals&) = delete;

    // Readable when a signal has arrived.
    int fd() const { return pipe_[0]; }
    // The signal that arrived, or 0; the byte stays in the pipe, so the
    // pipe stays readable.
    int received() const;

  private:
    int pipe_[2] = {-1, -1};
};

}  // namespace ulvora
