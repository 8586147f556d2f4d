#include "app/soundsteps.h"

#include <algorithm>

#include "l10n/owntexts.h"
#include "runtime/machine.h"

namespace ulvora {
namespace {

constexpr int kSilent = -10000;
constexpr int kFull = 0;

// The sounds dialog's slider position of a volume.
int position(int sndvolume) {
    return (sndvolume - kSilent) / 100;
}

// The tone the sounds dialog plays while its slider moves.
constexpr double kToneNote = 1000;
constexpr double kToneDuration = 100;  // ms
constexpr double kToneOctave = 1;
// The switch's pair, as the Braille keyboard's and the system voice's.
constexpr double kLow = 400;
constexpr double kHigh = 600;
constexpr double kPairDuration = 50;
constexpr double kPairOctave = 3;
constexpr double kEdgeClick = 16;  // the screen review's click at an edge

}  // namespace

SoundsStep stepsoundvolume(SoundsState sounds, int direction, int languagebase) {
    SoundsStep step;
    step.now = sounds;
    if (!sounds.ulvorasounds) {
        step.said = owntext(OwnText::SoundVolumeWhileOff, languagebase);
        return step;
    }
    step.atedge = direction > 0 ? sounds.sndvolume >= kFull : sounds.sndvolume <= kSilent;
    step.now.sndvolume =
        std::clamp(sounds.sndvolume + direction * kSoundVolumeStep, kSilent, kFull);
    step.changed = step.now.sndvolume != sounds.sndvolume;
    step.said =
        owntext(OwnText::SoundVolume, languagebase, {std::to_string(position(step.now.sndvolume))});
    return step;
}

SoundsStep switchsounds(SoundsState sounds, int languagebase) {
    SoundsStep step;
    step.now = sounds;
    step.now.ulvorasounds = !sounds.ulvorasounds;
    step.changed = true;
    step.said = owntext(
        step.now.ulvorasounds ? OwnText::MachineSoundsOn : OwnText::MachineSoundsOff, languagebase);
    return step;
}

SoundsStep soundvolumekey(Machine& machine, int direction) {
    // Held down, the key repeats: each step cuts the last one's words.
    machine.speech.stopspeech();
    const SoundsStep step =
        stepsoundvolume({machine.ulvorasounds, machine.sndvolume}, direction, machine.languagebase);
    machine.sndvolume = step.now.sndvolume;
    if (step.atedge) {
        machine.cueclick(kEdgeClick);
    } else {
        machine.cuesound({kToneNote}, kToneDuration, kToneOctave);
    }
    machine.speech.speaknowait(step.said);
    return step;
}

SoundsStep soundsswitchkey(Machine& machine) {
    machine.speech.stopspeech();
    const SoundsStep step =
        switchsounds({machine.ulvorasounds, machine.sndvolume}, machine.languagebase);
    // Each pair is cued while the sounds are on: falling before they go
    // off, rising once they are on.
    if (!step.now.ulvorasounds) {
        machine.cuesound({kHigh}, kPairDuration, kPairOctave);
        machine.cuesound({kLow}, kPairDuration, kPairOctave);
    }
    machine.ulvorasounds = step.now.ulvorasounds;
    if (step.now.ulvorasounds) {
        machine.cuesound({kLow}, kPairDuration, kPairOctave);
        machine.cuesound({kHigh}, kPairDuration, kPairOctave);
    }
    machine.speech.speaknowait(step.said);
    return step;
}

}  // namespace ulvora
