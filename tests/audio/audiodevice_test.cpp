// The SDL2 output, on the dummy driver (the silent device): it pulls the mix
// in real time, so these tests wait for it, but assert only on samples.
#include "audio/audiodevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "audio/banksounddevice.h"
#include "privatepulse.h"
#include "signal.h"

namespace ulvora {
namespace {

using namespace std::chrono_literals;
using testing::firstSounding;
using testing::lastSounding;
using testing::leftOf;
using testing::peakOf;

const std::filesystem::path kBank = std::filesystem::path(ULVORA_RUN_DIR) / "sounds.dat";

// Keeps everything the device mixes, from the frame the monitor was set on.
class Tap {
  public:
    void attach(AudioDevice& device) {
        device.setMonitor([this](std::span<const float> stereo, std::int64_t first) {
            const std::lock_guard lock(mutex_);
            if (samples_.empty()) first_ = first;
            samples_.insert(samples_.end(), stereo.begin(), stereo.end());
        });
    }
    std::int64_t firstFrame() {
        const std::lock_guard lock(mutex_);
        return first_;
    }
    std::vector<float> left() {
        const std::lock_guard lock(mutex_);
        return leftOf(samples_);
    }
    // The monitor sees a buffer just after the mixer has mixed it: waits
    // (bounded, no time assertion) until it holds every frame mixed so far.
    void catchUp(const Mixer& mixer) {
        const std::int64_t mixed = mixer.framesRendered();
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            {
                const std::lock_guard lock(mutex_);
                const auto frames = static_cast<std::int64_t>(samples_.size() / 2);
                if (first_ + frames >= mixed) return;
            }
            if (std::chrono::steady_clock::now() > giveUp) return;
            std::this_thread::sleep_for(1ms);
        }
    }

  private:
    std::mutex mutex_;
    std::int64_t first_ = 0;
    std::vector<float> samples_;
};

// Waits (without any time assertion) until the device has mixed `frame`.
void mixedPast(Mixer& mixer, std::int64_t frame) {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (mixer.framesRendered() <= frame && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(1ms);
    }
}

// Waits (without any time assertion) until the device is open or closed.
bool becomes(const AudioDevice& device, bool open) {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (device.isOpen() != open && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(1ms);
    }
    return device.isOpen() == open;
}

class AudioDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST(DeviceClock, RunsWithRealTimeButNeverFarPastTheDevice) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point t0{};
    const auto at = [t0](int ms) { return t0 + std::chrono::milliseconds(ms); };
    // 48 frames a millisecond; 20 ms of lead, 100 ms while it opens.
    DeviceClock clock(48000, 960, 4800, t0);
    struct Step {
        const char* what;
        int ms;
        std::int64_t expected;  // the clock at `ms`, after the event
    };
    // clang-format off
    const Step steps[] = {
        {"time",    5,    240},
        {"time",    60,   2880},
        {"time",    400,  4800},  // no pull yet: held at the opening lead
        {"pulled",  400,  4800},
        {"time",    410,  5280},
        {"pulled",  410,  5280},
        {"time",    2400, 6240},  // the server stopped pulling for two seconds
        {"pulled",  2400, 6240},
        {"time",    2410, 6720},
        {"stopped", 2410, 6720},
        {"time",    9000, 6720},  // closed: it stands still
        {"started", 9000, 6720},
        {"time",    9025, 7920},  // opening again counts
        {"pulled",  9030, 8160},
        {"time",    9060, 9120},  // running: the lead again
    };
    // clang-format on
    for (const Step& step : steps) {
        const std::string what = step.what;
        if (what == "pulled") clock.pulled(at(step.ms));
        if (what == "stopped") clock.stopped(at(step.ms));
        if (what == "started") clock.started(at(step.ms));
        EXPECT_EQ(clock.at(at(step.ms)), step.expected) << what << " at " << step.ms;
    }
}

TEST_F(AudioDeviceTest, DummyDriverIsTheSilentDeviceAndSaysSo) {
    AudioDevice device;
    EXPECT_EQ(device.driver(), "dummy");
    EXPECT_TRUE(device.isSilent());
    EXPECT_FALSE(device.silentReason().empty());
    EXPECT_EQ(device.mixer().deviceRate(), 48000);
}

