// Reading by sentences on the real speech layer, in the main window: the
// machine's speech goes through the window's sentence reader, and the
// voice engine's end of audio starts the next sentence of a handed-over
// text. The keys' functions are called from the event loop while the
// machine's print waits for its speech, as the window's key would be.
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "speech/sentencereader.h"
#include "support/fakettsengine.h"

namespace ulvora::testing {
namespace {

struct ReadingRig {
    ReadingRig() : d(setup()) {
        TForm1& f = *d.form1;
        f.machine.voiceallowed = true;
        f.speechengines.voicemode = f.speechengines.modes().front();
        f.speechengines.selectvoice();
        reader = &f.sentencereader;
    }

    DesktopSetup setup() {
        DesktopSetup s;
        s.language = 2000;
        s.createengine = [this](Host& host, std::function<Mixer*()>) {
            engine = std::make_unique<FakeTTSEngine>(host, std::vector<std::string>{"Czech"});
            // Long enough for a key to come while a sentence is heard.
            engine->speechms = 150;
            return engine->makeenum();
        };
        return s;
    }

    // The texts the engine was given, UTF-8, from call `mark` on, with its resets.
    std::vector<std::string> heard(std::size_t mark = 0) const {
        std::vector<std::string> said;
        for (const std::string& call : engine->callssince(mark)) said.push_back(toUtf8(call));
        return said;
    }
    bool saying(const std::string& utf8) const {
        const std::vector<std::string> calls = engine->calls;
        return !calls.empty() && calls.back() == "TextData " + fromUtf8(utf8) && !engine->idle();
    }

    std::unique_ptr<FakeTTSEngine> engine;
    Desktop d;
    SentenceReader* reader = nullptr;  // the window's
    Steps steps;
};

using Heard = std::vector<std::string>;
const char* const kRoom = "Jsi v generátorovně. Uprostřed mručí starý agregát. Co teď?";

TEST(SentenceReading, ForwardTwiceDuringAPrintSkipsTwoSentencesAndThePrintEnds) {
    ReadingRig rig;
    const std::size_t mark = rig.engine->calls.size();
    rig.steps.when([&rig] { return rig.saying("Jsi v generátorovně."); },
                   [&rig] { EXPECT_TRUE(rig.reader->sentenceforward()); });
    rig.steps.when([&rig] { return rig.saying("Uprostřed mručí starý agregát."); },
                   [&rig] { EXPECT_TRUE(rig.reader->sentenceforward()); });
    rig.d.machine().print(fromUtf8(kRoom), 0);
    EXPECT_TRUE(rig.engine->idle()) << "the print waited for the last sentence";
    EXPECT_EQ(rig.heard(mark),
              (Heard{"TextData Jsi v generátorovně.", "AudioReset",
                     "TextData Uprostřed mručí starý agregát.", "AudioReset", "TextData Co teď?"}));
}

TEST(SentenceReading, TheRepeatReadsOnSentenceBySentenceAndTheKeysThenStepOneAtATime) {
    ReadingRig rig;
    rig.d.machine().print(fromUtf8(kRoom), 0);
    const std::size_t mark = rig.engine->calls.size();
    // The repeat key's way: cut, then the whole turn handed over.
    rig.d.machine().speech.stopspeech();
    rig.d.machine().speech.speaknowait(rig.d.machine().history.spoken());
    ASSERT_TRUE(QTest::qWaitFor([&rig] { return !rig.reader->reading(); }, 10000));
    EXPECT_EQ(rig.heard(mark),
              (Heard{"TextData Jsi v generátorovně.", "TextData Uprostřed mručí starý agregát.",
                     "TextData Co teď?"}));

    const std::size_t idle = rig.engine->calls.size();
    EXPECT_TRUE(rig.reader->sentenceback());
    ASSERT_TRUE(QTest::qWaitFor([&rig] { return rig.engine->idle(); }, 10000));
    EXPECT_TRUE(rig.reader->sentenceback());
    ASSERT_TRUE(QTest::qWaitFor([&rig] { return rig.engine->idle(); }, 10000));
    settle();
    EXPECT_EQ(rig.heard(idle),
              (Heard{"TextData Co teď?", "TextData Uprostřed mručí starý agregát."}))
        << "each key says one sentence, and nothing follows it";
}

}  // namespace
}  // namespace ulvora::testing
