// The voice engine path as a user feels it: from a key's echo (speakkey) to
// its first sample mixed for the sound device, from stopspeech to the first
// silent buffer, and the processor time while a long text is read. The
// output is the program's own (SDL2: the sound server when there is one,
// else the silent driver, which pulls in real time all the same).
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "l10n/cp1250.h"
#include "audio/audiodevice.h"
#include "speech/espeakengine.h"
#include "runtime/host.h"
#include "runtime/machine.h"
#include "runtime/postedtasks.h"
#include "speech/speech.h"

namespace {

using namespace ulvora;
using Clock = std::chrono::steady_clock;

// Waits run what the engine posts, in real time.
class BenchHost final : public Host {
  public:
    void waitUntil(const std::function<bool()>& done) override {
        while (!done()) {
            if (!posted_.runPending()) posted_.waitFor(std::chrono::milliseconds(50));
        }
    }
    void processPendingEvents() override { posted_.runPending(); }
    bool askLine(std::string&) override { return false; }
    void showMessage(const std::string& text) override {
        std::printf("message: %s\n", text.c_str());
    }
    void startTimer(int ms, std::function<void()> onTimeout) override {
        std::thread([ms, this, onTimeout = std::move(onTimeout)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            post(onTimeout);
        }).detach();
    }
    void stopTimer() override {}
    void sleepBlocking(int ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    Date today() override { return {}; }
    [[noreturn]] void endProcess(int code) override { std::exit(code); }
    void post(std::function<void()> task) override { posted_.post(std::move(task)); }
    void wake() override { posted_.wake(); }

  private:
    PostedTasks posted_;
};

// When, after a reset, the device's mix first had sound, and when its sound
// ended: the end is the last sounding frame of the first buffer that ends
// in silence (a cut fades out within a millisecond of a buffer's start), at
// the device's rate from the moment the audio thread mixed that buffer.
class Watch {
  public:
    void attach(AudioDevice& device) {
        const int rate = device.mixer().deviceRate();
        device.setMonitor([this, rate](std::span<const float> stereo, std::int64_t) {
            const auto now = Clock::now();
            const auto loud = [](float s) { return std::fabs(s) > 1e-4f; };
            const std::size_t frames = stereo.size() / 2;
            std::size_t end = 0;  // the frame after the last sounding one
            for (std::size_t i = 0; i < frames; ++i) {
                if (loud(stereo[2 * i])) end = i + 1;
            }
            const bool endsquiet = frames - end >= frames / 10;
            const std::lock_guard lock(mutex_);
            if (end > 0 && !firstsound_) firstsound_ = now;
            if (endsquiet && sounding_ && !firstsilence_) {
                firstsilence_ = now + std::chrono::microseconds(static_cast<std::int64_t>(end) *
                                                                1'000'000 / rate);
            }
            sounding_ = !endsquiet;
        });
    }
    void reset() {
        const std::lock_guard lock(mutex_);
        firstsound_.reset();
        firstsilence_.reset();
    }
    std::optional<Clock::time_point> firstsound() {
        const std::lock_guard lock(mutex_);
        return firstsound_;
    }
    std::optional<Clock::time_point> firstsilence() {
        const std::lock_guard lock(mutex_);
        return firstsilence_;
    }
    bool sounding() {
        const std::lock_guard lock(mutex_);
        return sounding_;
    }

  private:
    std::mutex mutex_;
    bool sounding_ = false;
    std::optional<Clock::time_point> firstsound_;
    std::optional<Clock::time_point> firstsilence_;
};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void report(const char* what, std::vector<double> values, double goal) {
    if (values.empty()) {
        std::printf("%-44s no measurement\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    std::printf("%-44s median %6.2f ms  max %6.2f ms  (n=%zu, goal <= %.0f ms)\n", what,
                values[values.size() / 2], values.back(), values.size(), goal);
}

template <class Predicate>
bool waitfor(Predicate predicate, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (!predicate()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

double cpuseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
    BenchHost host;
    NoSoundDevice sounds;
    NoSpeech unused;
    Machine machine(host, unused, sounds);
    machine.voiceallowed = true;
    Watch watch;  // outlives the device, whose audio thread writes into it
    AudioDevice device;
    watch.attach(device);
    Speech speech(
        machine, [&] { return openEspeakEngine(host, [&device] { return &device.mixer(); }); },
        nullptr);
    speech.createspeechobjects();
    speech.voicemode = speech.modes().at(0);
    speech.selectvoice();
    std::printf("speech: espeak-ng voice \"%s\" on the %s sound driver%s\n",
                toUtf8(speech.voicemode->szModeName).c_str(), device.driver().c_str(),
                device.isSilent() ? " (silent)" : "");

    // (a) A letter's echo: speakkey to its first sample in the device's mix.
    // The very first text after start-up also loads the voice's data.
    {
        watch.reset();
        const auto pressed = Clock::now();
        speech.speakkey("a");
        if (const auto heard = watch.firstsound())
            std::printf("%-44s %6.2f ms\n", "(a) the first key after start-up",
                        ms(*heard - pressed));
    }
    std::vector<double> echo;
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + (i * 7) % 20));
        watch.reset();
        const auto pressed = Clock::now();
        speech.speakkey(std::string(1, static_cast<char>('a' + i % 26)));
        if (const auto heard = watch.firstsound()) echo.push_back(ms(*heard - pressed));
    }
    report("(a) speakkey to first sample mixed", echo, 12);

    // (b) A key's cut: stopspeech to the first silent buffer.
    const std::string longtext = fromUtf8(
        "Nacházíš se v dlouhé chodbě. Na severu jsou dveře, na jihu schodiště, a v dálce "
        "slyšíš kapat vodu. Po stěnách visí staré obrazy vědců, kteří tu kdysi pracovali.");
    std::vector<double> cut;
    for (int i = 0; i < 30; ++i) {
        watch.reset();
        speech.speaknowait(longtext);
        if (!waitfor([&] { return watch.firstsound().has_value(); }, std::chrono::seconds(2)))
            continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + 17 * i));
        host.processPendingEvents();
        watch.reset();
        const auto pressed = Clock::now();
        speech.stopspeech();
        if (waitfor([&] { return watch.firstsilence().has_value(); }, std::chrono::seconds(1)))
            cut.push_back(ms(*watch.firstsilence() - pressed));
        host.waitUntil([&] { return !speech.ttscentral->Busy(); });
    }
    report("(b) stopspeech to the end of the sound", cut, 10);

    // (d) Processor time while a long text is read to its end.
    std::string paragraph;
    for (int i = 0; i < 4; ++i) paragraph += longtext + " ";
    const double cpu0 = cpuseconds();
    const auto wall0 = Clock::now();
    speech.speakandwait(paragraph);
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    const double cpu = cpuseconds() - cpu0;
    std::printf("%-44s %.2f %% of a core over %.1f s of speech\n",
                "(d) processor use while reading", 100.0 * cpu / wall, wall);
    speech.release();
    return 0;
}
