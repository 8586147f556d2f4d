// The output on the sound server's own client library, against a private
// PulseAudio whose null sink plays in real time and whose monitor is
// recorded: what is heard there, never how long anything took.
#include "audio/pulseaudiodevice.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/audiodevice.h"
#include "audio/outputchoice.h"
#include "privatepulse.h"

namespace ulvora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A tone of `ms` milliseconds at 48,000 Hz, full cycles, half scale.
std::shared_ptr<const Wave> toneWave(const std::string& name, double hertz, int ms) {
    Wave wave{name, 48000, false, {}};
    const int count = ms * 48;
    for (int i = 0; i < count; ++i) {
        wave.samples.push_back(static_cast<float>(
            0.5 * std::sin(2.0 * std::numbers::pi * hertz * static_cast<double>(i) / 48000.0)));
    }
    return std::make_shared<const Wave>(std::move(wave));
}

// parec of the null sink's monitor (mono, 48,000 Hz), every sample kept and
// dated: the monitor hands samples over in real time, so a read at t ending
// with sample n bounds when sample 0 was played (no later than t - n/rate);
// the smallest bound of all reads dates the recording (the read that waited
// least). Samples are dated up to the sink's own latency early.
class Monitor {
  public:
    static constexpr int kRate = 48000;
    static constexpr int kLoud = 100;  // -50 dBFS

    explicit Monitor(const testing::PrivatePulse& pulse) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            setenv("PULSE_SERVER", pulse.server().c_str(), 1);
            execlp("parec", "parec", "-d", "nullsink.monitor", "--raw", "--format=s16le",
                   "--rate=48000", "--channels=1", "--latency-msec=5", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
        reader_ = std::thread([this] {
            std::int16_t chunk[2048];
            for (;;) {
                const auto got = ::read(fd_, chunk, sizeof chunk);
                if (got <= 0) return;
                const auto now = Clock::now();
                const std::lock_guard lock(mutex_);
                samples_.insert(samples_.end(), chunk, chunk + got / 2);
                const auto origin = now - since(samples_.size());
                if (!origin_ || origin < *origin_) origin_ = origin;
            }
        });
        // Recording once the first samples come.
        const auto giveUp = Clock::now() + 10s;
        while (count() < kRate / 20 && Clock::now() < giveUp) std::this_thread::sleep_for(5ms);
    }
    ~Monitor() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        reader_.join();
        close(fd_);
    }
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    std::size_t count() const {
        const std::lock_guard lock(mutex_);
        return samples_.size();
    }
    // Waits (bounded) until the recording has passed `t`.
    void waitPast(Clock::time_point t) const {
        const auto giveUp = Clock::now() + 10s;
        while (Clock::now() < giveUp) {
            {
                const std::lock_guard lock(mutex_);
                if (origin_ && *origin_ + since(samples_.size()) > t) return;
            }
            std::this_thread::sleep_for(5ms);
        }
    }
    // Loud samples played in [from, to).
    std::size_t loudBetween(Clock::time_point from, Clock::time_point to) const {
        const std::lock_guard lock(mutex_);
        std::size_t loud = 0;
        for (std::size_t n = indexAt(from); n < std::min(indexAt(to), samples_.size()); ++n)
            if (std::abs(int{samples_[n]}) >= kLoud) ++loud;
        return loud;
    }
    // The largest step from one sample to the next among those played in
    // [from, to): a click is a step no tone of the test makes.
    int largestStep(Clock::time_point from, Clock::time_point to) const {
        const std::lock_guard lock(mutex_);
        int largest = 0;
        for (std::size_t n = std::max<std::size_t>(1, indexAt(from));
             n < std::min(indexAt(to), samples_.size()); ++n)
            largest = std::max(largest, std::abs(int{samples_[n]} - int{samples_[n - 1]}));
        return largest;
    }
    // The loud stretches (gaps under `bridge` samples joined) after `from`,
    // as [first, last] sample indices.
    std::vector<std::pair<std::size_t, std::size_t>> stretchesAfter(Clock::time_point from,
                                                                    std::size_t bridge) const {
        const std::lock_guard lock(mutex_);
        std::vector<std::pair<std::size_t, std::size_t>> stretches;
        for (std::size_t n = indexAt(from); n < samples_.size(); ++n) {
            if (std::abs(int{samples_[n]}) < kLoud) continue;
            if (!stretches.empty() && n - stretches.back().second <= bridge) {
                stretches.back().second = n;
            } else {
                stretches.emplace_back(n, n);
            }
        }
        return stretches;
    }
    // Waits (bounded) until something loud has been recorded after `from`.
    bool heardAfter(Clock::time_point from, std::chrono::milliseconds timeout) const {
        const auto giveUp = Clock::now() + timeout;
        for (;;) {
            if (!stretchesAfter(from, 0).empty()) return true;
            if (Clock::now() > giveUp) return false;
            std::this_thread::sleep_for(5ms);
        }
    }

  private:
    static Clock::duration since(std::size_t samples) {
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(samples) / kRate));
    }
    std::size_t indexAt(Clock::time_point t) const {
        if (!origin_ || t <= *origin_) return 0;
        return static_cast<std::size_t>(std::chrono::duration<double>(t - *origin_).count() *
                                        kRate);
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    std::optional<Clock::time_point> origin_;
};

