// Reading by sentences: the next and previous sentence keys while a text is
// being read (reading goes on from there) and while nothing is (one
// sentence a key), over a voice that writes down what it is asked.
#include "speech/sentencereader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "l10n/cp1250.h"
#include "speech/speech.h"
#include "speech/speechvoice.h"
#include "support/scriptedhost.h"

namespace ulvora::testing {
namespace {

// A voice that writes down each call ("say:", "now:", "key:", "stop"), in
// UTF-8. Inside speakandwait it runs `whilesaying`, as a key handled during
// the real voice's wait would run.
class WrittenVoice final : public SpeechOutput {
  public:
    std::vector<std::string> calls;
    bool busy = false;
    std::function<void(const std::string&)> whilesaying;

    void speakandwait(const std::string& text) override {
        calls.push_back("say:" + toUtf8(text));
        if (whilesaying) whilesaying(toUtf8(text));
    }
    void speaknowait(const std::string& text) override { calls.push_back("now:" + toUtf8(text)); }
    void speakkey(const std::string& text) override { calls.push_back("key:" + toUtf8(text)); }
    void stopspeech() override { calls.push_back("stop"); }
    void setpitch(double) override {}
};

struct ReaderRig {
    ReaderRig() {
        reader.voicebusy = [this] { return voice.busy; };
    }
    // Pressed once, while the voice says `sentence` (UTF-8).
    void pressduring(const std::string& sentence, std::function<void()> key) {
        voice.whilesaying = [sentence, key, pressed = false](const std::string& said) mutable {
            if (pressed || said != sentence) return;
            pressed = true;
            key();
        };
    }
    std::vector<std::string> callssince(std::size_t mark) const {
        return {voice.calls.begin() + static_cast<std::ptrdiff_t>(mark), voice.calls.end()};
    }

