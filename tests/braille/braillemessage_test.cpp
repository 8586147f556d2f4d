// A message on the Braille display: the lines it is read in, the user's
// place in it and back out of it, and who decides that it is shown.
#include "braille/braillemessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "braille/brailleviewport.h"
#include "speech/speechoutput.h"

namespace ulvora {
namespace {

struct LinesCase {
    std::u32string text;
    std::vector<std::u32string> lines;
};

TEST(BrailleMessage, IsReadBySentenceAndByItsOwnLineBreaks) {
    const std::vector<LinesCase> cases = {
        {U"Hlavní okno. Ctrl+S spustí program. F3 zopakuje.",
         {U"Hlavní okno.", U"Ctrl+S spustí program.", U"F3 zopakuje."}},
        {U"Kde jsi? Tady!  Pojď.", {U"Kde jsi?", U"Tady!", U"Pojď."}},
        {U"Jsi v lese.\r\nVidíš lampu\r\n\r\n  a sekeru  ",
         {U"Jsi v lese.", U"Vidíš lampu", U"a sekeru"}},
        // A point inside a word or a number ends no sentence.
        {U"Verze 3.5 a www.example.cz", {U"Verze 3.5 a www.example.cz"}},
        {U"", {}},
        {U" \r\n ", {}},
    };
    for (const LinesCase& c : cases) EXPECT_EQ(messagelines(c.text), c.lines);
}

std::u32string repeated(char32_t first, int count) {
    std::u32string text;
    for (int i = 0; i < count; ++i) text += static_cast<char32_t>(first + i % 26);
    return text;
}

const std::u32string kLong = repeated(U'a', 50);
const std::u32string kSentence = U"Hlavní okno je to, co vidíš po startu programu.";  // 47

TEST(BrailleMessage, IsShownPannedAndReadOverItsLinesThenTheLineComesBackAsItWasLeft) {
    BrailleViewport viewport;
    viewport.setcells(10);
    viewport.setownline(kLong, 2);
    ASSERT_TRUE(viewport.panright());
    ASSERT_EQ(viewport.visible(), kLong.substr(10, 10));

    viewport.showmessage(kSentence + U" F1 řekne klávesy.");
    ASSERT_TRUE(viewport.message());
    EXPECT_EQ(viewport.visible(), kSentence.substr(0, 10)) << "from the first line's start";
    EXPECT_EQ(viewport.visiblecursor(), 0) << "a message has no cursor";
    // The view's line changes meanwhile: the message stays.
    viewport.setownline(kLong, 2);
    EXPECT_EQ(viewport.visible(), kSentence.substr(0, 10));
    ASSERT_TRUE(viewport.panright());
    EXPECT_EQ(viewport.visible(), kSentence.substr(10, 10));
    // A line key goes to the next sentence, at the last one it stays.
    ASSERT_TRUE(viewport.linedown());
    EXPECT_EQ(viewport.visible(), U"F1 řekne k");
    EXPECT_FALSE(viewport.linedown());
    EXPECT_FALSE(viewport.panafter());
    // Panning back past a line's start: the end of the line before it.
    ASSERT_TRUE(viewport.panbefore({}));
    EXPECT_EQ(viewport.visible(), kSentence.substr(40) + U"   ");
    ASSERT_TRUE(viewport.panafter());
    EXPECT_EQ(viewport.visible(), U"F1 řekne k");
    ASSERT_TRUE(viewport.top({}));
    EXPECT_EQ(viewport.visible(), kSentence.substr(0, 10));
    EXPECT_FALSE(viewport.lineup({}));

    // The next other key: the line as it was, in the window panned to.
    ASSERT_TRUE(viewport.endmessage());
    EXPECT_FALSE(viewport.message());
    EXPECT_EQ(viewport.visible(), kLong.substr(10, 10));
    EXPECT_EQ(viewport.route(4), (BrailleRoute{false, -1, 14}));
    EXPECT_FALSE(viewport.endmessage()) << "only once";
}

TEST(BrailleMessage, OverAPrintedLineBeingReadGivesThatLineBackAndItsViewsNewLineAfterIt) {
    BrailleViewport viewport;
    viewport.setcells(10);
    viewport.setownline(U"vstup", 5);
    const auto source = [] { return PrintedLines{{{U"první", 0}, {U"druhý", 1}}, 0, 2}; };
    ASSERT_TRUE(viewport.lineup(source));
    ASSERT_EQ(viewport.visible(), U"druhý     ");

    viewport.showmessage(U"Jedna. Dvě.");
    viewport.showmessage(U"Tři.");  // over the first: back to what was under both
    EXPECT_EQ(viewport.visible(), U"Tři.      ");
    EXPECT_FALSE(viewport.lineup(source)) << "a one-line message has nothing above";
    ASSERT_TRUE(viewport.endmessage());
    ASSERT_TRUE(viewport.reading());
    EXPECT_EQ(viewport.visible(), U"druhý     ");
    EXPECT_EQ(viewport.route(1), (BrailleRoute{true, 1, 1}));
    ASSERT_TRUE(viewport.linedown());
    EXPECT_EQ(viewport.visible(), U"vstup     ");

    // The view's line changed under a message: its new line comes back.
    viewport.showmessage(U"Zpráva.");
    viewport.setownline(U"jiný", 4);
    ASSERT_TRUE(viewport.endmessage());
    EXPECT_EQ(viewport.visible(), U"jiný      ");
    EXPECT_EQ(viewport.visiblecursor(), 5);
    // Nothing to show: nothing changes.
    viewport.showmessage(U"  ");
    EXPECT_FALSE(viewport.message());
}

TEST(BrailleMessage, ADisplayTakenDuringAMessageShowsItAndTheLineAfterIt) {
    BrailleViewport viewport;
    viewport.setownline(kLong, 45);
    viewport.showmessage(U"Ulvora. F1 řekne klávesy.");
    viewport.setcells(10);
    EXPECT_EQ(viewport.visible(), U"Ulvora.   ");
    ASSERT_TRUE(viewport.endmessage());
    EXPECT_EQ(viewport.visible(), kLong.substr(40));
    EXPECT_EQ(viewport.visiblecursor(), 6);
}

// A voice that records what it is given.
class RecordedVoice final : public SpeechOutput {
  public:
    bool voice = true;
    std::vector<std::string> said;
    void speakandwait(const std::string& text) override { said.push_back(text); }
    void speaknowait(const std::string& text) override { said.push_back(text); }
    void speakkey(const std::string&) override {}
    void stopspeech() override {}
    void setpitch(double) override {}
    bool speaks() const override { return voice; }
};

struct MessageCase {
    bool voice;
    bool screenreader;
    InterfaceSpeech::Voice by;
    bool said;
    bool shown;
};

TEST(BrailleMessage, IsSpokenWhileThereIsAVoiceAndShownWithoutOneUnlessAScreenReaderHasTheDisplay) {
    using Voice = InterfaceSpeech::Voice;
    // clang-format off
    const std::vector<MessageCase> cases = {
        {true,  false, Voice::own,       true,  false},
        {true,  false, Voice::interface, true,  false},
        // The machine's own voice is heard beside a screen reader; the
        // interface's is the reader's.
        {true,  true,  Voice::own,       true,  false},
        {true,  true,  Voice::interface, false, false},
        {false, false, Voice::own,       false, true},
        {false, false, Voice::interface, false, true},
        {false, true,  Voice::own,       false, false},
        {false, true,  Voice::interface, false, false},
    };
    // clang-format on
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(std::string(c.voice ? "voice" : "no voice") +
                     (c.screenreader ? ", screen reader" : "") +
                     (c.by == Voice::own ? ", own voice" : ", interface voice"));
        RecordedVoice voice;
        voice.voice = c.voice;
        InterfaceSpeech interface(voice);
        interface.screenreader = c.screenreader;
        std::vector<std::string> shown;
        interface.showmessage = [&shown](const std::string& text) { shown.push_back(text); };
        interface.message("F1", c.by);
        EXPECT_EQ(voice.said, c.said ? std::vector<std::string>{"F1"} : std::vector<std::string>{});
        EXPECT_EQ(shown, c.shown ? std::vector<std::string>{"F1"} : std::vector<std::string>{});
    }
    // No engine at all is no voice.
    SpeechSlot slot;
    EXPECT_FALSE(slot.speaks());
    EXPECT_FALSE(NoSpeech().speaks());
}

}  // namespace
}  // namespace ulvora
