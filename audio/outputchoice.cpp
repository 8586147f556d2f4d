/*
 * Chooses the sound output: ULVORA_AUDIO forces the PulseAudio client or SDL2, otherwise the
 * client is tried when SDL_AUDIODRIVER is unset or names pulseaudio, pulse or pipewire, and SDL2
 * takes over when that client throws AudioError, with the reason kept in the note.
 */
#include "audio/outputchoice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "audio/audiodevice.h"
#include "audio/pulseaudiodevice.h"

namespace ulvora {
namespace {

std::string lowered(const char* text) {
    // An unset variable (null from getenv) becomes empty, so it compares like a blank one.
    std::string value = text ? text : "";
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value;
}

}  // namespace

ChosenOutput openAudioOutput() {
    const std::string forced = lowered(std::getenv("ULVORA_AUDIO"));
    const std::string sdlDriver = lowered(std::getenv("SDL_AUDIODRIVER"));
    std::string note;
    bool tryClient = false;
    if (forced == "pulse") {
        tryClient = true;
    } else if (forced == "sdl") {
        tryClient = false;
    } else {
        // An unknown value is noted but otherwise treated as unset, so SDL_AUDIODRIVER decides.
        if (!forced.empty()) note = "ULVORA_AUDIO=" + forced + " names no output (pulse or sdl); ";
        tryClient = sdlDriver.empty() || sdlDriver == "pulseaudio" || sdlDriver == "pulse" ||
                    sdlDriver == "pipewire";
    }
    if (tryClient) {
        try {
            return {std::make_unique<PulseAudioDevice>(), note};
        } catch (const AudioError& error) {
            // Appended after any earlier note, so both reasons are said together.
            note += std::string("the sound server's own client cannot play: ") + error.what() +
                    "; playing through SDL2";
        }
    }
    return {std::make_unique<AudioDevice>(), note};
}

}  // namespace ulvora
