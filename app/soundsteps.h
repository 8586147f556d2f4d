// The keys of the machine's sounds: one step of the volume of every sound
// (quieter, louder) and the switch that turns the sounds on and off, what
// each then says, and what the user hears.
//
// The values are the sounds dialog's (`ulvorasounds`, `sndvolume` in
// hundredths of a decibel, -10000 to 0) and are saved as that dialog saves
// them; the volume is said as the dialog's slider shows it, 0 to 100.
#pragma once

#include <string>

namespace ulvora {

class Machine;

struct SoundsState {
    bool ulvorasounds = true;
    int sndvolume = 0;
};

// What a key did: the values now, whether one of them changed (then they
// are saved), whether a volume key found the volume at the end of its range
// already (nothing changed; the edge click is heard), and the words that
// say it (Windows-1250).
struct SoundsStep {
    SoundsState now;
    bool changed = false;
    bool atedge = false;
    std::string said;
};

// Five positions of the sounds dialog's slider: 5 dB, twenty steps from
// silence to full.
inline constexpr int kSoundVolumeStep = 500;

// One step of the volume in `direction` (-1 or 1). With the sounds off,
// nothing changes and the words say how to turn them on.
SoundsStep stepsoundvolume(SoundsState sounds, int direction, int languagebase);
// The sounds on when they were off, off when they were on.
SoundsStep switchsounds(SoundsState sounds, int languagebase);

// The keys themselves on the machine: the step is taken and applied, the
// user hears it (a tone at the new volume, or the edge click; a rising pair
// of tones as the sounds come on, a falling pair as they go off) and the
// words are said in the machine's voice, also with a screen reader running,
// which cannot know these keys. Saving is the caller's, when `changed`.
SoundsStep soundvolumekey(Machine& machine, int direction);
SoundsStep soundsswitchkey(Machine& machine);

}  // namespace ulvora
