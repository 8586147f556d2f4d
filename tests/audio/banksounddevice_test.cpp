// The runtime's sound device over the generated bank, recorded.
#include "audio/banksounddevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/recordingaudiodevice.h"
#include "runtime/host.h"
#include "signal.h"

namespace ulvora {
namespace {

using testing::firstSounding;
using testing::lastSounding;
using testing::leftOf;
using testing::peakOf;

// Loads the bank anew on each call, so every fixture gets its own copy. When load yields nothing
// it throws, so the tests fail at construction instead of running against no bank.
WaveBank generatedBank() {
    auto bank = WaveBank::load(std::filesystem::path(ULVORA_RUN_DIR) / "sounds.dat");
    if (!bank) throw std::runtime_error("the build did not make sounds.dat");
    return std::move(*bank);
}

class BankSoundDeviceTest : public ::testing::Test {
  protected:
    // The recorder's raw pointer is taken before ownership moves into the device. It stays valid
    // only while `device` lives, which is the whole fixture.
    BankSoundDeviceTest() {
        auto output = std::make_unique<RecordingAudioDevice>();
        recording = output.get();
        device = std::make_unique<BankSoundDevice>(generatedBank(), std::move(output));
    }
    RecordingAudioDevice* recording;  // owned by device
    std::unique_ptr<BankSoundDevice> device;
};

TEST_F(BankSoundDeviceTest, ChordPlaysEachWaveLoopedAtItsRateAndVolumeForTheDuration) {
    struct Case {
        int ms;
        std::int64_t frames;  // Mixer::kForever: until stopped
    };
    // Each case pairs a duration in milliseconds with the frames expected at 48 frames per
    // millisecond: 10 ms gives 480, 500 ms 24000 and 1 ms 48. -1 asks for a note with no end,
    // which becomes Mixer::kForever.
    for (const Case c : {Case{10, 480}, Case{500, 24000}, Case{1, 48}, Case{-1, Mixer::kForever}}) {
        // Rendering 77 frames first moves the mix off frame 0. The start frame check below then
        // shows that voices begin at the current mix position rather than at zero.
        recording->render(77);
        // Each rate is 64 times the note in hertz, since note waves loop 64-sample periods. 900 to
        // 918 makes four slightly detuned voices of one chord.
        const std::vector<LoopedNote> notes = {{"snd13", 64.0 * 900},
                                               {"snd23", 64.0 * 906},
                                               {"snd33", 64.0 * 912},
                                               {"snd43", 64.0 * 918}};
        device->startNotes(notes, -600, c.ms);

        const auto voices = device->mixer().voices();
        ASSERT_EQ(voices.size(), 4u) << c.ms;
        // All four voices share one start frame, read from the mix position right after
        // startNotes.
        const std::int64_t start = device->mixer().framesRendered();
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(voices[i].wave, notes[i].wave);
            EXPECT_DOUBLE_EQ(voices[i].rate, notes[i].rate);
            EXPECT_EQ(voices[i].volume, -600);
            EXPECT_TRUE(voices[i].looped);
            EXPECT_EQ(voices[i].startFrame, start);
            EXPECT_EQ(voices[i].endFrame,
                      c.frames == Mixer::kForever ? Mixer::kForever : start + c.frames);
        }
        // Untimed notes are skipped here, since their sound never ends by itself.
        if (c.frames != Mixer::kForever) {
            recording->clearRecorded();
            // Rendering 960 frames past the expected end shows the sound stops on the duration's
            // last frame, with silence after it.
            const auto left = leftOf(recording->render(static_cast<std::size_t>(c.frames) + 960));
            EXPECT_EQ(firstSounding(left), 1u) << c.ms;  // the waves begin at a zero
            EXPECT_EQ(lastSounding(left), static_cast<std::size_t>(c.frames - 1)) << c.ms;
        }
        // Stopping every note and mixing one more buffer empties the voice list, so the next case
        // starts with none.
        device->stopNotes({"snd13", "snd23", "snd33", "snd43"});
        recording->render(480);
        EXPECT_TRUE(device->mixer().voices().empty());
    }
}

TEST_F(BankSoundDeviceTest, StopNotesCutsEveryCopyAtOnce) {
    // Two copies of snd11 at different rates, plus snd12, all untimed, so only the stop can end
    // them.
    device->startNotes({{"snd11", 64.0 * 700}}, 0, -1);
    device->startNotes({{"snd11", 64.0 * 2000}, {"snd12", 64.0 * 5000}}, 0, -1);
    recording->render(960);
    device->stopNotes({"snd11", "snd12"});
    const auto left = leftOf(recording->render(960));
    // Sound remains in the first 8 frames, so the stop fades instead of dropping the voices. From
    // fadeFrames on, the output is silent.
    EXPECT_GT(peakOf(left, 0, 8), 0.0f);
    EXPECT_EQ(peakOf(left, static_cast<std::size_t>(device->mixer().fadeFrames())), 0.0f);
    EXPECT_TRUE(device->mixer().voices().empty());
}

// The window timer's stop comes once a timed note's duration has passed; an
// output that fell behind meanwhile (here: one that mixed nothing at all, as
// a starved audio thread) still plays the note whole. A stop before the
// duration, a key's, cuts it where its output stands.
TEST_F(BankSoundDeviceTest, AStopAfterTheDurationLeavesATimedNoteWholeAndOneBeforeItCuts) {
    // A 10 ms note is 480 frames. Nothing is rendered during the 10 ms sleep, yet the stop still
    // leaves all 480 frames in the render below.
    device->startNotes({{"snd11", 64.0 * 1000}}, 0, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the window timer
    device->stopNotes({"snd11"});
    auto left = leftOf(recording->render(960));
    EXPECT_EQ(firstSounding(left), 1u);
    // 10 ms at 48 frames per millisecond ends on frame 479.
    EXPECT_EQ(lastSounding(left), 10u * 48 - 1);

    // A minute long, stopped at once: far within its duration, however
    // slowly this thread runs.
    device->startNotes({{"snd11", 64.0 * 1000}}, 0, 60'000);
    // Rendering before the stop shows the note is already sounding.
    EXPECT_GT(peakOf(leftOf(recording->render(480))), 0.0f);
    device->stopNotes({"snd11"});
    left = leftOf(recording->render(960));
    // The cut takes exactly fadeFrames frames, so the last sounding frame is fadeFrames - 1 into
    // this render.
    EXPECT_EQ(lastSounding(left), static_cast<std::size_t>(device->mixer().fadeFrames() - 1));
    EXPECT_TRUE(device->mixer().voices().empty());
}

TEST_F(BankSoundDeviceTest, OneShotWavesPlayOnceWholeBeforeTheCallReturns) {
    for (const char* name : {"beep", "click0", "click1", "click2", "click16"}) {
        recording->clearRecorded();
        device->playOnceAndWait(name, -1200);

        // The output is compared sample for sample with the bank's own samples scaled by the
        // volume's gain. So each bank sample takes exactly one output frame here.
        const auto& samples = device->wavelist().find(name)->samples;
        const auto left = leftOf(recording->recorded());
        // The recording must already hold the whole wave when playOnceAndWait returns.
        ASSERT_GE(left.size(), samples.size()) << name << ": returned before the end";
        const auto gain = static_cast<float>(amplitudeOf(-1200));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            ASSERT_NEAR(left[i], samples[i] * gain, 1e-6f) << name << " " << i;
        }
        // Nothing sounds after the wave's last sample, and a further 4800 frames show it is not
        // started again.
        EXPECT_EQ(peakOf(left, samples.size()), 0.0f) << name;
        EXPECT_EQ(peakOf(leftOf(recording->render(4800))), 0.0f) << name << ": played again";
    }
}

TEST_F(BankSoundDeviceTest, UnknownWaveIsTheMachinesErrorAndPlaysNothing) {
    EXPECT_TRUE(device->hasWave("beep"));
    EXPECT_TRUE(device->hasWave("click16"));
    // click3 and snd14 are absent from the bank, and the empty name matches no wave.
    EXPECT_FALSE(device->hasWave("click3"));
    EXPECT_FALSE(device->hasWave("snd14"));
    EXPECT_FALSE(device->hasWave(""));

    try {
        // The known snd11 comes before the missing snd99. The empty voice list afterwards shows
        // that no part of the chord starts when any of its waves is missing.
        device->startNotes({{"snd11", 64000.0}, {"snd99", 64000.0}}, 0, 500);
        FAIL() << "no error";
    } catch (const MachineError& error) {
        EXPECT_STREQ(error.what(), "Wave 'snd99' not found");
    }
    EXPECT_TRUE(device->mixer().voices().empty());
    try {
        device->playOnceAndWait("click3", 0);
        FAIL() << "no error";
    } catch (const MachineError& error) {
        EXPECT_STREQ(error.what(), "Wave 'click3' not found");
    }
    // The failed one-shot leaves the output silent.
    EXPECT_EQ(peakOf(leftOf(recording->render(4800))), 0.0f);
}

}  // namespace
}  // namespace ulvora
