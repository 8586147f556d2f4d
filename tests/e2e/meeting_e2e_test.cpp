// A new user's first minutes on the real desktop: the program says what it
// is and what to press as it starts, F1 tells the keys of each window, the
// echo of typed keys is what the user chose in the sounds dialog, and the
// voice's speed and volume keys are heard and saved.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "support/desktopsession.h"
#include "support/scenariochecks.h"

namespace ulvora::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The start's hint is heard this soon after the program is started.
constexpr auto kStartHeardWithin = 4s;
// A sentence or more, not a click or a key's name.
constexpr auto kWords = 1s;
// A list of keys, said at the sessions' fast rate.
constexpr auto kKeyList = 3s;
// A key cuts speech at once; this leaves room for a loaded machine.
constexpr auto kCutWithin = 1s;
// Long enough for a key's echo to have begun, were there one.
constexpr auto kNoEchoWithin = 1500ms;

SteadyTime waitForQuiet(DesktopSession& session, SteadyTime after, const std::string& what,
                        std::chrono::milliseconds hold = 600ms) {
    const auto quiet = session.waitForQuiet(after, hold, kReadingEnds);
    if (!quiet) session.fail("the sound did not end after " + what);
    session.note("quiet after " + what);
    return *quiet;
}

// How long the sound an action caused lasted, from its beginning to the
// first quiet.
std::chrono::milliseconds heardFor(DesktopSession& session, SteadyTime action,
                                   const std::string& what) {
    const auto heard = expectHeard(session, action, what);
    const auto quiet = waitForQuiet(session, heard, what);
    return std::chrono::duration_cast<std::chrono::milliseconds>(quiet - heard);
}

void expectSilent(DesktopSession& session, SteadyTime action, const std::string& what) {
    if (const auto heard = session.recorder.firstSoundAfter(action, kNoEchoWithin))
        session.fail(what + " was heard after " + ms(*heard - action) + ", expected silence");
    session.note("nothing heard after " + what);
}

std::string settingsText(DesktopSession& session) {
    std::ifstream ini(session.programFolder() / "ulvora.ini");
    return {std::istreambuf_iterator<char>(ini), {}};
}

// The value of `key` in `section` of the settings file, or nothing.
std::optional<int> setting(DesktopSession& session, const std::string& section,
                           const std::string& key) {
    std::ifstream ini(session.programFolder() / "ulvora.ini");
    std::string line;
    bool inside = false;
    while (std::getline(ini, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with('[')) {
            inside = line == "[" + section + "]";
        } else if (inside && line.starts_with(key + "=")) {
            return std::stoi(line.substr(key.size() + 1));
        }
    }
    return std::nullopt;
}

// Ctrl+S, then the input dialog of the instructions question, all said.
XWindow startRun(DesktopSession& session) {
    const auto pressed = session.press(session.mainWindow(), "ctrl+s");
    expectHeard(session, pressed, "Ctrl+S");
    const XWindow dialog = session.waitForInputDialog(kReadingEnds, "the instructions question");
    waitForQuiet(session, Clock::now() - 500ms, "the instructions question");
    return dialog;
}

TEST(EndToEndMeeting, TheStartIsHeardWithNoKeyAndEndsByItself) {
    DesktopSession session;
    const auto started = Clock::now();
    session.startProgram(0ms);
    const auto heard = session.recorder.firstSoundAfter(started, kStartHeardWithin + 2s);
    if (!heard || *heard - started > kStartHeardWithin)
        session.fail("nothing was heard within " + ms(kStartHeardWithin) + " of the start");
    session.note("the start heard after " + ms(*heard - started));
    const auto quiet = waitForQuiet(session, *heard, "the start's hint");
    // The name and what to press: words, not a tone.
    if (quiet - *heard < kWords)
        session.fail("the start's hint sounded for only " + ms(quiet - *heard));
}

TEST(EndToEndMeeting, WithAScreenReaderTheStartIsLeftToIt) {
    DesktopSession session({.screenReader = true});
    const auto started = Clock::now();
    session.startProgram(0ms);
    if (const auto heard = session.recorder.firstSoundAfter(started, kStartHeardWithin + 2s))
        session.fail("the program spoke at its start after " + ms(*heard - started) +
                     " with the screen reader setting on");
}

TEST(EndToEndMeeting, F1TellsTheKeysOfTheMainWindowAndOfTheInputDialog) {
    DesktopSession session;
    session.startProgram();
    waitForQuiet(session, Clock::now() - 1s, "the start's hint");

    // The main window's list; a key cuts it.
    const auto help = session.press(session.mainWindow(), "F1");
    const auto heard = expectHeard(session, help, "F1 in the main window");
    if (session.recorder.silenceAfter(heard, 600ms, kKeyList))
        session.fail("the main window's key list ended within " + ms(kKeyList));
    const auto cut = session.press(session.mainWindow(), "shift");
    const auto quiet = session.recorder.silenceAfter(cut, 600ms, kReadingEnds);
    if (!quiet || *quiet - cut > kCutWithin)
        session.fail("Shift did not cut the key list within " + ms(kCutWithin));

    // The input dialog's list, during the run; the key types nothing.
    const XWindow dialog = startRun(session);
    const auto inputHelp = session.press(dialog, "F1");
    const auto inputHeard = expectHeard(session, inputHelp, "F1 in the input dialog");
    if (session.recorder.silenceAfter(inputHeard, 600ms, kKeyList))
        session.fail("the input dialog's key list ended within " + ms(kKeyList));
    session.press(dialog, "shift");
    waitForQuiet(session, Clock::now(), "Shift in the input dialog");
    EXPECT_EQ(session.inputLine(dialog), "") << session.diagnostics();
}

