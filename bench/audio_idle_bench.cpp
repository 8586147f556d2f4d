// The sound outputs against a real sound server (a private PulseAudio with a
// null sink, started here and ended by its process id):
//  - processor use of this process and of the server while nothing plays:
//    the SDL2 device closed when idle (its way) and kept open, and the
//    sound server's own client with its stream corked when idle;
//  - the latency of the first sample of a one-shot and of a PCM stream
//    (the speech engine's way) after 10 s of silence: to the first buffer
//    that mixes it, and, with the null sink's monitor recorded by parec, to
//    the first sample heard there;
//  - the time the output takes to open at start-up.
// It prints figures; nothing passes or fails.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/audiodevice.h"
#include "audio/pulseaudiodevice.h"
#include "bench/processtime.h"
#include "tests/audio/privatepulse.h"

namespace {

using namespace ulvora;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Measures, against a private PulseAudio null sink, how much processor this program and the sound
// server use while nothing plays, how long the first sample takes after a silence, and how long
// the output takes to open. main times five SDL2 device openings, runs idleUse on each output,
// then runs firstSample twice for each kind of sound in each case. FirstMixed hooks the device's
// monitor to time the first mixed buffer that is not silent. MonitorRecorder runs parec in a child
// process, with a reader thread, to time when sound reaches the sink's monitor. Both are armed
// just before the sound is asked for, then polled for up to 3 s. kSilence is both the idle
// measuring window and the wait before each latency trial.
constexpr auto kSilence = 10s;

double msSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Sorts a copy and takes the upper middle for even counts: for {4, 9}, index 1 gives 9. An empty
// list gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Records the null sink's monitor with parec and notes when the first loud
// 5 ms after a mark arrives.
class MonitorRecorder {
  public:
    // The child's stdout becomes the pipe's writing end and the parent keeps the reading end. The
    // half-second sleep at the end gives parec time to start before the first mark.
    MonitorRecorder() {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            execlp("parec", "parec", "-d", "nullsink.monitor", "--raw", "--format=s16le",
                   "--rate=22050", "--channels=1", "--latency-msec=5", static_cast<char*>(nullptr));
            // If exec fails, the child leaves at once and never runs the bench's own code. The
            // pipe then reaches end of file and the reader stops.
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
        reader_ = std::thread([this] { read(); });
        std::this_thread::sleep_for(500ms);
    }
    // parec is ended before the join: its exit closes the pipe's writing end, so read() sees end
    // of file and returns. Joining first would block while parec kept writing.
    ~MonitorRecorder() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        reader_.join();
        close(fd_);
    }
    // heard_ is cleared before arming, so the previous trial's result cannot be taken for this
    // one.
    void arm() {
        heard_ = false;
        armed_ = true;
    }
    // Waits up to 3 s for the sound; the time it arrived, if it did.
    std::optional<Clock::time_point> heard() {
        // At most 3000 sleeps of 1 ms, so the wait lasts at least 3 s when nothing is heard.
        for (int i = 0; i < 3000 && !heard_; ++i) std::this_thread::sleep_for(1ms);
        if (!heard_) return std::nullopt;
        return at_;
    }

  private:
    void read() {
        // 110 samples at 22050 Hz is about 4.99 ms. Each s16le sample is 2 bytes.
        std::vector<std::int16_t> chunk(110);  // 5 ms
        for (;;) {
            const auto got = ::read(fd_, chunk.data(), chunk.size() * 2);
            if (got <= 0) return;
            const auto now = Clock::now();
            double sum = 0;
            // A short read is measured over the samples it holds; an odd trailing byte is dropped.
            const auto n = static_cast<std::size_t>(got) / 2;
            for (std::size_t i = 0; i < n; ++i) sum += double(chunk[i]) * chunk[i];
            // The result is RMS as a fraction of full scale. max(1, n) avoids dividing by zero
            // when a read returns a single byte.
            const double rms = std::sqrt(sum / double(std::max<std::size_t>(1, n))) / 32768.0;
            // Only the first loud chunk after arm() counts, and disarming keeps later chunks from
            // moving at_. The time is when the read returned, so it is only as fine as one chunk,
            // about 5 ms.
            if (armed_ && !heard_ && rms > 0.003) {  // -50 dBFS
                at_ = now;
                heard_ = true;
                armed_ = false;
            }
        }
    }
    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
    std::atomic<bool> armed_{false};
    std::atomic<bool> heard_{false};
    Clock::time_point at_;
};

