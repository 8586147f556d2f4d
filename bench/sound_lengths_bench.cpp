// How long a note really sounds at the output, against the asked 10 and
// 500 ms (goal: within 1 ms). First with the recording device (the mixer
// alone, sample-exact), then with the SDL2 device in real time through
// Machine::sound and a real-time host, as the desktop plays them: the timer
// ends the wait and stopNotes runs while the device keeps mixing.
//
// Usage: sound_lengths_bench  (SDL_AUDIODRIVER picks the driver; dummy when unset)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/soundbench.h"
#include "audio/recordingaudiodevice.h"
#include "runtime/machine.h"
#include "speech/speechoutput.h"

using namespace ulvora;
using namespace ulvora::bench;

namespace {

// Every conversion between milliseconds and frames below uses this rate, so the printed lengths
// are in the device's own frames.
constexpr int kRate = AudioDevice::kRate;

// Each BankSoundDevice takes its bank by value, so a fresh bank is loaded for every device built
// here; a missing sounds.dat ends the process with status 1 before anything is measured.
WaveBank loadBank() {
    auto bank = WaveBank::load(std::filesystem::path(ULVORA_RUN_DIR) / "sounds.dat");
    if (!bank) {
        std::fprintf(stderr, "no sounds.dat in %s: build first\n", ULVORA_RUN_DIR);
        std::exit(1);
    }
    return std::move(*bank);
}

void recordingDevice() {
    std::printf("recording device (48,000 Hz, mixer only):\n");
    for (const int ms : {10, 500}) {
        auto output = std::make_unique<RecordingAudioDevice>();
        // The reference is taken before ownership moves into the BankSoundDevice and stays valid
        // while that device lives.
        RecordingAudioDevice& recording = *output;
        BankSoundDevice device(loadBank(), std::move(output));
        device.startNotes({{"snd11", 64.0 * 1000}}, 0, ms);
        // Renders the asked length plus 4800 frames of margin, so the note's end falls inside the
        // buffer; if kRate is 48000, a 10 ms note renders 480 + 4800 = 5280 frames.
        const auto stereo = recording.render(static_cast<std::size_t>(ms * kRate / 1000 + 4800));
        std::vector<float> left;
        // The render is interleaved stereo, so even indices are the left channel, which is all
        // audibleFrames looks at.
        for (std::size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
        const double heard = 1000.0 * static_cast<double>(audibleFrames(left)) / kRate;
        std::printf("  %3d ms note: audible %8.3f ms (error %+.3f ms)\n", ms, heard, heard - ms);
    }
}

void realTimeDevice() {
    // The driver must be chosen before the AudioDevice below is constructed; a driver already set
    // in the environment is left as it is.
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto output = std::make_unique<AudioDevice>();
    AudioDevice& audio = *output;
    // Declared before the BankSoundDevice that will own the audio device, so the tap is destroyed
    // after it and the monitor never writes into a dead tap.
    Tap tap;
    tap.attach(audio);
    BankSoundDevice bank(loadBank(), std::move(output));
    // The machine plays through this wrapper, so each sound() call leaves the mixer frame where
    // its note began in noted.starts.
    NotedSoundDevice noted(bank);
    RealTimeHost host;
    NoSpeech speech;
    Machine machine(host, speech, noted, std::filesystem::temp_directory_path());

    std::printf("SDL2 device, driver '%s'%s, %d-frame buffers, through Machine::sound:\n",
                audio.driver().c_str(), audio.isSilent() ? " (silent)" : "",
                AudioDevice::kBufferFrames);
    // The warm-up's start frame is discarded by the clear below, so it never counts as a run.
    machine.sound({1000}, 10, 1);  // warm up
    for (const int ms : {10, 500}) {
        const int runs = ms == 10 ? 40 : 8;
        noted.starts.clear();
        std::vector<double> wall;
        for (int run = 0; run < runs; ++run) {
            const auto begin = Clock::now();
            // sound() returns only after the host's timer has ended the wait, so the wall time
            // covers the whole wait plus stopNotes.
            machine.sound({ms == 10 ? 700.0 : 1000.0}, ms, 1);
            wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        }
        // If kRate is 48000, a 500 ms note is 500 * 48000 / 1000 = 24000 frames.
        const std::int64_t frames = std::int64_t{ms} * kRate / 1000;
        // Waits until the mixer is two buffers past the last note's end, so the tap holds every
        // note's full sound before it is read.
        waitMixed(audio.mixer(), noted.starts.back() + frames + 2 * AudioDevice::kBufferFrames);
        std::vector<double> heard;
        for (std::size_t i = 0; i < noted.starts.size(); ++i) {
            const std::int64_t start = noted.starts[i];
            // A note's window ends where the next note starts; the last one gets its own length
            // plus 4800 frames of margin.
            const std::int64_t stop =
                i + 1 < noted.starts.size() ? noted.starts[i + 1] : start + frames + 4800;
            heard.push_back(1000.0 * static_cast<double>(audibleFrames(tap.frames(start, stop))) /
                            kRate);
        }
        const Spread h = spreadOf(heard);
        const Spread w = spreadOf(wall);
        std::printf(
            "  %3d ms note x %d: audible min %.3f / median %.3f / max %.3f ms"
            " (worst error %.3f ms); sound() took median %.3f, max %.3f ms\n",
            ms, runs, h.min, h.median, h.max, std::max(std::abs(h.min - ms), std::abs(h.max - ms)),
            w.median, w.max);
    }
}

}  // namespace

int main() {
    recordingDevice();
    realTimeDevice();
    return 0;
}