TEST_F(AudioDeviceTest, FallsBackToTheSilentDeviceWhenNoOutputOpens) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioDevice device;
    EXPECT_EQ(device.driver(), "dummy");
    EXPECT_TRUE(device.isSilent());
    EXPECT_NE(device.silentReason().find("no sound output could be opened"), std::string::npos)
        << device.silentReason();
    // It plays all the same: the mix is pulled.
    mixedPast(device.mixer(), 960);
    EXPECT_GT(device.mixer().framesRendered(), 960);
}

TEST_F(AudioDeviceTest, TimedNoteKeepsItsLengthWhenTheTimerStopsIt) {
    auto output = std::make_unique<AudioDevice>();
    AudioDevice& audio = *output;
    Tap tap;
    tap.attach(audio);
    BankSoundDevice device(*WaveBank::load(kBank), std::move(output));

    for (const int ms : {10, 50}) {
        device.startNotes({{"snd11", 64.0 * 1000}}, 0, ms);
        const auto voices = audio.mixer().voices();
        ASSERT_EQ(voices.size(), 1u);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));  // the window timer
        device.stopNotes({"snd11"});
        mixedPast(audio.mixer(), voices[0].endFrame + 480);

        const auto left = tap.left();
        const auto start = static_cast<std::size_t>(voices[0].startFrame - tap.firstFrame());
        const std::vector<float> note(left.begin() + static_cast<std::ptrdiff_t>(start),
                                      left.end());
        EXPECT_EQ(firstSounding(note), 1u) << ms;
        EXPECT_EQ(lastSounding(note), static_cast<std::size_t>(ms * 48 - 1)) << ms;
    }
}

TEST_F(AudioDeviceTest, OneShotWaitEndsOnceTheSilentDeviceHasPlayedTheWave) {
    auto output = std::make_unique<AudioDevice>();
    AudioDevice& audio = *output;
    Tap tap;
    tap.attach(audio);
    BankSoundDevice device(*WaveBank::load(kBank), std::move(output));

    device.playOnceAndWait("click1", 0);
    tap.catchUp(audio.mixer());

    const auto& click = device.wavelist().find("click1")->samples;
    const auto left = tap.left();
    const auto found = firstSounding(left);
    ASSERT_TRUE(found);
    ASSERT_GE(left.size(), *found + click.size()) << "returned before the click was mixed";
    for (std::size_t i = 0; i < click.size(); ++i) ASSERT_EQ(left[*found + i], click[i]) << i;
}

// Idle, the device closes (no silence is fed to the server); the next sound
// opens it again and plays whole, and so does the next stream.
TEST_F(AudioDeviceTest, ClosesWhenIdleAndOpensAgainForTheNextSoundOrStream) {
    auto output = std::make_unique<AudioDevice>(AudioDevice::kRate, AudioDevice::kBufferFrames,
                                                std::chrono::milliseconds(30));
    AudioDevice& audio = *output;
    Tap tap;
    tap.attach(audio);
    BankSoundDevice device(*WaveBank::load(kBank), std::move(output));
    ASSERT_TRUE(becomes(audio, false));

    device.playOnceAndWait("click1", 0);
    tap.catchUp(audio.mixer());
    EXPECT_EQ(audio.timesOpened(), 2);
    const auto& click = device.wavelist().find("click1")->samples;
    const auto left = tap.left();
    const auto found = firstSounding(left);
    ASSERT_TRUE(found);
    ASSERT_GE(left.size(), *found + click.size()) << "returned before the click was mixed";
    for (std::size_t i = 0; i < click.size(); ++i) ASSERT_EQ(left[*found + i], click[i]) << i;
    ASSERT_TRUE(becomes(audio, false));

    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    std::optional<StreamEnd> ended;
    auto stream = audio.mixer().openStream(22050, {[&] {
                                                       const std::lock_guard lock(mutex);
                                                       started = true;
                                                       changed.notify_all();
                                                   },
                                                   [&](StreamEnd end) {
                                                       const std::lock_guard lock(mutex);
                                                       ended = end;
                                                       changed.notify_all();
                                                   }});
    const std::vector<std::int16_t> pcm(2205, 8000);
    stream->push(pcm);
    stream->finish();
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return ended.has_value(); }));
    EXPECT_TRUE(started);
    EXPECT_EQ(*ended, StreamEnd::Finished);
    EXPECT_EQ(audio.timesOpened(), 3);
}

