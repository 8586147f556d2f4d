// Typing at a typist's pace: keys queued by the window system while the
// previous key's echo is still being spoken reach the line exactly in the
// order they were pressed, each echoed once. The voice is the real speech
// layer over a test engine whose speech ends only in later events, so a
// handler that waited for it would run the event loop with the next keys
// already queued.
#include <QTest>
#include <QTextBlock>
#include <memory>
#include <optional>

#include "desktop/keys.h"
#include "desktop/queuedkeys.h"
#include "input/keymap.h"
#include "platform/qttext.h"
#include "review/virtualscreen.h"
#include "support/fakettsengine.h"

namespace ulvora::testing {
namespace {

bool asking(const Desktop& d) {
    return d.form2->isVisible() && d.form2->isActiveWindow();
}

// A desktop speaking through the real speech layer over the test engine,
// its voice selected, its sounds logged.
class TypingRig {
  public:
    explicit TypingRig(int language) : d(setup(language)) {
        Speech& speaker = d.form1->speechengines;
        d.machine().voiceallowed = true;
        speaker.voicemode = speaker.modes().front();
        speaker.selectvoice();
        sounds.clear();
    }

    // What the echo of each byte of `text` (Windows-1250) says: the keyboard
    // map's name, or the character itself.
    std::vector<std::string> echoes(const std::string& text) const {
        std::vector<std::string> said;
        for (const char c : text) {
            const std::string* name =
                keyname(d.form1->machine.keymap, static_cast<std::uint8_t>(c));
            said.push_back(name != nullptr ? *name : std::string(1, c));
        }
        return said;
    }

    // Types the keys into the input dialog once it asks; the line it gave.
    std::string answer(const std::function<void(QueuedKeys&)>& keys, int interval) {
        std::optional<QueuedKeys> queued;
        d.steps.when([this] { return asking(d); },
                     [&] {
                         queued.emplace(d.form2->windowHandle(), interval);
                         keys(*queued);
                         queued->start();
                     });
        std::string line;
        EXPECT_TRUE(d.host.askLine(line));
        return line;
    }

    std::unique_ptr<FakeTTSEngine> engine;
    EventLog sounds;
    Desktop d;

  private:
    DesktopSetup setup(int language) {
        DesktopSetup s = LoggedDesktop::withsounds({}, sounds);
        s.language = language;
        s.createengine = [this](Host& host, std::function<Mixer*()>) {
            engine = std::make_unique<FakeTTSEngine>(host, std::vector<std::string>{"Czech"});
            // As long as a key's spoken name, so that the next key comes
            // while it is heard.
            engine->speechms = 250;
            return engine->makeenum();
        };
        return s;
    }
};

int count(const std::vector<std::string>& events, const std::string& prefix) {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&prefix](const auto& e) {
        return e.rfind(prefix, 0) == 0;
    }));
}

// Whether `wanted` appears in `all` in this order, other entries between.
bool insequence(const std::vector<std::string>& all, const std::vector<std::string>& wanted) {
    auto at = all.begin();
    for (const std::string& w : wanted) {
        at = std::find(at, all.end(), w);
        if (at == all.end()) return false;
        ++at;
    }
    return true;
}

struct TypedCase {
    const char* text;  // UTF-8
    int language;
    int interval;  // milliseconds between keys
};

void PrintTo(const TypedCase& c, std::ostream* out) {
    *out << '"' << c.text << "\" at " << c.interval << " ms";
}

// clang-format off
const TypedCase kTyped[] = {
    {"ano", 1000, 0}, {"ano", 1000, 20}, {"ano", 1000, 90},
    {"vezmi lampu", 1000, 0}, {"vezmi lampu", 1000, 20}, {"vezmi lampu", 1000, 90},
    {"Ahoj, Žluťoučký kůň!", 1000, 0}, {"Ahoj, Žluťoučký kůň!", 1000, 90},
    {"Take the Lamp.", 2000, 20},
};
// clang-format on

