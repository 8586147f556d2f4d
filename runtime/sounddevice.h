// The audio side of the machine's sound operations.
//
// The runtime decides what plays (wave names, rates, volumes, durations);
// a device plays it. The desktop's device mixes the bank's waves; tests
// record the calls; a machine without sound plays nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/host.h"

namespace ulvora {

// The error of a wave the bank lacks: the run ends with this message.
inline MachineError waveNotFound(const std::string& name) {
    return MachineError("Wave '" + name + "' not found");
}

struct LoopedNote {
    std::string wave;  // a wave name of the bank, for example "snd13"
    double rate;       // playback rate in samples per second
};

class SoundDevice {
  public:
    virtual ~SoundDevice() = default;

    // Whether the bank holds a wave of this name.
    virtual bool hasWave(const std::string& name) const = 0;

    // Starts the notes together, looped from their beginnings, at `volume`
    // hundredths of a decibel (-10000..0). The device itself silences them
    // after exactly durationMs milliseconds of audio (a negative value: only
    // stopNotes silences them).
    virtual void startNotes(const std::vector<LoopedNote>& notes, int volume, int durationMs) = 0;

    // Stops every playing copy of these waves at once. Timed notes whose
    // duration has passed by the wall clock (the window timer's stop) are
    // left to end by themselves: however late the audio runs, they keep
    // their length.
    virtual void stopNotes(const std::vector<std::string>& waves) = 0;

    // Plays the wave once from its beginning and returns when it has
    // finished (the caller blocks; no events are handled meanwhile).
    virtual void playOnceAndWait(const std::string& wave, int volume) = 0;

    // Key feedback, which returns at once: each plays after the feedback
    // cued before it, and speech asked for after it begins when it has
    // played, so a key's click, beep and echo keep their order without the
    // key's handler waiting. A device that cannot cue plays them as it plays
    // every sound.
    virtual void cueOnce(const std::string& wave, int volume) { playOnceAndWait(wave, volume); }
    virtual void cueNotes(const std::vector<LoopedNote>& notes, int volume, int durationMs) {
        startNotes(notes, volume, durationMs);
    }
};

// A device that has every wave and plays nothing: the console front end,
// which makes no sounds of its own.
class NoSoundDevice final : public SoundDevice {
  public:
    bool hasWave(const std::string&) const override { return true; }
    void startNotes(const std::vector<LoopedNote>&, int, int) override {}
    void stopNotes(const std::vector<std::string>&) override {}
    void playOnceAndWait(const std::string&, int) override {}
    void cueOnce(const std::string&, int) override {}
    void cueNotes(const std::vector<LoopedNote>&, int, int) override {}
};

// The machine's sound device slot. The machine is built first, the sound
// output only later in the start-up sequence, and it is freed before the
// process ends: until it is opened and after it is freed, nothing plays.
class SoundSlot final : public SoundDevice {
  public:
    void open(std::unique_ptr<SoundDevice> device) { device_ = std::move(device); }
    void free() { device_.reset(); }
    bool isOpen() const { return device_ != nullptr; }

    bool hasWave(const std::string& name) const override {
        return device_ == nullptr || device_->hasWave(name);
    }
    void startNotes(const std::vector<LoopedNote>& notes, int volume, int durationMs) override {
        if (device_) device_->startNotes(notes, volume, durationMs);
    }
    void stopNotes(const std::vector<std::string>& waves) override {
        if (device_) device_->stopNotes(waves);
    }
    void playOnceAndWait(const std::string& wave, int volume) override {
        if (device_) device_->playOnceAndWait(wave, volume);
    }
    void cueOnce(const std::string& wave, int volume) override {
        if (device_) device_->cueOnce(wave, volume);
    }
    void cueNotes(const std::vector<LoopedNote>& notes, int volume, int durationMs) override {
        if (device_) device_->cueNotes(notes, volume, durationMs);
    }

  private:
    std::unique_ptr<SoundDevice> device_;
};

}  // namespace ulvora