// Waits (bounded, no time assertion) for a condition.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = 10s) {
    const auto giveUp = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > giveUp) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The output's stream as the server lists it (pactl list sink-inputs).
std::string sinkInputs(const testing::PrivatePulse& pulse) {
    const std::string command = "PULSE_SERVER='" + pulse.server() + "' pactl list sink-inputs";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

// A null sink just started renders a new stream far ahead (it reports
// seconds of latency) until it settles on the latency the stream asked for;
// what it has rendered ahead meanwhile reaches its monitor at once, and no
// client can take that back. The cuts are made once it has settled.
constexpr auto kSettle = 2s;

class PulseAudioDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("PULSE_SERVER", pulse.server().c_str(), 1); }
    void TearDown() override { unsetenv("PULSE_SERVER"); }
    testing::PrivatePulse pulse;
};

// Written far ahead (half a second), a cut must still silence the sink at
// once: what the server holds is taken back, faded without a click, and the
// next sound plays whole from its first frame.
TEST_F(PulseAudioDeviceTest, CutDropsWhatTheServerHoldsAndTheNextSoundIsWhole) {
    PulseAudioDevice::Options options;
    options.aheadFrames = 24000;
    PulseAudioDevice device(options);
    Monitor monitor(pulse);
    Mixer& mixer = device.mixer();

    mixer.startLooped({{toneWave("hum", 500, 100), 48000.0}}, 0, -1, device.clock());
    ASSERT_TRUE(monitor.heardAfter(Clock::now() - 1s, 5s)) << "the tone was never heard";
    std::this_thread::sleep_for(kSettle);
    const auto cut = Clock::now();
    mixer.stopWaves({"hum"}, device.clock());
    // Half a second was written ahead: without taking it back the sink
    // would sound until then. A generous margin for a busy machine.
    const auto margin = 150ms;
    monitor.waitPast(cut + 600ms);
    EXPECT_EQ(monitor.loudBetween(cut + margin, cut + 600ms), 0u)
        << "the sink still sounded after the cut";
    // The tone's own largest step: 0.5 * 2 pi * 500 / 48,000 of full scale,
    // about 1,070. A wave cut off mid-swing steps by up to half full scale.
    EXPECT_LT(monitor.largestStep(cut - 200ms, cut + 600ms), 2000) << "the cut clicked";

    const auto wave = toneWave("beep", 1000, 200);
    const auto asked = Clock::now();
    const OneShot shot = mixer.playOnce(wave, 0, device.clock());
    device.waitUntilPlayed(shot);
    monitor.waitPast(Clock::now() + 600ms);
    const auto stretches = monitor.stretchesAfter(asked - 20ms, 48);
    ASSERT_EQ(stretches.size(), 1u) << "the sound after the cut was not heard as one";
    const std::size_t heard = stretches[0].second - stretches[0].first + 1;
    // Whole: all of its 200 ms, less the quiet edges of a sine's first and
    // last cycles.
    EXPECT_GE(heard, wave->samples.size() - 48) << heard;
    EXPECT_LE(heard, wave->samples.size() + 48) << heard;
}

// A speech stream cut while it plays is silenced the same way.
TEST_F(PulseAudioDeviceTest, CutStreamFallsSilent) {
    PulseAudioDevice::Options options;
    options.aheadFrames = 24000;
    PulseAudioDevice device(options);
    Monitor monitor(pulse);
    auto stream = device.mixer().openStream(22050, {});
    std::vector<std::int16_t> pcm(22050 * 5);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(12000 * std::sin(static_cast<double>(i) * 0.2));
    stream->push(pcm);
    stream->finish();
    ASSERT_TRUE(monitor.heardAfter(Clock::now() - 1s, 5s)) << "the speech was never heard";
    std::this_thread::sleep_for(kSettle);
    const auto cut = Clock::now();
    stream->cut();
    monitor.waitPast(cut + 600ms);
    EXPECT_EQ(monitor.loudBetween(cut + 150ms, cut + 600ms), 0u);
}

