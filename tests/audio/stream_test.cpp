// Streamed PCM (the speech engine's sound) through the mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "audio/mixer.h"
#include "audio/recordingaudiodevice.h"
#include "signal.h"

namespace ulvora {
namespace {

using testing::firstSounding;
using testing::frequencyOf;
using testing::lastSounding;
using testing::leftOf;
using testing::peakOf;

// A sine of amplitude 16000 out of 32768, so it peaks near 0.488 of full scale, which is the peak
// the first test expects; rounding with lround keeps each sample within half a step of the ideal
// curve.
std::vector<std::int16_t> tone(double hertz, int rate, std::size_t count) {
    std::vector<std::int16_t> pcm(count);
    for (std::size_t i = 0; i < count; ++i) {
        pcm[i] = static_cast<std::int16_t>(
            std::lround(16000.0 *
                        std::sin(2.0 * std::numbers::pi * hertz * static_cast<double>(i) / rate)) +
            (i == 0 ? 1 : 0));  // not silent from the very first sample
    }
    return pcm;
}

// What a stream reported, with the frame count of the output when it did.
struct Heard {
    // Records the whole mix in memory, so each test can read back exactly what was played frame by
    // frame.
    RecordingAudioDevice device;
    // The output's frame count each time the start callback fired; a stream that starts once
    // leaves exactly one entry here.
    std::vector<std::int64_t> firstSample;
    // Each end callback's reason, paired with the output's frame count at that moment.
    std::vector<std::pair<StreamEnd, std::int64_t>> ends;

