// The voice engine path on espeak-ng, in process.
//
// One worker thread owns every espeak-ng call (the library keeps its state in
// unlocked globals). Texts are synthesised at about a thousand times real
// time into PCM streams of the program's own mixer, one stream per text,
// played one after the other; so AudioStart is the moment the first sample
// of a text is mixed for the device, and AudioStop the moment the last one
// of the queue has been mixed or the audio was reset. Cutting speech means
// dropping what the mixer has not played yet: a reset silences within one
// device buffer, whatever the synthesis is doing.
//
// Every voice of espeak-ng is a mode; Czech, Slovak and English come first,
// each also with a few of espeak-ng's voice variants, so the voice a new
// user gets is a Czech one. Speed and pitch are in espeak-ng's own units
// (words per minute up to 1000; pitch 0 to 99); the volume is a 32-bit value
// whose bits 8 to 15 the voice dialog shows, applied as a gain in the mixer
// (255 x 256 is full volume) rather than by overdriving the synthesiser.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "audio/mixer.h"
#include "runtime/host.h"
#include "speech/ttsengine.h"

namespace ulvora {

// Where the engine's audio goes: the mixer of the sound output open at the
// moment, or nullptr when there is none (a text then ends at once, unheard).
using AudioDestination = std::function<Mixer*()>;

// The library the engine opens (on the warm-up's thread, not by the loader).
inline constexpr const char* kEspeakLibrary = "libespeak-ng.so.1";

// Starts espeak-ng on its worker thread. Notifications are posted to the
// machine's thread through `host`. Raises SpeechError when espeak-ng cannot
// start (the library cannot be opened, its data files are missing). Every
// engine of a process shares the one worker, which lives until the process
// ends. Tests name a `library` that cannot be opened, to see the engine fail.
std::unique_ptr<ITTSEnum> openEspeakEngine(Host& host, AudioDestination audiodest,
                                           const std::string& library = kEspeakLibrary);

// Begins starting espeak-ng on a thread of its own at once, so that it loads
// its data and lists its voices while the windows are being built; the first
// openEspeakEngine takes the result (a failure there is retried and raised
// as always).
void warmupEspeakEngine();

// The engine's attributes. The speed counts in steps of 20 words a minute
// (espeak-ng takes 80 to 1000): a slider over its values then crosses the
// whole range in 46 steps, not 920, and each step is one a listener hears.
inline constexpr std::uint32_t kEspeakWordsPerSpeedStep = 20;
inline constexpr std::uint32_t kEspeakSpeedMin = 4;      // 80 words a minute
inline constexpr std::uint32_t kEspeakSpeedMax = 50;     // 1000
inline constexpr std::uint32_t kEspeakSpeedDefault = 9;  // 180
inline constexpr std::uint16_t kEspeakPitchMax = 99;
inline constexpr std::uint16_t kEspeakPitchDefault = 50;
inline constexpr std::uint32_t kEspeakVolumeFull = 255 * 256;
inline constexpr std::uint32_t kEspeakVolumeMax = 0xFFFF;

}  // namespace ulvora
