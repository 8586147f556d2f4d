/*
 * Turns the termination signals into a readable pipe: the handler records the first signal and
 * writes a byte, and the console host polls the read end and asks received() which signal ended
 * the session.
 */
#include "app/consolesignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <stdexcept>

namespace ulvora {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int writeEnd = -1;            // what the handler writes to
std::atomic<int> arrived{0};  // the first signal that arrived

extern "C" void onSessionSignal(int signal) {
    int none = 0;
    // Only the first signal is kept; later ones still write their byte.
    arrived.compare_exchange_strong(none, signal);
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(writeEnd, &byte, 1);
}

}  // namespace

ConsoleSignals::ConsoleSignals() {
    // Non-blocking, so that a full pipe cannot stall the handler's write.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("cannot create the pipe for termination signals");
    }
    writeEnd = pipe_[1];
    struct sigaction action {};
    action.sa_handler = onSessionSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

ConsoleSignals::~ConsoleSignals() {
    // Default handlers return before the write end is forgotten and closed.
    for (int signal : kSignals) std::signal(signal, SIG_DFL);
    writeEnd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

int ConsoleSignals::received() const {
    return arrived.load();
}

}  // namespace ulvora
