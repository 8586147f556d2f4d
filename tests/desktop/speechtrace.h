// Speech that only writes down what it was asked, in order, for tests that
// check what the dialogs and the input dialog say.
#pragma once

#include <string>
#include <vector>

#include "l10n/cp1250.h"
#include "speech/speechoutput.h"

namespace ulvora::testing {

// Speech, stops and key tones in one list: "say:<text>", "now:<text>",
// "key:<c>", "keytone:<c>", "stop". Texts UTF-8.
class SpeechTrace final : public SpeechOutput {
  public:
    explicit SpeechTrace(std::vector<std::string>& events) : events_(events) {}
    void speakandwait(const std::string& text) override {
        events_.push_back("say:" + toUtf8(text));
    }
    void speaknowait(const std::string& text) override { events_.push_back("now:" + toUtf8(text)); }
    void speakkey(const std::string& text) override { events_.push_back("key:" + toUtf8(text)); }
    void stopspeech() override { events_.push_back("stop"); }
    void setpitch(double) override {}
    void keytone(const std::string& text) override { events_.push_back("keytone:" + toUtf8(text)); }

  private:
    std::vector<std::string>& events_;
};

}  // namespace ulvora::testing