// A timed note asked for while the device is closed still lasts its length.
TEST_F(AudioDeviceTest, NoteAskedWhileClosedKeepsItsLength) {
    auto output = std::make_unique<AudioDevice>(AudioDevice::kRate, AudioDevice::kBufferFrames,
                                                std::chrono::milliseconds(30));
    AudioDevice& audio = *output;
    Tap tap;
    tap.attach(audio);
    BankSoundDevice device(*WaveBank::load(kBank), std::move(output));
    ASSERT_TRUE(becomes(audio, false));

    device.startNotes({{"snd11", 64.0 * 1000}}, 0, 50);
    const auto voices = audio.mixer().voices();
    ASSERT_EQ(voices.size(), 1u);
    std::this_thread::sleep_for(50ms);  // the window timer
    device.stopNotes({"snd11"});
    mixedPast(audio.mixer(), voices[0].endFrame + 480);
    const auto left = tap.left();
    const auto start = static_cast<std::size_t>(voices[0].startFrame - tap.firstFrame());
    const std::vector<float> note(left.begin() + static_cast<std::ptrdiff_t>(start), left.end());
    EXPECT_EQ(lastSounding(note), static_cast<std::size_t>(50 * 48 - 1));
}

// The real server: a freshly started PulseAudio null sink takes up to two
// seconds to pull a new stream. Clicks asked for meanwhile (a run started at
// once) must be placed at frames the device will play next, not where a wall
// clock since the opening would put them, and each wait must end; once the
// server pulls, the clicks are heard whole.
TEST(AudioDeviceOnPulseAudio, ClicksInTheFirstSecondFollowWhatTheDevicePlays) {
    const testing::PrivatePulse pulse;
    pulse.useForSdl();
    Tap tap;  // outlives the device, whose audio thread writes into it
    auto output = std::make_unique<AudioDevice>();
    AudioDevice& audio = *output;
    ASSERT_EQ(audio.driver(), "pulseaudio");
    tap.attach(audio);
    const auto click = WaveBank::load(kBank)->find("click0");
    ASSERT_NE(click, nullptr);
    const auto length =
        static_cast<std::int64_t>(click->samples.size() * 48000 / click->sampleRate);

    std::this_thread::sleep_for(300ms);  // the user presses Ctrl+S
    int heard = 0;
    for (int n = 0; n < 400 && heard < 20; ++n) {
        const std::int64_t rendered = audio.mixer().framesRendered();
        const OneShot shot = audio.mixer().playOnce(click, 0, audio.clock());
        EXPECT_LE(shot.endFrame() - length - rendered, (Mixer::kMaxLead + 1) * 480)
            << "click " << n << " placed far past the mix";
        audio.waitUntilPlayed(shot);
        EXPECT_TRUE(shot.played());
        if (audio.mixer().framesRendered() >= shot.endFrame()) ++heard;
    }
    EXPECT_EQ(heard, 20) << "the server never pulled";
    const auto left = tap.left();
    EXPECT_GT(peakOf(left), 0.1f);
    unsetenv("PULSE_SERVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST_F(AudioDeviceTest, OpeningTheSoundsTellsAMissingBankFromABadOne) {
    const auto folder = std::filesystem::temp_directory_path() / "ulvora-audiodevice-test";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(openBankSoundDevice(folder / "sounds.dat"), nullptr);
    std::ofstream(folder / "sounds.dat", std::ios::binary) << "ULVWAVE1";
    EXPECT_THROW(openBankSoundDevice(folder / "sounds.dat"), WaveBankError);
    std::filesystem::remove_all(folder);

    const auto sounds = openBankSoundDevice(kBank);
    ASSERT_NE(sounds, nullptr);
    EXPECT_TRUE(sounds->isSilent());
    EXPECT_TRUE(sounds->hasWave("snd43"));
}

}  // namespace
}  // namespace ulvora