class TypedLine : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedLine, ReachesTheLineInOrderEachKeyEchoedOnce) {
    const TypedCase& c = GetParam();
    TypingRig rig(c.language);
    const std::string line =
        rig.answer([&c](QueuedKeys& keys) { keys.text(c.text).keys("enter"); }, c.interval);
    EXPECT_EQ(toUtf8(line), c.text);
    const std::string typed = machinetext(QString::fromUtf8(c.text));
    EXPECT_EQ(rig.engine->spoken(), rig.echoes(typed + "\r"));
    const auto capitals = std::count_if(typed.begin(), typed.end(), [](char ch) {
        return QChar(qtext(std::string(1, ch)).at(0)).isUpper();
    });
    EXPECT_EQ(count(rig.sounds.events, "sound:snd11@"), capitals) << "one capital tone each";
}

INSTANTIATE_TEST_SUITE_P(Speeds, TypedLine, ::testing::ValuesIn(kTyped));

TEST(TypingBursts, QuickBackspacesEachSayAndRemoveOneCharacter) {
    for (const int interval : {0, 20}) {
        TypingRig rig(1000);
        const std::string line = rig.answer(
            [](QueuedKeys& keys) { keys.text("lampu").keys("bs bs bs enter"); }, interval);
        EXPECT_EQ(line, "la") << interval << " ms";
        std::vector<std::string> heard = rig.echoes("lampu");
        for (const std::string& removed : rig.echoes("upm\r")) heard.push_back(removed);
        EXPECT_EQ(rig.engine->spoken(), heard) << interval << " ms";
        EXPECT_EQ(count(rig.sounds.events, "click2"), 3);
    }
}

TEST(TypingBursts, QuickDeletesEachSayAndRemoveOneCharacter) {
    TypingRig rig(1000);
    const std::string line = rig.answer(
        [](QueuedKeys& keys) {
            keys.text("lampu").keys("left left left left left del del del enter");
        },
        0);
    EXPECT_EQ(line, "pu");
    const std::vector<std::string> spoken = rig.engine->spoken();
    ASSERT_GE(spoken.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(spoken.end() - 4, spoken.end()), rig.echoes("lam\r"));
}

TEST(TypingBursts, AHeldKeyTypesAndEchoesEachRepeat) {
    TypingRig rig(1000);
    const std::string line =
        rig.answer([](QueuedKeys& keys) { keys.keys("+a *a *a *a -a enter"); }, 0);
    EXPECT_EQ(line, "aaaa");
    EXPECT_EQ(rig.engine->spoken(), rig.echoes("aaaa\r"));
}

// Chords typed one after another as fast as the dot keys allow: each is
// one group of presses and releases. At a pace, each chord's echo is said
// once, for the whole chord; all queued at once, each echo is cut by the
// key queued behind it (the last by Enter) before it reaches the voice.
struct ChordCase {
    const char* name;
    const char* chords;
    const char* line;    // UTF-8
    const char* echoed;  // the characters whose echoes come in this order
};

void PrintTo(const ChordCase& c, std::ostream* out) {
    *out << c.name;
}

// Dots 1 to 6 are F, D, S, J, K, L.
const ChordCase kChords[] = {
    {"Sever",
     "+d,+s,+j,-d,-s,-j +f,+k,-f,-k +f,+d,+s,+l,-f,-d,-s,-l +f,+k,-f,-k +f,+d,+s,+k,-f,-d,-s,-k",
     "sever", "sever"},
    {"CapitalSignThenALetter", "+l,-l +f,+d,-f,-d", "B", "B"},
    {"NumberSignThenADigit", "+s,+j,+k,+l,-s,-j,-k,-l +f,-f +f,+d,-f,-d", "12", "12"},
};

class ChordsAtSpeed : public ::testing::TestWithParam<ChordCase> {};

TEST_P(ChordsAtSpeed, EachChordReachesTheLineOnceInOrder) {
    const ChordCase& c = GetParam();
    for (const int interval : {0, 150}) {
        TypingRig rig(1000);
        rig.d.form1->braillekeys = true;
        const std::string line = rig.answer(
            [&c](QueuedKeys& keys) { keys.apart().keys(c.chords).keys("enter"); }, interval);
        EXPECT_EQ(toUtf8(line), c.line) << interval << " ms";
        const auto spoken = rig.engine->spoken();
        EXPECT_TRUE(interval == 0 ? spoken.empty() : insequence(spoken, rig.echoes(c.echoed)))
            << interval << " ms: " << ::testing::PrintToString(rig.engine->spoken());
    }
}