// Notes the start of the first mixed buffer holding sound after a mark.
struct FirstMixed {
    std::atomic<bool> armed{false};
    std::atomic<bool> seen{false};
    Clock::time_point at;
    template <typename Device>
    void attach(Device& device) {
        // The time is taken as the callback starts, before the buffer is scanned. Any sample not
        // exactly zero counts as sound.
        device.setMonitor([this](std::span<const float> stereo, std::int64_t) {
            if (!armed || seen) return;
            const auto now = Clock::now();
            if (std::any_of(stereo.begin(), stereo.end(), [](float s) { return s != 0.0f; })) {
                at = now;
                seen = true;
            }
        });
    }
    void arm() {
        seen = false;
        armed = true;
    }
    bool wait() {
        for (int i = 0; i < 3000 && !seen; ++i) std::this_thread::sleep_for(1ms);
        return seen;
    }
};

// 4800 samples at 48000 Hz is 100 ms. A 48-sample period gives 1 kHz at half amplitude.
std::shared_ptr<const Wave> tone() {
    auto wave = std::make_shared<Wave>();
    wave->name = "tone";
    wave->sampleRate = 48000;
    for (int i = 0; i < 4800; ++i)
        wave->samples.push_back(static_cast<float>(0.5 * std::sin(i * 2 * M_PI / 48)));
    return wave;
}

// The overload is chosen by device type, so each output reports its own idle state after the
// silence.
std::string stateOf(const AudioDevice& device) {
    return device.isOpen() ? "device open" : "device closed";
}
std::string stateOf(const PulseAudioDevice& device) {
    return device.isCorked() ? "stream corked" : "stream playing";
}

template <typename Device>
void idleUse(const char* what, Device& device, pid_t server) {
    // Sound is played once and 3 s pass before counting, so the device reaches its idle state
    // (closed or corked) after real use.
    device.mixer().playOnce(tone(), 0, device.clock());  // something played, then silence
    std::this_thread::sleep_for(3s);                     // the server pulls; the grace passes
    // Processor seconds are read before and after the silence. Their growth divided by the wall
    // time is a share of one core: 0.05 s over 10 s prints 0.50 %.
    const double self0 = ulvora::bench::processseconds(getpid());
    const double server0 = ulvora::bench::processseconds(server);
    const auto start = Clock::now();
    std::this_thread::sleep_for(kSilence);
    const double wall = msSince(start, Clock::now()) / 1000.0;
    std::printf("  %-44s program %5.2f %%, sound server %5.2f %% of a core (%s)\n", what,
                100.0 * (ulvora::bench::processseconds(getpid()) - self0) / wall,
                100.0 * (ulvora::bench::processseconds(server) - server0) / wall,
                stateOf(device).c_str());
}

struct Latency {
    std::vector<double> mixed;
    std::vector<double> heard;
};

template <typename Device>
void firstSample(Device& device, FirstMixed& mixed, MonitorRecorder* recorder, bool stream,
                 Latency& latency) {
    // Each trial starts after kSilence, so the device is back in its idle state.
    std::this_thread::sleep_for(kSilence);
    mixed.arm();
    if (recorder) recorder->arm();
    // The start time is taken after both markers are armed and before the sound is asked for.
    const auto asked = Clock::now();
    std::shared_ptr<PcmStream> pcm;
    if (stream) {
        // 2205 samples at 22050 Hz make 100 ms. A period of 22.05 samples is 1 kHz, and 16000 is
        // about half of full scale. finish() ends the stream after these samples.
        pcm = device.mixer().openStream(22050, {});
        std::vector<std::int16_t> samples(2205);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<std::int16_t>(16000 * std::sin(double(i) * 2 * M_PI / 22.05));
        }
        pcm->push(samples);
        pcm->finish();
    } else {
        device.mixer().playOnce(tone(), 0, device.clock());
    }
    // A trial with no sound within 3 s adds nothing, so a list can be shorter than the number of
    // trials.
    if (mixed.wait()) latency.mixed.push_back(msSince(asked, mixed.at));
    if (recorder) {
        if (const auto heard = recorder->heard()) latency.heard.push_back(msSince(asked, *heard));
    }
}

