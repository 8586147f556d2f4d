// The speed and volume keys: one step of a voice's speed or volume, and
// what the key then says. The Ulvora voice steps its voice dialog's sliders;
// the system voice its own rate and volume, kept here.
#pragma once

#include <string>

#include "app/settings.h"

namespace ulvora {

enum class VoiceValue { speed, volume };

// What a step did: the words that say the value now, and whether the value
// was at the end of its range already (nothing changed).
struct VoiceStep {
    std::string said;
    bool atedge = false;
};

// The system voice's steps: a tenth of the way from the desktop's setting
// to either end.
inline constexpr int kSystemVoiceStep = 10;

// Moves the system voice's `value` one step in `direction` (-1 or 1),
// within -100 to 100, and says the new value in the language of
// `languagebase`.
VoiceStep stepsystemvoice(SystemVoiceSettings& voice, VoiceValue value, int direction,
                          int languagebase);

}  // namespace ulvora
