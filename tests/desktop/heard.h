// What a user hears, in order: the speech back end and the sound device of
// these tests write into one log, so a test can check speech, tones and
// clicks in the order they came.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "l10n/cp1250.h"
#include "runtime/sounddevice.h"
#include "speech/speechoutput.h"

namespace ulvora::testing {

// Entries: "say:<text>" (speakandwait), "now:<text>" (speaknowait),
// "key:<character>" (speakkey), "tone <notes> oct<octave> <ms>ms vol<volume>",
// "click16" and the like. Texts are UTF-8.
struct HeardLog {
    std::vector<std::string> events;
    int stops = 0;  // stopspeech
};

class HeardSpeech final : public SpeechOutput {
  public:
    explicit HeardSpeech(HeardLog& log) : log_(log) {}
    void speakandwait(const std::string& text) override {
        log_.events.push_back("say:" + toUtf8(text));
    }
    void speaknowait(const std::string& text) override {
        log_.events.push_back("now:" + toUtf8(text));
    }
    void speakkey(const std::string& text) override {
        log_.events.push_back("key:" + toUtf8(text.substr(0, 1)));
    }
    void stopspeech() override { ++log_.stops; }
    void setpitch(double) override {}

  private:
    HeardLog& log_;
};

// Holds every wave; a note plays at 64 samples per second per unit, so the
// note is the rate / 64; the octave is the wave name's last digit.
class HeardSound final : public SoundDevice {
  public:
    explicit HeardSound(HeardLog& log) : log_(log) {}
    bool hasWave(const std::string&) const override { return true; }
    void startNotes(const std::vector<LoopedNote>& notes, int volume, int durationMs) override {
        std::string entry = "tone";
        for (const LoopedNote& note : notes)
            entry += " " + std::to_string(std::lround(note.rate / 64.0));
        if (!notes.empty())
            entry += " oct" + notes.front().wave.substr(notes.front().wave.size() - 1);
        entry += " " + std::to_string(durationMs) + "ms vol" + std::to_string(volume);
        log_.events.push_back(entry);
    }
    void stopNotes(const std::vector<std::string>&) override {}
    void playOnceAndWait(const std::string& wave, int) override { log_.events.push_back(wave); }

  private:
    HeardLog& log_;
};

}  // namespace ulvora::testing