void printLatency(const char* what, const Latency& latency) {
    std::printf("  %-44s mixed after", what);
    for (double ms : latency.mixed) std::printf(" %.1f", ms);
    std::printf(" ms (median %.1f)", median(latency.mixed));
    if (!latency.heard.empty()) {
        std::printf("; heard at the monitor after");
        for (double ms : latency.heard) std::printf(" %.1f", ms);
        std::printf(" ms (median %.1f)", median(latency.heard));
    }
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main() {
    // Line buffering lets each figure appear as soon as it is printed, even through a pipe.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const ulvora::testing::PrivatePulse pulse;
    pulse.useForSdl();
    std::printf("sound output against a private PulseAudio null sink (server pid %d)\n",
                static_cast<int>(pulse.pid()));

    std::vector<double> opening;
    // Each device is built and destroyed within one pass, and only its construction is timed.
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        AudioDevice device;
        opening.push_back(msSince(start, Clock::now()));
    }
    std::printf("  opening the output (SDL init + open)       ");
    for (double ms : opening) std::printf(" %.1f", ms);
    std::printf(" ms (median %.1f)\n", median(opening));

    std::printf("processor use over %lld s of silence:\n",
                static_cast<long long>(kSilence.count()));
    {
        AudioDevice device(AudioDevice::kRate, AudioDevice::kBufferFrames, AudioDevice::kIdleGrace);
        idleUse("SDL2: device closed when idle (after its grace)", device, pulse.pid());
    }
    {
        // An hour's grace keeps the device from closing during the 3 s plus kSilence that idleUse
        // waits.
        AudioDevice device(AudioDevice::kRate, AudioDevice::kBufferFrames, std::chrono::hours(1));
        idleUse("SDL2: device kept open", device, pulse.pid());
    }
    {
        PulseAudioDevice device;
        idleUse("client: stream corked when idle", device, pulse.pid());
    }

    std::printf("first sample after %lld s of silence:\n",
                static_cast<long long>(kSilence.count()));
    {
        AudioDevice device;
        FirstMixed mixed;
        mixed.attach(device);
        Latency shot;
        Latency stream;
        // The one-shot and stream trials alternate on one device, and each waits its own silence
        // first.
        for (int i = 0; i < 2; ++i) {
            firstSample(device, mixed, nullptr, false, shot);
            firstSample(device, mixed, nullptr, true, stream);
        }
        printLatency("SDL2: one-shot, no one else on the sink", shot);
        printLatency("SDL2: stream, no one else on the sink", stream);
    }
    {
        // The recorder is started before the device, after its half-second wait, so it is
        // recording before the first mark.
        MonitorRecorder recorder;
        AudioDevice device;
        FirstMixed mixed;
        mixed.attach(device);
        Latency shot;
        Latency stream;
        for (int i = 0; i < 2; ++i) {
            firstSample(device, mixed, &recorder, false, shot);
            firstSample(device, mixed, &recorder, true, stream);
        }
        printLatency("SDL2: one-shot, monitor recorded", shot);
        printLatency("SDL2: stream, monitor recorded", stream);
    }
    {
        MonitorRecorder recorder;
        PulseAudioDevice device;
        FirstMixed mixed;
        mixed.attach(device);
        Latency shot;
        Latency stream;
        for (int i = 0; i < 2; ++i) {
            firstSample(device, mixed, &recorder, false, shot);
            firstSample(device, mixed, &recorder, true, stream);
        }
        printLatency("client: one-shot, monitor recorded", shot);
        printLatency("client: stream, monitor recorded", stream);
    }
    return 0;
}
