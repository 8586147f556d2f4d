// Reading by sentences: the keys that go on from the next sentence or go
// back one, while the machine reads and when it is quiet.
//
// Everything the machine says passes through the reader, which hands the
// voice one sentence at a time; so it knows which sentence is being heard
// without asking the engine where its audio is. A text handed over with
// speakandwait is read sentence after sentence, each waited for; one handed
// over with speaknowait is read on by the voice's end notification
// (voicequiet), the next sentence started as the last one ends. A text that
// is the end of the current turn's spoken text (TurnHistory::spoken(), each
// printed text a line) is read as part of that turn, so going back from its
// first sentence goes on into what was printed before it.
//
// While a reading goes on, sentenceforward cuts the sentence being heard and
// reading goes on from the next one; sentenceback from the one before it.
// When nothing is being read, they say the next or the previous sentence of
// the current turn alone, one a key; the first sentenceback after a reading
// says its last sentence. Neither ever reaches the running program. Any
// other cut (a key's stopspeech, a key's echo) ends the reading.
//
// Texts are Windows-1250 bytes. Everything runs on the machine's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "speech/speechoutput.h"

namespace ulvora {

class SentenceReader final : public SpeechOutput {
  public:
    // Reads through `voice`, which must outlive it. `turntext` gives the
    // current turn's spoken text; empty: there are no turns to step through.
    SentenceReader(SpeechOutput& voice, std::function<std::string()> turntext);

    // Whether the voice still says something or has text queued. An end
    // notification that comes while it does is not the end of the sentence
    // the reader started last. Unset: never busy.
    std::function<bool()> voicebusy;

    // --- What the machine and the interface say ----------------------------
    void speakandwait(const std::string& text) override;
    void speaknowait(const std::string& text) override;
    void speakkey(const std::string& text) override;
    void stopspeech() override;
    void setpitch(double value) override { voice_.setpitch(value); }
    void keytone(const std::string& text) override { voice_.keytone(text); }
    bool speaks() const override { return voice_.speaks(); }

    // The voice has fallen quiet: the text it was given last has been heard
    // or cut. Wired to the voice's end notification.
    void voicequiet();

    // --- The keys ---------------------------------------------------------------
    // True when they moved; false at either end, where nothing changes (and
    // a reading goes on): the caller lets the user hear the edge.
    bool sentenceforward();
    bool sentenceback();

    // A reading is going on (a sentence a key said alone is none).
    bool reading() const { return mode_ == Mode::waiting || mode_ == Mode::chained; }

  private:
    enum class Mode : std::uint8_t {
        idle,     // nothing is being read, or a key said one sentence alone
        waiting,  // speakandwait reads sentence after sentence
        chained,  // speaknowait's sentences follow each other on voicequiet
    };

    void load(const std::string& text);
    void loadturn();
    bool step(int direction);
    void say(std::size_t index);

    SpeechOutput& voice_;
    std::function<std::string()> turntext_;
    std::vector<std::string> sentences_;
    // The sentence being heard (or the one heard last); sentences_.size()
    // once a reading has gone past its last one.
    std::size_t index_ = 0;
    // The turn's text the sentences are of; nullopt: another text's.
    std::optional<std::string> turn_;
    Mode mode_ = Mode::idle;
    // Counts the readings begun and the cuts: a reading that waits learns
    // from it that it has been replaced or cut meanwhile.
    std::uint64_t generation_ = 0;
};

}  // namespace ulvora
