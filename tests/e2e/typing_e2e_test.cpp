// Typing at a person's speed on the real desktop: X key events at a steady
// pace (xdotool), Czech letters included, on the usual US layout (where
// xdotool types a letter the layout lacks by remapping a spare key) and on
// the Czech one. The line that arrives is read back exactly from the
// clipboard, and the keys are heard: the first at once, the last after the
// typing, and no echoes left queued behind the typing. The voice speaks at
// its usual rate, as a new user hears it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/desktopsession.h"
#include "support/scenariochecks.h"

namespace ulvora::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Every Czech letter with a diacritic, a capital, spaces and a comma. It
// ends in "!", whose echo ("vykřičník") is long enough to be told from the
// cut end of the echo before it.
constexpr const char* kPangram = "Příliš žluťoučký kůň úpěl ďábelské ódy, ano!";

// The echo of the last key ("vykřičník", about 800 ms) still sounds this
// long after its press; without it the sound ends some 200 ms after the
// press (measured: the echo before it is short, and cut by the press).
constexpr auto kLastEchoStillSounds = 500ms;
// Queued echoes would sound one after another for seconds after the typing.
constexpr auto kQuietAfterTyping = 3s;

struct Typing {
    std::chrono::milliseconds perKey;
    const char* layout;
};

// For the test's name in the list (and so in CTest): the pace and the layout.
void PrintTo(const Typing& typing, std::ostream* out) {
    *out << typing.perKey.count() << " ms a key, layout " << typing.layout;
}

std::string caseName(const ::testing::TestParamInfo<Typing>& info) {
    return std::to_string(info.param.perKey.count()) + "msAKey_" + info.param.layout;
}

class TypedLine : public ::testing::TestWithParam<Typing> {};

TEST_P(TypedLine, ArrivesExactlyAndIsHeardFromTheFirstKeyToTheLast) {
    const Typing typing = GetParam();
    DesktopSession session({.fastSpeech = false});
    session.display.setLayout(typing.layout);
    session.startProgram();
    session.press(session.mainWindow(), "ctrl+s");
    const XWindow dialog = session.waitForInputDialog(kReadingEnds, "the instructions question");
    if (!session.waitForQuiet(Clock::now(), 600ms, kReadingEnds))
        session.fail("the instructions question did not end");

    const std::string text = kPangram;
    const auto started =
        session.display.typeAt(dialog, text.substr(0, text.size() - 1), typing.perKey);
    // The last key on its own, to know when it went out; xdotool has
    // already waited about a key's time after the key before.
    const auto lastKey = Clock::now();
    session.display.xdotool({"type", text.substr(text.size() - 1)});
    const auto ended = Clock::now();
    session.note("typed the pangram in " + ms(ended - started));

    const auto first = session.recorder.firstSoundAfter(started, kHeardWithin + 2s);
    if (!first || *first - started > kHeardWithin)
        session.fail("the first key was not heard within " + ms(kHeardWithin));
    const auto last =
        session.recorder.firstSoundAfter(lastKey + kLastEchoStillSounds, kHeardWithin);
    if (!last || *last - lastKey > kHeardWithin)
        session.fail("nothing sounded " + ms(kLastEchoStillSounds) +
                     " after the last key: its echo is missing");
    const auto quiet = session.waitForQuiet(lastKey, 400ms, kReadingEnds);
    if (!quiet || *quiet - lastKey > kQuietAfterTyping)
        session.fail("the echoes went on for more than " + ms(kQuietAfterTyping) +
                     " after the last key: they were queued, not cut");

    EXPECT_EQ(session.inputLine(dialog), kPangram) << session.diagnostics();
    // Enter takes the line as typed: the game does not know it and asks again.
    session.press(dialog, "Return");
    if (!session.display.waitUntilGone(DesktopSession::kInputTitle, 5s))
        session.fail("Enter did not take the typed line");
    session.waitForInputDialog(kReadingEnds, "after the typed line was taken");
}

// The ordinary speed, a fast typist and a slow one, on the US layout; the
// ordinary speed also on the Czech layout, where the letters have keys.
INSTANTIATE_TEST_SUITE_P(EndToEndTyping, TypedLine,
                         ::testing::Values(Typing{50ms, "us"}, Typing{90ms, "us"},
                                           Typing{150ms, "us"}, Typing{90ms, "cz"}),
                         caseName);

}  // namespace
}  // namespace ulvora::testing
