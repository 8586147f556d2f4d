// Whether the sound output plays without gaps at a given buffer size, on a
// real sound server (a private PulseAudio with a null sink, started here and
// ended by its process id): a steady 1 kHz tone is played through the
// device for a while and the null sink's monitor is recorded with parec.
// Every stretch of at least kGapSamples samples at (near) zero inside the
// tone is a gap: the server ran out of data (an underrun). Printed per
// buffer size: the gaps, the time they lost, and the longest span between
// two of the device's callbacks (how late the audio thread ran). Run it
// idle and beside a build to see what a smaller buffer costs a busy machine.
// It prints figures; nothing passes or fails.
//
// Usage: audio_underrun_bench [seconds per size, default 30] [buffer frames ...; default 480 240]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "audio/audiodevice.h"
#include "tests/audio/privatepulse.h"

namespace {

using namespace ulvora;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr int kGapSamples = 10;          // about 0.2 ms: a 1 kHz sine is never that long near zero
constexpr std::int16_t kNearZero = 300;  // -40 dBFS against the tone's -6 dBFS
constexpr auto kSettle = 3s;  // a new stream on a fresh null sink can wait 2 s to be pulled

// parec of the null sink's monitor at the device's rate, mono, kept whole.
class Recording {
  public:
    Recording() {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            execlp("parec", "parec", "-d", "nullsink.monitor", "--raw", "--format=s16le",
                   "--rate=48000", "--channels=1", "--latency-msec=4", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
        reader_ = std::thread([this] {
            std::int16_t chunk[4096];
            for (;;) {
                const auto got = ::read(fd_, chunk, sizeof chunk);
                if (got <= 0) return;
                samples_.insert(samples_.end(), chunk, chunk + got / 2);
            }
        });
    }
    // Ends parec; what it recorded.
    std::vector<std::int16_t> stop() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        reader_.join();
        close(fd_);
        return std::move(samples_);
    }

  private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
    std::vector<std::int16_t> samples_;
};

std::shared_ptr<const Wave> tone() {
    auto wave = std::make_shared<Wave>();
    wave->name = "tone";
    wave->sampleRate = kRate;
    wave->looped = true;
    for (int i = 0; i < kRate / 10; ++i)  // 100 whole cycles: the loop joins without a step
        wave->samples.push_back(static_cast<float>(0.5 * std::sin(i * 2 * M_PI / 48)));
    return wave;
}

struct Gaps {
    int count = 0;
    long long samples = 0;
};

// Gaps inside the tone: from its first loud sample to its last.
Gaps gapsIn(const std::vector<std::int16_t>& recorded) {
    const auto loud = [](std::int16_t s) { return std::abs(int{s}) >= kNearZero; };
    const auto first = std::find_if(recorded.begin(), recorded.end(), loud);
    const auto last = std::find_if(recorded.rbegin(), recorded.rend(), loud).base();
    Gaps gaps;
    auto from = first + std::min<std::ptrdiff_t>(kRate, last - first);  // kSettle
    long long run = 0;
    for (auto it = from; it < last; ++it) {
        if (!loud(*it)) {
            ++run;
            continue;
        }
        if (run >= kGapSamples) {
            ++gaps.count;
            gaps.samples += run;
        }
        run = 0;
    }
    return gaps;
}

void measure(int frames, std::chrono::seconds length) {
    const testing::PrivatePulse pulse;
    pulse.useForSdl();
    AudioDevice device(kRate, frames);
    if (device.driver() != "pulseaudio") throw std::runtime_error("SDL did not take pulseaudio");
    std::atomic<long long> lastCallback{0};
    std::atomic<long long> longest{0};
    std::atomic<bool> counting{false};
    device.setMonitor([&](std::span<const float>, std::int64_t) {
        const long long now = Clock::now().time_since_epoch().count();
        const long long before = lastCallback.exchange(now);
        if (counting && before != 0) longest = std::max<long long>(longest, now - before);
    });
    Recording recording;
    std::this_thread::sleep_for(300ms);
    device.mixer().startLooped({{tone(), double{kRate}}}, 0, -1, device.clock());
    std::this_thread::sleep_for(kSettle);
    counting = true;
    std::this_thread::sleep_for(length);
    counting = false;
    device.mixer().stopWaves({"tone"}, device.clock());
    std::this_thread::sleep_for(300ms);
    const auto recorded = recording.stop();
    const Gaps gaps = gapsIn(recorded);
    std::printf(
        "  %4d frames (%5.2f ms): %3d gaps, %7.1f ms lost in %.0f s recorded; longest "
        "span between callbacks %.1f ms\n",
        frames, 1000.0 * frames / kRate, gaps.count,
        1000.0 * static_cast<double>(gaps.samples) / kRate,
        static_cast<double>(recorded.size()) / kRate,
        std::chrono::duration<double, std::milli>(Clock::duration(longest.load())).count());
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto length = std::chrono::seconds(argc > 1 ? std::max(1, std::atoi(argv[1])) : 30);
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {480, 240};
    try {
        std::printf("a steady tone through the sound output, %lld s per buffer size:\n",
                    static_cast<long long>(length.count()));
        for (const int frames : sizes) measure(frames, length);
    } catch (const std::exception& error) {
        std::printf("audio underrun bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
