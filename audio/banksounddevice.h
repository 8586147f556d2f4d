// The machine's sounds played from the wave bank: the runtime's SoundDevice
// over a WaveBank (`wavelist`) and an AudioOutput (`sounddev`).
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/audiooutput.h"
#include "audio/wavebank.h"
#include "runtime/sounddevice.h"

namespace ulvora {

class BankSoundDevice final : public SoundDevice {
  public:
    BankSoundDevice(WaveBank wavelist, std::unique_ptr<AudioOutput> sounddev);

    bool hasWave(const std::string& name) const override;
    // Throws MachineError "Wave '<name>' not found" for a wave the bank lacks
    // (before anything starts).
    void startNotes(const std::vector<LoopedNote>& notes, int volume, int durationMs) override;
    void stopNotes(const std::vector<std::string>& waves) override;
    void playOnceAndWait(const std::string& wave, int volume) override;
    void cueOnce(const std::string& wave, int volume) override;
    void cueNotes(const std::vector<LoopedNote>& notes, int volume, int durationMs) override;

    const WaveBank& wavelist() const { return wavelist_; }
    AudioOutput& output() { return *sounddev_; }
    Mixer& mixer() { return sounddev_->mixer(); }
    bool isSilent() const { return sounddev_->isSilent(); }
    std::string silentReason() const { return sounddev_->silentReason(); }

  private:
    std::shared_ptr<const Wave> wave(const std::string& name) const;
    void loop(const std::vector<LoopedNote>& notes, int volume, int durationMs, Mixer::Cue cue);

    WaveBank wavelist_;
    std::unique_ptr<AudioOutput> sounddev_;
    // By wave: when its timed notes have lasted their duration by the wall
    // clock (time_point::max() while one plays until stopped). The device
    // clock stands still while the audio thread is starved, so a stop placed
    // by it after the window timer would cut such a note short; a stop that
    // comes after this leaves the notes to their own end, whole.
    std::map<std::string, std::chrono::steady_clock::time_point> ownEnd_;
};

// The desktop's sounds at start-up: loads the bank from `bankFile`, then
// opens the sound output (see outputchoice.h; SDL2's silent device when no
// other plays, see isSilent()), and says on standard error, once, why the
// first choice does not play. Returns
// nullptr when the bank file does not exist, so the caller can report it;
// throws WaveBankError for a malformed bank and AudioError when not even the
// silent device opens.
std::unique_ptr<BankSoundDevice> openBankSoundDevice(const std::filesystem::path& bankFile);

}  // namespace ulvora
