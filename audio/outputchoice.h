// The one place that chooses the program's sound output.
//
// The sound server's own client (PulseAudioDevice) where a PulseAudio
// server, or PipeWire's, answers; SDL2 (AudioDevice) for everything else:
// ALSA alone, no server, or an SDL driver named in SDL_AUDIODRIVER other
// than its PulseAudio or PipeWire one (the tests' silent "dummy" driver
// among them). ULVORA_AUDIO=pulse or ULVORA_AUDIO=sdl forces one of them;
// a forced client output that cannot start still leaves the program on SDL2.
#pragma once

#include <memory>
#include <string>

#include "audio/audiooutput.h"

namespace ulvora {

struct ChosenOutput {
    std::unique_ptr<AudioOutput> output;
    // Empty when the first choice plays; else why it does not, in English,
    // to be said once.
    std::string note;
};

// Throws AudioError when not even SDL2's silent device opens.
ChosenOutput openAudioOutput();

}  // namespace ulvora