    std::string turn;  // Windows-1250, as the turn history keeps it
    WrittenVoice voice;
    SentenceReader reader{voice, [this] { return turn; }};
};

using Calls = std::vector<std::string>;

const char* const kRoom = "Jsi v generátorovně. Uprostřed mručí starý agregát. Co teď?";

// Printed as the machine prints: into the turn first, then said and waited for.
void print(ReaderRig& rig, const std::string& utf8) {
    const std::string text = fromUtf8(utf8);
    if (!rig.turn.empty()) rig.turn += '\n';
    rig.turn += text;
    rig.reader.speakandwait(text);
}

TEST(SentenceReader, APrintIsReadSentenceAfterSentence) {
    ReaderRig rig;
    print(rig, kRoom);
    EXPECT_EQ(rig.voice.calls, (Calls{"say:Jsi v generátorovně.",
                                      "say:Uprostřed mručí starý agregát.", "say:Co teď?"}));
    EXPECT_FALSE(rig.reader.reading());
}

TEST(SentenceReader, ForwardDuringAReadingGoesOnFromTheNextSentence) {
    ReaderRig rig;
    rig.pressduring("Jsi v generátorovně.", [&rig] { EXPECT_TRUE(rig.reader.sentenceforward()); });
    print(rig, kRoom);
    EXPECT_EQ(rig.voice.calls, (Calls{"say:Jsi v generátorovně.", "stop",
                                      "now:Uprostřed mručí starý agregát.", "say:Co teď?"}));
}

TEST(SentenceReader, BackDuringAReadingGoesOnFromThePreviousSentenceOfTheTurn) {
    ReaderRig rig;
    print(rig, "Jsi v lese. Svítí slunce.");
    const std::size_t mark = rig.voice.calls.size();
    // At the first sentence of a print, back goes into the print before it.
    rig.pressduring("Vidíš lampu.", [&rig] { EXPECT_TRUE(rig.reader.sentenceback()); });
    print(rig, "Vidíš lampu. Co teď?");
    EXPECT_EQ(rig.callssince(mark), (Calls{"say:Vidíš lampu.", "stop", "now:Svítí slunce.",
                                           "say:Vidíš lampu.", "say:Co teď?"}));
}

TEST(SentenceReader, AtTheLastSentenceForwardChangesNothing) {
    ReaderRig rig;
    rig.pressduring("Co teď?", [&rig] { EXPECT_FALSE(rig.reader.sentenceforward()); });
    print(rig, kRoom);
    EXPECT_EQ(rig.voice.calls.back(), "say:Co teď?") << "the last sentence is not cut";
}

TEST(SentenceReader, AKeysCutEndsTheReadingAndTheKeysThenStepFromWhereItWas) {
    ReaderRig rig;
    rig.pressduring("Jsi v generátorovně.", [&rig] { rig.reader.stopspeech(); });
    print(rig, kRoom);
    EXPECT_EQ(rig.voice.calls, (Calls{"say:Jsi v generátorovně.", "stop"}));
    EXPECT_FALSE(rig.reader.reading());
    EXPECT_TRUE(rig.reader.sentenceforward());
    rig.reader.voicequiet();  // said alone: nothing follows it
    EXPECT_EQ(rig.callssince(2), (Calls{"stop", "now:Uprostřed mručí starý agregát."}));
}

TEST(SentenceReader, WhenNothingIsReadTheKeysStepOneSentenceAtATime) {
    ReaderRig rig;
    print(rig, "Jsi v lese.");
    print(rig, kRoom);
    const std::size_t mark = rig.voice.calls.size();
    const auto key = [&rig](bool forward) {
        const bool moved = forward ? rig.reader.sentenceforward() : rig.reader.sentenceback();
        rig.reader.voicequiet();
        return moved;
    };
    EXPECT_TRUE(key(false));
    EXPECT_TRUE(key(false));
    EXPECT_TRUE(key(true));
    EXPECT_FALSE(key(true)) << "past the last sentence";
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(key(false));
    EXPECT_FALSE(key(false)) << "before the first sentence";
    EXPECT_EQ(rig.callssince(mark),
              (Calls{"stop", "now:Co teď?", "stop", "now:Uprostřed mručí starý agregát.", "stop",
                     "now:Co teď?", "stop", "now:Uprostřed mručí starý agregát.", "stop",
                     "now:Jsi v generátorovně.", "stop", "now:Jsi v lese."}));
}

TEST(SentenceReader, ANewTurnIsSteppedFromItsEnd) {
    ReaderRig rig;
    print(rig, kRoom);
    EXPECT_TRUE(rig.reader.sentenceback());
    EXPECT_TRUE(rig.reader.sentenceback());
    // An answer: the turn begins again with the reply.
    rig.turn.clear();
    print(rig, "Jsi v lese. Svítí slunce.");
    const std::size_t mark = rig.voice.calls.size();
    EXPECT_TRUE(rig.reader.sentenceback());
    EXPECT_EQ(rig.callssince(mark), (Calls{"stop", "now:Svítí slunce."}));
}

TEST(SentenceReader, AHandedOverTextReadsOnAsEachSentenceEnds) {
    ReaderRig rig;
    print(rig, kRoom);
    const std::size_t mark = rig.voice.calls.size();
    // The repeat key: the whole turn handed over at once.
    rig.reader.stopspeech();
    rig.reader.speaknowait(rig.turn);
    EXPECT_TRUE(rig.reader.reading());
    rig.voice.busy = true;
    rig.reader.voicequiet();  // the end of a text cut before: the voice still speaks
    rig.voice.busy = false;
    rig.reader.voicequiet();
    EXPECT_TRUE(rig.reader.sentenceforward());
    rig.reader.voicequiet();
    EXPECT_FALSE(rig.reader.reading()) << "the last sentence has been heard";
    EXPECT_EQ(rig.callssince(mark),
              (Calls{"stop", "now:Jsi v generátorovně.", "now:Uprostřed mručí starý agregát.",
                     "stop", "now:Co teď?"}));
}

TEST(SentenceReader, TextsHandedOverDuringAReadingFollowIt) {
    ReaderRig rig;
    // A dialog says its title, then its control.
    rig.reader.speaknowait(fromUtf8("Sounds. Settings."));
    rig.voice.busy = true;
    rig.reader.speaknowait(fromUtf8("Volume, slider, 80"));
    rig.voice.busy = false;
    rig.reader.voicequiet();
    rig.reader.voicequiet();
    rig.reader.voicequiet();
    EXPECT_EQ(rig.voice.calls, (Calls{"now:Sounds.", "now:Settings.", "now:Volume, slider, 80"}));
}

TEST(SentenceReader, AKeysEchoEndsAReading) {
    ReaderRig rig;
    rig.reader.speaknowait(fromUtf8(kRoom));
    rig.reader.speakkey("a");
    rig.reader.voicequiet();
    EXPECT_EQ(rig.voice.calls, (Calls{"now:Jsi v generátorovně.", "key:a"}));
    EXPECT_FALSE(rig.reader.reading());
}

// A system voice whose texts end when the test says so, one EndStream each,
// as the desktop's speech server ends each text it was given, a cut one too.
class HeldSystemVoice final : public SpeechVoice {
  public:
    explicit HeldSystemVoice(std::vector<std::string>& calls) : calls_(calls) {}
    void Speak(const std::string& text, int flags) override {
        calls_.push_back((flags & SpeechVoice::SVSFPurgeBeforeSpeak) != 0 ? "purge"
                                                                          : "now:" + toUtf8(text));
    }

  private:
    std::vector<std::string>& calls_;
};

TEST(SentenceReader, OnTheSystemVoiceTheEndOfACutSentenceDoesNotMoveTheReadingOn) {
    TestMachine t;
    std::vector<std::string> calls;
    HeldSystemVoice* voice = nullptr;
    Speech speech(t.machine, {}, [&calls, &voice] {
        auto made = std::make_unique<HeldSystemVoice>(calls);
        voice = made.get();
        return made;
    });
    speech.connectvoice5();
    speech.sapi5inuse = true;
    speech.voiceready = true;
    SentenceReader reader(speech, {});
    reader.voicebusy = [&speech] { return speech.speaking(); };
    speech.onquiet = [&reader] { reader.voicequiet(); };

    reader.speaknowait(fromUtf8("Jsi v lese. Svítí slunce. Co teď?"));
    EXPECT_TRUE(reader.sentenceforward());
    // The cut sentence's end comes after the next one was handed over.
    voice->EndStream();
    EXPECT_EQ(calls, (Calls{"now:Jsi v lese.", "purge", "now:Svítí slunce."}));
    voice->EndStream();
    EXPECT_EQ(calls.back(), "now:Co teď?") << "the sentence after the one skipped to";
    voice->EndStream();
    EXPECT_FALSE(reader.reading());
}

}  // namespace
}  // namespace ulvora::testing