// Quiet, the stream is corked (neither side wakes); a sound uncorks it and
// is heard; the server lists the stream under the program's name.
TEST_F(PulseAudioDeviceTest, CorkedWhileQuietAndNamedAfterTheProgram) {
    PulseAudioDevice::Options options;
    options.idleGrace = 100ms;
    PulseAudioDevice device(options);
    Monitor monitor(pulse);

    const auto listedCorked = [this](const char* state) {
        return eventually([&] {
            const std::string listed = sinkInputs(pulse);
            return listed.find(std::string("Corked: ") + state) != std::string::npos;
        });
    };
    EXPECT_TRUE(device.isCorked());
    EXPECT_TRUE(listedCorked("yes"));
    const std::string listed = sinkInputs(pulse);
    EXPECT_NE(listed.find("application.name = \"Ulvora\""), std::string::npos) << listed;
    EXPECT_NE(listed.find("media.name = \"Ulvora\""), std::string::npos) << listed;

    device.mixer().startLooped({{toneWave("hum", 500, 100), 48000.0}}, 0, -1, device.clock());
    EXPECT_FALSE(device.isCorked());
    EXPECT_TRUE(listedCorked("no"));
    EXPECT_TRUE(monitor.heardAfter(Clock::now() - 1s, 5s));
    device.mixer().stopWaves({"hum"}, device.clock());
    EXPECT_TRUE(eventually([&] { return device.isCorked(); }));
    EXPECT_TRUE(listedCorked("yes"));

    const OneShot shot = device.mixer().playOnce(toneWave("beep", 1000, 50), 0, device.clock());
    device.waitUntilPlayed(shot);
    EXPECT_TRUE(shot.played());
    EXPECT_EQ(device.timesConnected(), 1);
}

// The server restarted while a sound plays: no wait hangs meanwhile, the
// output connects to the new server, and the next sound is heard there.
TEST_F(PulseAudioDeviceTest, ServerRestartedMidSoundAndTheNextSoundIsHeard) {
    PulseAudioDevice device;
    {
        Monitor monitor(pulse);
        device.mixer().startLooped({{toneWave("hum", 500, 100), 48000.0}}, 0, -1, device.clock());
        ASSERT_TRUE(monitor.heardAfter(Clock::now() - 1s, 5s));
    }
    pulse.restart();
    // Asked while the server may still be away: the wait ends all the same.
    auto waited = std::async(std::launch::async, [&device] {
        const OneShot shot = device.mixer().playOnce(toneWave("beep", 1000, 50), 0, device.clock());
        device.waitUntilPlayed(shot);
        return shot.played();
    });
    ASSERT_EQ(waited.wait_for(10s), std::future_status::ready) << "a wait hung on the server";
    EXPECT_TRUE(waited.get());
    ASSERT_TRUE(eventually([&] { return device.timesConnected() == 2 && device.isConnected(); }))
        << "the output did not connect again";

    Monitor monitor(pulse);
    device.mixer().stopWaves({"hum"}, device.clock());
    const auto asked = Clock::now();
    const OneShot shot = device.mixer().playOnce(toneWave("beep", 1000, 200), 0, device.clock());
    device.waitUntilPlayed(shot);
    EXPECT_TRUE(monitor.heardAfter(asked, 5s)) << "nothing heard on the new server";
}

// The choice of output: the client where the server answers and no other SDL
// driver is named; SDL2 otherwise, saying why when the client was wanted.
TEST_F(PulseAudioDeviceTest, OutputIsChosenByServerAndEnvironment) {
    struct Case {
        const char* forced;     // ULVORA_AUDIO
        const char* sdlDriver;  // SDL_AUDIODRIVER
        bool server;            // a server answers
        bool client;            // the client output is chosen
        bool said;              // a note says why not the first choice
    };
    // clang-format off
    const Case cases[] = {
        {nullptr, "dummy",      true,  false, false},
        {nullptr, "pulseaudio", true,  true,  false},
        {nullptr, nullptr,      true,  true,  false},
        {"pulse", "dummy",      true,  true,  false},
        {"sdl",   "pulseaudio", true,  false, false},
        {"pulse", "dummy",      false, false, true},
        {nullptr, nullptr,      false, false, true},
    };
    // clang-format on
    const auto set = [](const char* name, const char* value) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    };
    for (const Case& c : cases) {
        set("ULVORA_AUDIO", c.forced);
        set("SDL_AUDIODRIVER", c.sdlDriver);
        const std::string server =
            c.server ? pulse.server() : "unix:" + (pulse.folder() / "none").string();
        setenv("PULSE_SERVER", server.c_str(), 1);
        const ChosenOutput chosen = openAudioOutput();
        const std::string what = std::string(c.forced ? c.forced : "-") + " " +
                                 (c.sdlDriver ? c.sdlDriver : "-") + (c.server ? " server" : "");
        EXPECT_EQ(dynamic_cast<PulseAudioDevice*>(chosen.output.get()) != nullptr, c.client)
            << what;
        EXPECT_EQ(!chosen.note.empty(), c.said) << what << ": " << chosen.note;
    }
    unsetenv("ULVORA_AUDIO");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace ulvora
