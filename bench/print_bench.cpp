// PRINT of long texts: the time to put 1, 4 and 10 MB answers on the screen
// (wrapping and scrolling), which grows in proportion to the length.
#include <chrono>
#include <cstdio>
#include <string>

#include "runtime/machine.h"
#include "runtime/sounddevice.h"
#include "speech/speechoutput.h"

namespace {

using namespace ulvora;

// Every callback returns at once. askLine reports no line, today gives a default Date, and post
// runs its task inline.
class QuietHost final : public Host {
  public:
    void waitUntil(const std::function<bool()>&) override {}
    void processPendingEvents() override {}
    bool askLine(std::string&) override { return false; }
    void showMessage(const std::string&) override {}
    void startTimer(int, std::function<void()>) override {}
    void stopTimer() override {}
    void sleepBlocking(int) override {}
    Date today() override { return {}; }
    [[noreturn]] void endProcess(int code) override { std::exit(code); }
    void post(std::function<void()> task) override { task(); }
    void wake() override {}
};

}  // namespace

int main() {
    QuietHost host;
    NoSpeech speech;
    NoSoundDevice sound;
    Machine machine(host, speech, sound);
    machine.setprintsilent(2);  // scrolling, nothing spoken
    std::printf("print_bench: PRINT of one long text (scrolling screen)\n");
    // The sizes are decimal: 1u gives 1,000,000 bytes of 'x'.
    for (const std::size_t megabytes : {1u, 4u, 10u}) {
        const std::string text(megabytes * 1000 * 1000, 'x');
        const auto start = std::chrono::steady_clock::now();
        // Each size is one print call on the same machine, so the screen left by the previous size
        // carries into the next.
        machine.print(text, 0);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // The printed duration is wall time on steady_clock, in seconds.
        std::printf("  %2zu MB: %.3f s\n", megabytes, took.count());
    }
    return 0;
}
