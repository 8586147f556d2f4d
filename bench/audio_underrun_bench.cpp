// Whether a sound output plays without gaps at a given buffer size (SDL2)
// or length written ahead (the sound server's own client), on a
// real sound server (a private PulseAudio with a null sink, started here and
// ended by its process id): a steady 1 kHz tone is played through the
// device for a while and the null sink's monitor is recorded with parec.
// Every stretch of at least kGapSamples samples at (near) zero inside the
// tone is a gap: the server ran out of data (an underrun). Printed per
// buffer size: the gaps, the time they lost, and the longest span between
// two of the device's callbacks (how late the audio thread ran), and for
// the client the underruns the server reported. Run it idle and at a load
// (load=N starts N busy processes beside it, ended by their process ids)
// to see what a smaller buffer costs a busy machine.
// It prints figures; nothing passes or fails.
//
// Usage: audio_underrun_bench [seconds per size, default 30] [load=N]
//          [sdl:FRAMES | pulse:FRAMES ...; a bare number is sdl; default
//           sdl:480 sdl:240 pulse:<the client's own length>]
#include <signal.h>
#include <sys/prctl.h>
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
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/audiodevice.h"
#include "audio/pulseaudiodevice.h"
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

std::unique_ptr<AudioDevice> openSdl(int frames) {
    auto device = std::make_unique<AudioDevice>(kRate, frames);
    if (device->driver() != "pulseaudio") throw std::runtime_error("SDL did not take pulseaudio");
    return device;
}

std::unique_ptr<PulseAudioDevice> openClient(int frames) {
    PulseAudioDevice::Options options;
    options.aheadFrames = frames;
    return std::make_unique<PulseAudioDevice>(options);
}

int underrunsOf(const AudioDevice&) {
    return -1;
}
int underrunsOf(const PulseAudioDevice& device) {
    return device.underruns();
}

// Busy processes beside the measurement, ended by their process ids.
class Load {
  public:
    explicit Load(int processes) {
        for (int i = 0; i < processes; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);  // ended with the bench, whatever happens
                volatile unsigned long spin = 0;
                for (;;) spin = spin + 1;
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~Load() {
        for (const pid_t pid : pids_) {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

  private:
    std::vector<pid_t> pids_;
};

template <typename Open>
void measure(const char* output, int frames, std::chrono::seconds length, Open open) {
    const testing::PrivatePulse pulse;
    pulse.useForSdl();
    const auto opened = open(frames);
    auto& device = *opened;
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
        "  %-5s %4d frames (%5.2f ms): %3d gaps, %7.1f ms lost in %.0f s recorded; longest "
        "span between mixed buffers %.1f ms",
        output, frames, 1000.0 * frames / kRate, gaps.count,
        1000.0 * static_cast<double>(gaps.samples) / kRate,
        static_cast<double>(recorded.size()) / kRate,
        std::chrono::duration<double, std::milli>(Clock::duration(longest.load())).count());
    if (underrunsOf(device) >= 0)
        std::printf("; underruns the server told %d", underrunsOf(device));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto length = std::chrono::seconds(argc > 1 ? std::max(1, std::atoi(argv[1])) : 30);
    int load = 0;
    std::vector<std::pair<std::string, int>> sizes;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("load=", 0) == 0) {
            load = std::atoi(arg.c_str() + 5);
        } else if (arg.rfind("pulse:", 0) == 0) {
            sizes.emplace_back("pulse", std::atoi(arg.c_str() + 6));
        } else if (arg.rfind("sdl:", 0) == 0) {
            sizes.emplace_back("sdl", std::atoi(arg.c_str() + 4));
        } else {
            sizes.emplace_back("sdl", std::atoi(arg.c_str()));
        }
    }
    if (sizes.empty()) {
        sizes = {{"sdl", 480}, {"sdl", 240}, {"pulse", PulseAudioDevice::kAheadFrames}};
    }
    try {
        const Load busy(load);
        std::printf(
            "a steady tone through the sound output, %lld s per buffer size, %d busy "
            "processes beside it (frames: SDL2's buffer, or what the client writes ahead):\n",
            static_cast<long long>(length.count()), load);
        for (const auto& [output, frames] : sizes) {
            if (output == "pulse") {
                measure("pulse", frames, length, openClient);
            } else {
                measure("sdl", frames, length, openSdl);
            }
        }
    } catch (const std::exception& error) {
        std::printf("audio underrun bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