// The echo modes in the order of the sounds dialog's choices.
struct EchoCase {
    const char* name;
    int downs;  // Down presses from the first choice
    bool characters;
    bool words;
};

void PrintTo(const EchoCase& echo, std::ostream* out) {
    *out << echo.name;
}

class EndToEndEcho : public ::testing::TestWithParam<EchoCase> {};

// The mode is chosen in the sounds dialog (Tab past its present controls,
// then the arrows), saved, and typing in the input dialog then says the
// letters, the word a blank ends, both or nothing.
TEST_P(EndToEndEcho, TypingSaysWhatTheSoundsDialogChose) {
    const EchoCase echo = GetParam();
    DesktopSession session;
    session.startProgram();
    waitForQuiet(session, Clock::now() - 1s, "the start's hint");

    session.press(session.mainWindow(), "ctrl+d");
    const auto sounds = session.display.waitFor("^Nastavení zvuků$", 5s);
    if (!sounds) session.fail("Ctrl+D did not open the sounds dialog");
    waitForQuiet(session, Clock::now() - 500ms, "the sounds dialog's opening");
    // Speech, the machine's sounds, their volume, the screen reader: then
    // the echo's choices, the first one checked.
    const auto tabbed = session.press(*sounds, "Tab Tab Tab Tab");
    waitForQuiet(session, expectHeard(session, tabbed, "Tab to the echo"), "Tab to the echo");
    for (int down = 0; down < echo.downs; ++down) {
        const auto moved = session.press(*sounds, "Down");
        waitForQuiet(session, expectHeard(session, moved, "Down among the echo's choices"),
                     "the echo's choice");
    }
    session.press(*sounds, "Return");
    if (!session.display.waitUntilGone("^Nastavení zvuků$", 5s))
        session.fail("Enter did not close the sounds dialog");
    // Written once changed: the default leaves the file as it was.
    const auto saved = setting(session, "sounds", "echo");
    if (echo.downs == 0) {
        EXPECT_FALSE(saved.has_value()) << settingsText(session);
    } else {
        EXPECT_EQ(saved, echo.downs) << settingsText(session);
    }

    const XWindow dialog = startRun(session);
    for (const char* letter : {"s", "e", "v", "e", "r"}) {
        const auto pressed = session.press(dialog, letter);
        if (echo.characters) {
            waitForQuiet(session, expectHeard(session, pressed, letter), letter);
        } else {
            expectSilent(session, pressed, std::string("the letter ") + letter);
        }
    }
    // A blank after the word, then one more with no word before it.
    const auto ended = session.press(dialog, "space");
    std::chrono::milliseconds first{0};
    if (echo.characters || echo.words) {
        first = heardFor(session, ended, "the blank after the word");
    } else {
        expectSilent(session, ended, "the blank after the word");
    }
    const auto again = session.press(dialog, "space");
    if (echo.characters) {
        const auto second = heardFor(session, again, "a second blank");
        // Characters and words: the blank's name and then the word.
        if (echo.words && first < second + 100ms)
            session.fail("the blank after the word (" + ms(first) +
                         ") was not longer than a blank alone (" + ms(second) + ")");
    } else {
        expectSilent(session, again, "a blank with no word before it");
    }
    EXPECT_EQ(session.inputLine(dialog), "sever  ") << session.diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Modes, EndToEndEcho,
                         ::testing::Values(EchoCase{"Characters", 0, true, false},
                                           EchoCase{"Words", 1, false, true},
                                           EchoCase{"CharactersAndWords", 2, true, true},
                                           EchoCase{"None", 3, false, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(EndToEndVoiceKeys, SpeedAndVolumeKeysAreHeardAndChangeTheSavedVoice) {
    DesktopSession session;
    session.startProgram();
    waitForQuiet(session, Clock::now() - 1s, "the start's hint");
    const auto speedBefore = setting(session, "Voice", "speed");

    // F10 in the main window: faster, said, saved.
    heardFor(session, session.press(session.mainWindow(), "F10"), "F10");
    const auto faster = setting(session, "Voice", "speed");
    if (!faster || faster == speedBefore)
        session.fail("F10 left the saved speed as it was:\n" + settingsText(session));
    heardFor(session, session.press(session.mainWindow(), "F9"), "F9");
    const auto slower = setting(session, "Voice", "speed");
    if (!slower || *slower >= *faster)
        session.fail("F9 did not lower the saved speed:\n" + settingsText(session));

    // In the input dialog: the volume is at its top, so F12 changes nothing
    // (the edge's click and the value), F11 lowers it. Neither types.
    const XWindow dialog = startRun(session);
    heardFor(session, session.press(dialog, "F12"), "F12 at the loudest");
    EXPECT_EQ(setting(session, "Voice", "volume").value_or(255), 255) << settingsText(session);
    heardFor(session, session.press(dialog, "F11"), "F11");
    const auto quieter = setting(session, "Voice", "volume");
    if (!quieter || *quieter >= 255)
        session.fail("F11 did not lower the saved volume:\n" + settingsText(session));
    EXPECT_EQ(session.inputLine(dialog), "") << session.diagnostics();
}

TEST(EndToEndVoiceKeys, TheSystemVoiceKeepsItsRateUnderItsOwnKey) {
    DesktopSession session({.systemVoice = true, .useSystemVoice = true});
    session.startProgram();
    waitForQuiet(session, Clock::now() - 1s, "the start's hint");
    const auto engineSpeed = setting(session, "Voice", "speed");
    heardFor(session, session.press(session.mainWindow(), "F10"), "F10 on the system voice");
    EXPECT_EQ(setting(session, "voice5", "rate"), 10) << settingsText(session);
    EXPECT_EQ(setting(session, "Voice", "speed"), engineSpeed) << settingsText(session);
}

}  // namespace
}  // namespace ulvora::testing
