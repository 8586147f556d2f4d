/*
 * Plays the bank's named waves through an AudioOutput's mixer, each placed by the output's clock.
 * startNotes and cueNotes share loop and differ only in their cue, while a one-shot is either
 * waited for or cued without waiting. ownEnd_ keeps each wave's wall-clock end, so stopNotes
 * leaves alone notes that have already lasted their duration.
 */
#include "audio/banksounddevice.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "audio/outputchoice.h"
#include "runtime/host.h"

namespace ulvora {

BankSoundDevice::BankSoundDevice(WaveBank wavelist, std::unique_ptr<AudioOutput> sounddev)
    : wavelist_(std::move(wavelist)), sounddev_(std::move(sounddev)) {}

bool BankSoundDevice::hasWave(const std::string& name) const {
    return wavelist_.find(name) != nullptr;
}

std::shared_ptr<const Wave> BankSoundDevice::wave(const std::string& name) const {
    auto found = wavelist_.find(name);
    if (!found) throw MachineError("Wave '" + name + "' not found");
    return found;
}

void BankSoundDevice::startNotes(const std::vector<LoopedNote>& notes, int volume, int durationMs) {
    loop(notes, volume, durationMs, Mixer::Cue::Now);
}

void BankSoundDevice::cueNotes(const std::vector<LoopedNote>& notes, int volume, int durationMs) {
    loop(notes, volume, durationMs, Mixer::Cue::AfterFeedback);
}

void BankSoundDevice::loop(const std::vector<LoopedNote>& notes, int volume, int durationMs,
                           Mixer::Cue cue) {
    std::vector<Mixer::Looped> looped;
    looped.reserve(notes.size());
    // Every name is looked up before anything changes, so a missing wave throws with ownEnd_ and
    // the mixer untouched.
    for (const auto& note : notes) looped.push_back({wave(note.wave), note.rate});
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = durationMs < 0
                                      ? Clock::time_point::max()
                                      : Clock::now() + std::chrono::milliseconds(durationMs);
    for (const auto& note : notes) {
        // A wave seen for the first time gets the earliest time point here, so max takes the new
        // end; of overlapping notes on one wave, the later end wins, and an endless one (a
        // negative duration) stays at max.
        Clock::time_point& own = ownEnd_[note.wave];
        own = std::max(own, end);
    }
    Mixer& mixer = sounddev_->mixer();
    // For example 250 ms at 48,000 Hz gives 12,000 frames; -1 asks the mixer to loop until
    // stopped.
    const std::int64_t frames =
        durationMs < 0 ? -1 : std::int64_t{durationMs} * mixer.deviceRate() / 1000;
    mixer.startLooped(looped, volume, frames, sounddev_->clock(), cue);
}

void BankSoundDevice::stopNotes(const std::vector<std::string>& waves) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::string> cut;
    for (const std::string& name : waves) {
        const auto own = ownEnd_.find(name);
        // The wave's entry is dropped either way; a wave with no entry, or whose end is still
        // ahead, is cut.
        const bool over = own != ownEnd_.end() && now >= own->second;
        if (own != ownEnd_.end()) ownEnd_.erase(own);
        if (!over) cut.push_back(name);
    }
    if (!cut.empty()) sounddev_->mixer().stopWaves(cut, sounddev_->clock());
}

void BankSoundDevice::playOnceAndWait(const std::string& name, int volume) {
    const OneShot shot = sounddev_->mixer().playOnce(wave(name), volume, sounddev_->clock());
    sounddev_->waitUntilPlayed(shot);
}

void BankSoundDevice::cueOnce(const std::string& name, int volume) {
    sounddev_->mixer().playOnce(wave(name), volume, sounddev_->clock(), Mixer::Cue::AfterFeedback);
}

std::unique_ptr<BankSoundDevice> openBankSoundDevice(const std::filesystem::path& bankFile) {
    std::optional<WaveBank> bank = WaveBank::load(bankFile);
    if (!bank) return nullptr;
    ChosenOutput chosen = openAudioOutput();
    // Printed only when the note is non-empty, together with the chosen output's state.
    if (!chosen.note.empty()) {
        std::fprintf(stderr, "ulvora: %s (%s)\n", chosen.note.c_str(),
                     chosen.output->state().c_str());
    }
    return std::make_unique<BankSoundDevice>(std::move(*bank), std::move(chosen.output));
}

}  // namespace ulvora
