// The five speech operations every part of the machine speaks through.
//
// Texts are Windows-1250 bytes. The engines behind them (the voice engine
// path and the system voice path) implement this interface; until a voice
// is set up, NoSpeech stands in, which is also what a machine without any
// speech engine gets.
#pragma once

#include <string>

namespace ulvora {

class SpeechOutput {
  public:
    virtual ~SpeechOutput() = default;

    // Speaks the text and returns when it has been spoken (or cut off).
    virtual void speakandwait(const std::string& text) = 0;
    // Hands the text over and returns at once.
    virtual void speaknowait(const std::string& text) = 0;
    // Speaks the keyboard map's name of the text's first character.
    virtual void speakkey(const std::string& text) = 0;
    // Silences the speech in progress and discards what is queued.
    virtual void stopspeech() = 0;
    // The program's pitch value (BASIC number, 56 is the normal voice).
    virtual void setpitch(double value) = 0;
};

// No engine: every operation returns at once and says nothing.
class NoSpeech final : public SpeechOutput {
  public:
    void speakandwait(const std::string&) override {}
    void speaknowait(const std::string&) override {}
    void speakkey(const std::string&) override {}
    void stopspeech() override {}
    void setpitch(double) override {}
};

// The machine's speech slot: the machine is built before its speech, which
// needs the machine's sounds (the capital tone) and settings. Until the
// speech is set and after it is cleared, nothing is said.
class SpeechSlot final : public SpeechOutput {
  public:
    void set(SpeechOutput* speech) { speech_ = speech; }  // not owned; nullptr: silence

    void speakandwait(const std::string& text) override { current().speakandwait(text); }
    void speaknowait(const std::string& text) override { current().speaknowait(text); }
    void speakkey(const std::string& text) override { current().speakkey(text); }
    void stopspeech() override { current().stopspeech(); }
    void setpitch(double value) override { current().setpitch(value); }

  private:
    SpeechOutput& current() { return speech_ != nullptr ? *speech_ : silence_; }
    NoSpeech silence_;
    SpeechOutput* speech_ = nullptr;
};

}  // namespace ulvora
