// Where the mixer's sound goes: the sound server's own client library or the
// SDL2 device (audible or silent) for the program, a recording for tests.
#pragma once

#include <cstdint>
#include <string>

#include "audio/mixer.h"

namespace ulvora {

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;

    virtual Mixer& mixer() = 0;

    // The clock the mixer is told the time by, in output frames at the
    // nominal rate: real time as far as the output keeps up with it (see
    // DeviceClock), never a time the output has not come near.
    virtual std::int64_t clock() = 0;

    // Returns once the one-shot has been mixed. Never waits forever: if the
    // output stops pulling, the wait ends within a buffer or two after the
    // wave would have been mixed, and the wave is stopped.
    virtual void waitUntilPlayed(const OneShot& shot) = 0;

    // True when nothing is heard (no sound output could be opened, or the
    // dummy driver was chosen); silentReason() then says why, once, in
    // English, for the desktop to pass on.
    virtual bool isSilent() const = 0;
    virtual std::string silentReason() const { return {}; }
    // Which output plays, in English, and why it was chosen when it was not
    // the first choice, for the program's log.
    virtual std::string state() const { return {}; }
};

}  // namespace ulvora