INSTANTIATE_TEST_SUITE_P(Braille, ChordsAtSpeed, ::testing::ValuesIn(kChords));

// The keys of a chord that reach the window together, queued behind one
// another, would each cut the echo of the one before before it could be
// heard: the chord's echo goes to the voice once, for the whole chord. Keys
// pressed apart echo the chord as it grows; a key queued behind the echo
// (Enter here) still cuts it.
TEST(ChordEcho, SaidOnceForKeysThatCameTogetherAndAsItGrowsForKeysApart) {
    struct Case {
        const char* keys;
        int interval;
        const char* line;    // Windows-1250
        const char* echoed;  // the characters whose echoes the voice is given
    };
    const Case cases[] = {
        {"+f,+d,-f,-d enter", 150, "b", "b"},
        {"+f,+d,+l,-f,-d,-l enter", 150, "\xec", "\xec"},  // a Czech letter: dots 126
        {"+f +d -f,-d enter", 150, "b", "ab"},
        {"+f,+d,-f,-d,enter", 150, "b", ""},
    };
    for (const Case& c : cases) {
        TypingRig rig(1000);
        rig.d.form1->braillekeys = true;
        const std::string line =
            rig.answer([&c](QueuedKeys& keys) { keys.apart().keys(c.keys); }, c.interval);
        EXPECT_EQ(line, c.line) << c.keys;
        EXPECT_EQ(rig.engine->spoken(), rig.echoes(c.echoed)) << c.keys;
    }
}

TEST(TypingInTheVirtualScreen, QuickDownsReadEachLineInOrderAndEndOnTheLast) {
    TypingRig rig(2000);
    Desktop& d = rig.d;
    for (int row = 0; row < 5; ++row) d.machine().printmemo[row] = "row " + std::to_string(row + 1);
    TForm6 form6(
        d.machine(), [&d] { return d.form1->speechengines.voiceready; }, d.form1.get());
    std::optional<QueuedKeys> queued;
    int caretline = -1;
    d.steps.when([&form6] { return form6.isVisible() && form6.isActiveWindow(); },
                 [&] {
                     queued.emplace(form6.windowHandle(), 0);
                     queued->keys("down down down down");
                     queued->start();
                     d.steps.when([&rig] { return rig.engine->spoken().size() >= 5; },
                                  [&] {
                                      caretline = form6.virtualscrmemo.textCursor().blockNumber();
                                      QTest::keyClick(&form6.virtualscrmemo, Qt::Key_Escape);
                                  });
                 });
    form6.showvirtualscreen();
    EXPECT_EQ(caretline, 4);
    std::vector<std::string> lines;
    for (const std::string& said : rig.engine->spoken()) {
        std::string trimmed = said;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        lines.push_back(trimmed);
    }
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 5),
              (std::vector<std::string>{"row 2", "row 3", "row 4", "row 5"}));
}

TEST(TypingOnTheMainWindow, QuickKeysEachEndOneScreenFullPause) {
    // In the dark the program pauses at every full screen until a key: a
    // user who pages with quick presses loses none of them.
    for (const int interval : {0, 30}) {
        DesktopSetup setup;
        int pauses = 0;
        setup.program = [&pauses](Machine& m) {
            m.setprintsilent(1);
            for (int line = 0; line < 3 * kScreenRows; ++line) m.print("line", 0);
            pauses = 3;
        };
        LoggedDesktop logged(std::move(setup));
        Desktop& d = logged.d;
        std::optional<QueuedKeys> queued;
        d.steps.when([&d] { return d.form1->running(); },
                     [&] {
                         queued.emplace(d.form1->windowHandle(), interval);
                         queued->keys("space space space");
                         queued->start();
                     });
        d.form1->StartsubmenuClick();
        EXPECT_EQ(pauses, 3) << interval << " ms: the run ended, every pause was ended by a key";
    }
}

}  // namespace
}  // namespace ulvora::testing