    // The callbacks capture `this`, so a Heard must stay in place, neither copied nor moved, while
    // its stream can still report.
    std::shared_ptr<PcmStream> open(int rate) {
        return device.mixer().openStream(
            rate,
            {[this] { firstSample.push_back(device.mixer().framesRendered()); },
             [this](StreamEnd end) { ends.emplace_back(end, device.mixer().framesRendered()); }});
    }
    // Renders in device-sized buffers.
    void play(std::size_t frames) {
        // Renders in whole 480-frame buffers, so a request that is not a multiple of 480 is
        // rounded up: 50000 frames become 105 buffers, or 50400 frames.
        for (std::size_t done = 0; done < frames; done += 480) device.render(480);
    }
};

TEST(PcmStream, PlaysPushedPcmAtItsOwnRateAndReportsStartAndEnd) {
    struct Case {
        int rate;
        std::size_t samples;
        std::size_t frames;  // at 48,000 Hz
    };
    // Each case is one duration at two rates: 22050 samples at 22050 Hz last one second, so 48000
    // frames at 48 kHz; 8000 at 16000 Hz last half a second, so 24000 frames; 2205 at 22050 Hz
    // last 0.1 s, so 4800 frames.
    const Case cases[] = {
        {22050, 22050, 48000}, {16000, 8000, 24000}, {48000, 4800, 4800}, {22050, 2205, 4800}};
    for (const auto& c : cases) {
        Heard heard;
        auto stream = heard.open(c.rate);
        const auto pcm = tone(441.0, c.rate, c.samples);
        // Pushed in the engine's chunks of at most 1,081 samples.
        for (std::size_t at = 0; at < pcm.size(); at += 1081) {
            stream->push(std::span(pcm).subspan(at, std::min<std::size_t>(1081, pcm.size() - at)));
        }
        stream->finish();
        // The 2000 extra frames carry the render past the stream's end, so the end is reported and
        // silence follows the last sample.
        heard.play(c.frames + 2000);

        const auto left = leftOf(heard.device.recorded());
        EXPECT_EQ(firstSounding(left), 0u) << c.rate;
        const auto last = lastSounding(left);
        ASSERT_TRUE(last) << c.rate;
        // Allows one frame of slack, since resampling may round where the last input sample lands.
        EXPECT_NEAR(static_cast<double>(*last), static_cast<double>(c.frames - 1), 1.0) << c.rate;
        std::vector<float> body(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(*last));
        // Accepts a 1% error: a pitch off by more than that means the stream was played at the
        // wrong rate.
        EXPECT_NEAR(frequencyOf(body, 48000), 441.0, 4.41) << c.rate;
        EXPECT_NEAR(peakOf(body), 16000.0 / 32768.0, 0.01) << c.rate;

        ASSERT_EQ(heard.firstSample.size(), 1u) << c.rate;
        EXPECT_EQ(heard.firstSample[0], 480);  // after the first buffer was mixed
        ASSERT_EQ(heard.ends.size(), 1u) << c.rate;
        EXPECT_EQ(heard.ends[0].first, StreamEnd::Finished);
        // Reported after the buffer holding the last sample.
        const auto lastBuffer = static_cast<std::int64_t>(*last / 480 + 1) * 480;
        EXPECT_EQ(heard.ends[0].second, lastBuffer) << c.rate;
    }
}

TEST(PcmStream, WaitsInSilenceUntilTheEngineCatchesUp) {
    Heard heard;
    auto stream = heard.open(48000);
    // Nothing has been pushed yet, so these 960 frames are silent and the stream must not report a
    // start.
    heard.play(960);
    EXPECT_TRUE(heard.firstSample.empty());
    const auto pcm = tone(1000.0, 48000, 960);
    stream->push(std::span(pcm).first(480));
    heard.play(960);  // the second half is late: silence, and no end
    EXPECT_TRUE(heard.ends.empty());
    stream->push(std::span(pcm).subspan(480));
    stream->finish();
    heard.play(960);

    const auto left = leftOf(heard.device.recorded());
    ASSERT_EQ(heard.firstSample.size(), 1u);
    // The stream starts after the 960 empty frames, once the buffer holding its first sample has
    // been mixed, at frame 1440.
    EXPECT_EQ(heard.firstSample[0], 960 + 480);
    // Every pushed sample was played, in order: the first half, a pause, the second half.
    for (std::size_t i = 0; i < 480; ++i) {
        ASSERT_NEAR(left[960 + i], pcm[i] / 32768.0f, 1e-6f) << i;
        ASSERT_EQ(left[1440 + i], 0.0f) << i;
        ASSERT_NEAR(left[1920 + i], pcm[480 + i] / 32768.0f, 1e-6f) << i;
    }
    ASSERT_EQ(heard.ends.size(), 1u);
    EXPECT_EQ(heard.ends[0].first, StreamEnd::Finished);
}

TEST(PcmStream, CutFadesOutWithinAMillisecondDropsTheQueueAndSaysSo) {
    Heard heard;
    auto stream = heard.open(22050);
    const auto pcm = tone(441.0, 22050, 22050);
    stream->push(pcm);
    heard.play(480);
    stream->cut();
    stream->push(pcm);  // too late: ignored
    stream->finish();
    heard.play(4800);

    const auto left = leftOf(heard.device.recorded());
    EXPECT_GT(peakOf(left, 0, 480), 0.1f);
    // The next buffer fades from where the wave was to nothing in 48 frames
    // (1 ms): no step, and silence after.
    EXPECT_LT(std::fabs(left[480] - left[479]), 0.05f);
    for (std::size_t i = 480; i < 480 + 48; ++i) {
        // A line falling from 0.5 at the cut's first frame to about 0.02 at its 48th, just above
        // the tone's 0.488 peak at the start, so any step or slow fade breaks it.
        const float envelope = 0.49f * (1.0f - static_cast<float>(i - 480) / 48.0f) + 0.01f;
        ASSERT_LE(std::fabs(left[i]), envelope) << i;
    }
    EXPECT_LT(std::fabs(left[480 + 47]), 0.02f);
    EXPECT_EQ(peakOf(left, 480 + 48), 0.0f);
    ASSERT_EQ(heard.firstSample.size(), 1u);
    ASSERT_EQ(heard.ends.size(), 1u);
    EXPECT_EQ(heard.ends[0].first, StreamEnd::Cut);
    // Reported at 960: after the buffer that held the fade, not at the cut call itself.
    EXPECT_EQ(heard.ends[0].second, 960);
}

TEST(PcmStream, StreamCutBeforeItsFirstSampleEndsWithoutStarting) {
    Heard heard;
    auto stream = heard.open(22050);
    stream->cut();
    heard.play(960);
    EXPECT_TRUE(heard.firstSample.empty());
    ASSERT_EQ(heard.ends.size(), 1u);
    EXPECT_EQ(heard.ends[0].first, StreamEnd::Cut);
}

TEST(PcmStream, EmptyFinishedStreamEndsWithoutStarting) {
    Heard heard;
    auto stream = heard.open(22050);
    stream->finish();
    heard.play(480);
    EXPECT_TRUE(heard.firstSample.empty());
    ASSERT_EQ(heard.ends.size(), 1u);
    EXPECT_EQ(heard.ends[0].first, StreamEnd::Finished);
    // A cut after the stream has ended must add no second end report.
    stream->cut();  // after its end: no second notification
    heard.play(480);
    EXPECT_EQ(heard.ends.size(), 1u);
}

TEST(PcmStream, PlaysTogetherWithNotes) {
    Heard heard;
    heard.device.mixer().startLooped({{testing::sineWave("snd11"), 64.0 * 1000}}, -600, 4800,
                                     heard.device.clock());
    auto stream = heard.open(48000);
    const std::vector<std::int16_t> pcm(4800, 8192);  // a constant quarter
    stream->push(pcm);
    stream->finish();
    heard.play(4800);
    const auto left = leftOf(heard.device.recorded());
    RecordingAudioDevice alone;
    alone.mixer().startLooped({{testing::sineWave("snd11"), 64.0 * 1000}}, -600, 4800,
                              alone.clock());
    const auto note = leftOf(alone.render(4800));
    // Mixing adds the sources: the constant 8192/32768 = 0.25 lies on top of the same note
    // rendered alone on a second device.
    for (std::size_t i = 0; i < 4800; ++i) ASSERT_NEAR(left[i], note[i] + 0.25f, 1e-6f) << i;
}

}  // namespace
}  // namespace ulvora
