/*
 * Moves the system voice's rate or volume by one fixed step and words the new value.
 */
#include "app/voicesteps.h"

#include <algorithm>

#include "l10n/owntexts.h"

namespace ulvora {

VoiceStep stepsystemvoice(SystemVoiceSettings& voice, VoiceValue value, int direction,
                          int languagebase) {
    int& level = value == VoiceValue::speed ? voice.rate : voice.volume;
    constexpr int kLowest = -100;
    constexpr int kHighest = 100;
    VoiceStep step;
    // atedge is taken before the clamp, from the direction moved. Volume 95 stepped up becomes 100
    // without atedge, and the next step up reports it.
    step.atedge = direction > 0 ? level >= kHighest : level <= kLowest;
    level = std::clamp(level + direction * kSystemVoiceStep, kLowest, kHighest);
    step.said = owntext(value == VoiceValue::speed ? OwnText::VoiceSpeed : OwnText::VoiceVolume,
                        languagebase, {std::to_string(level)});
    return step;
}

}  // namespace ulvora
