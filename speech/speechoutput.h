// The five speech operations every part of the machine speaks through.
//
// Texts are Windows-1250 bytes. The engines behind them (the voice engine
// path and the system voice path) implement this interface; until a voice
// is set up, NoSpeech stands in, which is also what a machine without any
// speech engine gets.
#pragma once

#include <functional>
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
    // The sound that goes with a key's echo (a capital's tone), without the
    // echo: what is left of speakkey when a screen reader says the key.
    virtual void keytone(const std::string& /*text*/) {}
    // True when what is handed over is heard: a voice is set up and allowed.
    // Without one, what the user asked to hear is shown on the Braille
    // display instead (see InterfaceSpeech::message).
    virtual bool speaks() const { return true; }
};

// No engine: every operation returns at once and says nothing.
class NoSpeech final : public SpeechOutput {
  public:
    void speakandwait(const std::string&) override {}
    void speaknowait(const std::string&) override {}
    void speakkey(const std::string&) override {}
    void stopspeech() override {}
    void setpitch(double) override {}
    bool speaks() const override { return false; }
};

// The machine's speech slot: the machine is built before its speech, which
// needs the machine's sounds (the capital tone) and settings. Until the
// speech is set and after it is cleared, nothing is said.
class SpeechSlot final : public SpeechOutput {
  public:
    void set(SpeechOutput* speech) { speech_ = speech; }  // not owned; nullptr: silence

    // Called as each utterance is handed over, before it starts.
    std::function<void()> onutterance;

    void speakandwait(const std::string& text) override {
        started();
        current().speakandwait(text);
    }
    void speaknowait(const std::string& text) override {
        started();
        current().speaknowait(text);
    }
    void speakkey(const std::string& text) override {
        started();
        current().speakkey(text);
    }
    void stopspeech() override { current().stopspeech(); }
    void setpitch(double value) override { current().setpitch(value); }
    void keytone(const std::string& text) override { current().keytone(text); }
    bool speaks() const override { return speech_ != nullptr && speech_->speaks(); }

  private:
    void started() {
        if (onutterance) onutterance();
    }
    SpeechOutput& current() { return speech_ != nullptr ? *speech_ : silence_; }
    NoSpeech silence_;
    SpeechOutput* speech_ = nullptr;
};

// What the interface says: the dialogs, the focus and each control's value,
// the echo of a typed key, a message box. The machine's output and the
// screen review speak through the machine's speech itself. A screen reader
// already says all of the interface; the program's voice saying it too
// would talk over it, so with `screenreader` set these texts fall silent.
// A key still silences the speech, and a capital's tone is still heard.
//
// The texts the user asks for by a key (the key list, the last words said
// again, the start hint) go through message(): the one place that decides
// between the voice and the Braille display.
class InterfaceSpeech final : public SpeechOutput {
  public:
    explicit InterfaceSpeech(SpeechOutput& speech) : speech_(speech) {}

    bool screenreader = false;  // a screen reader is running beside the program

    // Who says a message while the program speaks: the interface's voice
    // (silent beside a screen reader, which says it), or the machine's own
    // voice (heard even then: the reader cannot know the text).
    enum class Voice { interface, own };
    // Shows a message (Windows-1250) on the Braille display; unset: there
    // is no display.
    std::function<void(const std::string&)> showmessage;

    // A text the user asked for. Spoken while the program speaks; with its
    // voice off, a deafblind user reads it on the Braille display instead,
    // unless the display is left to a screen reader, which then has it.
    void message(const std::string& text, Voice voice) {
        if (speech_.speaks()) {
            if (voice == Voice::own) {
                speech_.speaknowait(text);
            } else {
                speaknowait(text);
            }
            return;
        }
        if (!screenreader && showmessage && !text.empty()) showmessage(text);
    }

    void speakandwait(const std::string& text) override {
        if (!screenreader) speech_.speakandwait(text);
    }
    void speaknowait(const std::string& text) override {
        if (!screenreader) speech_.speaknowait(text);
    }
    void speakkey(const std::string& text) override {
        if (screenreader) {
            speech_.keytone(text);
        } else {
            speech_.speakkey(text);
        }
    }
    void stopspeech() override { speech_.stopspeech(); }
    void setpitch(double value) override { speech_.setpitch(value); }
    void keytone(const std::string& text) override { speech_.keytone(text); }
    bool speaks() const override { return speech_.speaks(); }

  private:
    SpeechOutput& speech_;
};

}  // namespace ulvora
