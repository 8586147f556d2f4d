// SOUND, the beep and the clicks: waves of the bank played by the device.
#include "runtime/machine.h"

namespace ulvora {
namespace {

// Each whole note number n plays its wave at 64 × n samples per second: note 3 gives 192
// samples/s, note 10 gives 640.
constexpr double kRatePerNote = 64.0;
constexpr double kRateOfSilentNote = 2.0;  // a note of 0 plays at 128 samples/s

void requireWave(const SoundDevice& device, const std::string& name) {
    if (!device.hasWave(name)) throw waveNotFound(name);
}

}  // namespace

// Turns each note into a looped wave. Voice i (counted from 0) in octave o uses "snd" followed by
// i + 1 and then o, so the second voice in octave 4 plays "snd24". An octave above 9 or a negative
// duration reuses the last one given, and the values used are kept for the next call and for the
// caller's timing.
std::vector<LoopedNote> Machine::notesfor(const std::vector<double>& notes, double duration,
                                          double octave) {
    if (octave > 9) octave = lastoctave;
    if (duration < 0) duration = lastduration;
    lastoctave = static_cast<std::uint8_t>(toWhole(octave) & 0xFF);
    lastduration = static_cast<int>(toWhole(duration));

    std::vector<LoopedNote> playing;
    for (std::size_t voice = 0; voice < notes.size(); ++voice) {
        const std::string wave =
            "snd" + std::to_string(voice + 1) + std::to_string(toWhole(octave));
        // Every wave is checked before any note starts, so a missing one throws and nothing plays.
        requireWave(sounddev, wave);
        const std::int64_t note = toWhole(notes[voice]);
        playing.push_back({wave, note == 0 ? kRateOfSilentNote * kRatePerNote
                                           : kRatePerNote * static_cast<double>(note)});
    }
    return playing;
}

void Machine::sound(const std::vector<double>& notes, double duration, double octave) {
    if (!ulvorasounds) return;
    const std::vector<LoopedNote> playing = notesfor(notes, duration, octave);
    std::vector<std::string> waves;
    for (const LoopedNote& note : playing) waves.push_back(note.wave);
    // Set before the timer starts, so the wait below lasts until TimerTimer clears it.
    soundplaying = true;
    // A duration below 1 ms would never tick: it lasts the shortest interval.
    const int interval = lastduration < 1 ? 1 : lastduration;
    sounddev.startNotes(playing, sndvolume, interval);
    host.startTimer(interval, [this] { TimerTimer(); });
    host.waitUntil([this] { return !soundplaying; });
    host.stopTimer();
    sounddev.stopNotes(waves);
}

void Machine::cuesound(const std::vector<double>& notes, double duration, double octave) {
    if (!ulvorasounds) return;
    const std::vector<LoopedNote> playing = notesfor(notes, duration, octave);
    // The device ends the notes itself after their duration.
    sounddev.cueNotes(playing, sndvolume, lastduration < 1 ? 1 : lastduration);
}

void Machine::cuebeep() {
    if (!ulvorasounds) return;
    requireWave(sounddev, "beep");
    sounddev.cueOnce("beep", sndvolume);
}

void Machine::cueclick(double n) {
    if (!ulvorasounds) return;
    const std::string wave = "click" + std::to_string(toWhole(n));
    requireWave(sounddev, wave);
    sounddev.cueOnce(wave, sndvolume);
}

// The timer's callback for sound(): clearing soundplaying ends sound()'s wait, and stopping the
// timer keeps it from firing again.
void Machine::TimerTimer() {
    soundplaying = false;
    host.stopTimer();
}

// Blocks until the beep has played, while cuebeep returns at once and leaves the ordering to the
// device.
void Machine::beep() {
    if (!ulvorasounds) return;
    requireWave(sounddev, "beep");
    sounddev.playOnceAndWait("beep", sndvolume);
}

void Machine::click(double n) {
    if (!ulvorasounds) return;
    const std::string wave = "click" + std::to_string(toWhole(n));
    requireWave(sounddev, wave);
    sounddev.playOnceAndWait(wave, sndvolume);
}

}  // namespace ulvora
