// A new user's first minutes on the real desktop: the program says what it
// is and what to press as it starts, F1 tells the keys of each window, the
// echo of typed keys is what the user chose in the sounds dialog, and the
// voice's speed and volume keys are heard and saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "support/desktopsession.h"
#include "support/scenariochecks.h"

namespace ulvora::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Quiet this long ends a sound in these scenarios.
constexpr auto kQuietHold = 600ms;

// How long the program may take to start and speak on a loaded machine: a
// bound on waiting, not a measure (bench/e2e_latency_bench prints the time
// from the start to the hint).
constexpr auto kStartSpeaks = 30s;
// A sentence or more, not a click or a key's name.
constexpr auto kWords = 1s;
// A list of keys, said at the sessions' fast rate.
constexpr auto kKeyList = 3s;
// A cut list is shorter than the whole list by at least this much: it was
// cut while it still had this much to say.
constexpr auto kCutShort = 2s;
// Long enough for a key's echo to have begun, were there one.
constexpr auto kNoEchoWithin = 1500ms;

// How long the sound an action caused lasted, from its beginning to the
// first quiet.
std::chrono::milliseconds heardFor(DesktopSession& session, SteadyTime action,
                                   const std::string& what) {
    const auto heard = expectHeard(session, action, what);
    const auto quiet = waitForQuiet(session, heard, what, kQuietHold);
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
    waitForQuiet(session, Clock::now() - 500ms, "the instructions question", kQuietHold);
    return dialog;
}

TEST(EndToEndMeeting, TheStartIsHeardWithNoKeyAndEndsByItself) {
    DesktopSession session;
    const auto started = Clock::now();
    session.startProgram(0ms);
    // No key is pressed: whatever is heard, the program said by itself.
    const auto heard = session.recorder.firstSoundAfter(started, kStartSpeaks);
    if (!heard) session.fail("nothing was heard after the start, with no key pressed");
    session.note("the start heard after " + ms(*heard - started));
    const auto quiet = waitForQuiet(session, *heard, "the start's hint", kQuietHold);
    // The name and what to press: words, not a tone.
    if (quiet - *heard < kWords)
        session.fail("the start's hint sounded for only " + ms(quiet - *heard));
}

// The length of the key list F1 says in `window`, heard to its end.
std::chrono::milliseconds wholeKeyList(DesktopSession& session, XWindow window,
                                       const std::string& where) {
    const auto heard = expectHeard(session, session.press(window, "F1"), "F1 in " + where);
    const auto quiet = waitForQuiet(session, heard, "the key list of " + where, kQuietHold);
    const auto length = std::chrono::duration_cast<std::chrono::milliseconds>(quiet - heard);
    session.note("the key list of " + where + " sounded " + ms(length));
    return length;
}

TEST(EndToEndMeeting, WithAScreenReaderTheStartIsLeftToIt) {
    DesktopSession session({.screenReader = true});
    const auto started = Clock::now();
    session.startProgram();
    // Ctrl+E opens the environment dialog, which the setting leaves silent,
    // once start-up is done: the greeting has come by the time it is open,
    // or comes while it is (a key held through start-up acts just before
    // the greeting). Nothing may be heard from the start until a while
    // after it is open.
    session.press(session.mainWindow(), "ctrl+e");
    const auto dialog = session.display.waitFor("^Nastavení prostředí$", kStartSpeaks);
    if (!dialog) session.fail("Ctrl+E did not open the environment dialog");
    if (const auto heard = session.recorder.firstSoundAfter(started, kNoEchoWithin))
        session.fail("the program spoke at its start after " + ms(*heard - started) +
                     " with the screen reader setting on");
    session.press(*dialog, "Escape");
    if (!session.display.waitUntilGone("^Nastavení prostředí$", kStartSpeaks))
        session.fail("Escape did not close the environment dialog");
    // The voice itself works: F1 is said in it with a screen reader too.
    heardFor(session, session.press(session.mainWindow(), "F1"),
             "F1 with the screen reader setting on");
}

TEST(EndToEndMeeting, F1TellsTheKeysOfTheMainWindowAndOfTheInputDialog) {
    DesktopSession session;
    session.startProgram();
    waitForQuiet(session, Clock::now() - 1s, "the start's hint", kQuietHold);

    // The main window's list, heard whole; then again, and a key cuts it:
    // the sound ends, and what is heard is clearly less than the whole list.
    const auto whole = wholeKeyList(session, session.mainWindow(), "the main window");
    if (whole < kKeyList + kCutShort)
        session.fail("the main window's key list sounded only " + ms(whole));
    const auto help = session.press(session.mainWindow(), "F1");
    const auto heard = expectHeard(session, help, "F1 in the main window");
    if (session.recorder.silenceAfter(heard, 600ms, kKeyList))
        session.fail("the main window's key list ended within " + ms(kKeyList));
    const auto cut = session.press(session.mainWindow(), "shift");
    const auto quiet = waitForQuiet(session, cut, "Shift during the key list", kQuietHold);
    const auto cutlength = std::chrono::duration_cast<std::chrono::milliseconds>(quiet - heard);
    if (cutlength > whole - kCutShort)
        session.fail("after Shift the key list sounded " + ms(cutlength) + " of its " + ms(whole) +
                     ": the key did not cut it");
    // And none of the rest follows.
    if (const auto more = session.recorder.firstSoundAfter(quiet, kNoEchoWithin))
        session.fail("the key list went on " + ms(*more - quiet) + " after it had fallen quiet");

    // The input dialog's list, during the run; the key types nothing.
    const XWindow dialog = startRun(session);
    const auto inputHelp = session.press(dialog, "F1");
    const auto inputHeard = expectHeard(session, inputHelp, "F1 in the input dialog");
    if (session.recorder.silenceAfter(inputHeard, 600ms, kKeyList))
        session.fail("the input dialog's key list ended within " + ms(kKeyList));
    session.press(dialog, "shift");
    waitForQuiet(session, Clock::now(), "Shift in the input dialog", kQuietHold);
    EXPECT_EQ(session.inputLine(dialog), "") << session.diagnostics();
}

// A start-up message (here: a folder where the memory image should be) is
// said by the program's voice while its box is open, before any key; the
// user's key closes it, and the program goes on: the hint is heard, and the
// image is saved beside the folder, as the message says.
TEST(EndToEndMeeting, AStartUpMessageIsSpokenAndAKeyClosesIt) {
    DesktopSession session;
    const std::filesystem::path folder = session.programFolder() / "ram.dat";
    std::filesystem::create_directory(folder);
    const auto started = Clock::now();
    session.startProgram(0ms);
    const auto box = session.display.waitFor("^ulvora$", kStartSpeaks);
    if (!box) session.fail("no message box about ram.dat appeared");
    const auto heard = session.recorder.firstSoundAfter(started, kStartSpeaks);
    if (!heard) session.fail("the message box was not spoken");
    const auto quiet = waitForQuiet(session, *heard, "the message box", kQuietHold);
    if (quiet - *heard < kWords)
        session.fail("the message box sounded for only " + ms(quiet - *heard));
    if (session.display.find("^ulvora$").empty())
        session.fail("the box had closed before a key; what was heard was not the box");

    const auto closed = session.press(*box, "Return");
    if (!session.display.waitUntilGone("^ulvora$", kStartSpeaks))
        session.fail("Enter did not close the message box");
    heardFor(session, closed, "the start's hint after the box");
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << "left as it is";
    session.stopProgram();
    EXPECT_EQ(std::filesystem::file_size(session.programFolder() / "ram.dat.saved"), 65536u)
        << session.diagnostics();
}

// A box whose cause leaves the program without its own voice: the wave bank
// missing (the program ends once it is closed, before any window), the
// sound output only the silent one (the system voice says it), or both.
struct VoicelessBoxCase {
    const char* name;
    bool bank;       // sounds.dat is there
    bool output;     // a sound output is there; else SDL's silent one
    bool endsafter;  // Enter ends the program
};

void PrintTo(const VoicelessBoxCase& c, std::ostream* out) {
    *out << c.name;
}

class EndToEndMeetingBox : public ::testing::TestWithParam<VoicelessBoxCase> {};

TEST_P(EndToEndMeetingBox, IsSpokenAndEnterClosesIt) {
    const VoicelessBoxCase& c = GetParam();
    DesktopSession session({.systemVoice = !c.output});
    if (!c.bank) std::filesystem::remove(session.programFolder() / "sounds.dat");
    if (!c.output) session.programEnvironment["SDL_AUDIODRIVER"] = "dummy";
    const auto started = session.launchProgram();
    const auto box = session.display.waitFor("^ulvora$", kStartSpeaks);
    if (!box) session.fail("no message box appeared");
    const auto heard = session.recorder.firstSoundAfter(started, kStartSpeaks);
    if (!heard) session.fail("the message box was not spoken");
    const auto quiet = waitForQuiet(session, *heard, "the message box", kQuietHold);
    if (quiet - *heard < kWords)
        session.fail("the message box sounded for only " + ms(quiet - *heard));
    if (session.display.find("^ulvora$").empty() || !session.programRunning())
        session.fail("the box had closed before a key; what was heard was not the box");
    if (!c.bank && !session.display.find(DesktopSession::kMainTitle).empty())
        session.fail("the main window came without the wave bank");

    session.press(*box, "Return");
    if (!session.display.waitUntilGone("^ulvora$", kStartSpeaks))
        session.fail("Enter did not close the message box");
    if (c.endsafter) {
        if (!session.waitForProgramExit(kStartSpeaks))
            session.fail("Enter did not end the program");
    } else {
        std::this_thread::sleep_for(kQuietHold);
        if (!session.programRunning()) session.fail("the program ended with the box");
        session.stopProgram();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Voiceless, EndToEndMeetingBox,
    ::testing::Values(VoicelessBoxCase{"NoWaveBank", false, true, true},
                      VoicelessBoxCase{"NoWaveBankNorSoundOutput", false, false, true},
                      VoicelessBoxCase{"NoSoundOutput", true, false, false}),
    [](const ::testing::TestParamInfo<VoicelessBoxCase>& tested) { return tested.param.name; });

TEST(EndToEndMeeting, TheMenusAreSpokenUnlessAScreenReaderSaysThem) {
    for (const bool screenreader : {false, true}) {
        SCOPED_TRACE(screenreader ? "with the screen-reader setting" : "the program's own voice");
        DesktopOptions options;
        options.screenReader = screenreader;
        DesktopSession session(options);
        const auto begun = session.startProgram();
        if (!screenreader) waitForQuiet(session, begun, "the start's hint", kQuietHold);
        const auto opened = session.press(session.mainWindow(), "alt+p");
        if (screenreader) {
            expectSilent(session, opened, "Alt+P");
            continue;
        }
        const auto menu = heardFor(session, opened, "Alt+P: the menu and its first item");
        if (menu < kWords) session.fail("Alt+P sounded for only " + ms(menu));
        // The menu has the keyboard now: the keys go to it as they are.
        // Right: the next menu, its name and first item; Down: its next
        // item, said with its shortcut.
        for (const char* key : {"Right", "Down"}) {
            const auto pressed = Clock::now();
            session.display.xdotool({"key", key});
            session.note(std::string("keys ") + key);
            heardFor(session, pressed, std::string(key) + " in the menu");
        }
        session.display.xdotool({"key", "Escape", "Escape"});
    }
}

TEST(EndToEndMeeting, F4AndF5SayASentenceAndF5GoesOnFromTheNextOneInAReading) {
    DesktopSession session;
    session.startProgram();
    startRun(session);
    // "ne": the hall is described, several sentences, then the question.
    const auto answered = session.answer("ne");
    const XWindow dialog = session.waitForInputDialog(kReadingEnds, "after the hall");
    waitForQuiet(session, answered, "the hall's description", kQuietHold);

    const auto whole = heardFor(session, session.press(dialog, "F3"), "F3: the whole turn");
    const auto back = heardFor(session, session.press(dialog, "F4"), "F4: a sentence");
    const auto on = heardFor(session, session.press(dialog, "F4"), "F4 again: the one before");
    const auto forward = heardFor(session, session.press(dialog, "F5"), "F5: a sentence");
    for (const auto sentence : {back, on, forward})
        EXPECT_LT(sentence, whole) << "a sentence is shorter than the whole turn\n"
                                   << session.diagnostics();

    // F5 while F3 reads: the reading goes on from the next sentence at once
    // and ends sooner than the whole turn.
    const auto again = session.press(dialog, "F3");
    const auto reading = expectHeard(session, again, "F3 again");
    const auto skipped = session.press(dialog, "F5");
    expectHeard(session, skipped, "the reading going on after F5");
    const auto quiet = waitForQuiet(session, skipped, "the reading after F5", kQuietHold);
    EXPECT_LT(session.soundBetween(reading, quiet), whole) << "F5 skipped no sentence\n"
                                                           << session.diagnostics();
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
    waitForQuiet(session, Clock::now() - 1s, "the start's hint", kQuietHold);

    session.press(session.mainWindow(), "ctrl+d");
    const auto sounds = session.display.waitFor("^Nastavení zvuků$", 5s);
    if (!sounds) session.fail("Ctrl+D did not open the sounds dialog");
    waitForQuiet(session, Clock::now() - 500ms, "the sounds dialog's opening", kQuietHold);
    // Speech, the machine's sounds, their volume, the screen reader: then
    // the echo's choices, the first one checked.
    const auto tabbed = session.press(*sounds, "Tab Tab Tab Tab");
    waitForQuiet(session, expectHeard(session, tabbed, "Tab to the echo"), "Tab to the echo",
                 kQuietHold);
    for (int down = 0; down < echo.downs; ++down) {
        const auto moved = session.press(*sounds, "Down");
        waitForQuiet(session, expectHeard(session, moved, "Down among the echo's choices"),
                     "the echo's choice", kQuietHold);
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
            waitForQuiet(session, expectHeard(session, pressed, letter), letter, kQuietHold);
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
    waitForQuiet(session, Clock::now() - 1s, "the start's hint", kQuietHold);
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
    waitForQuiet(session, Clock::now() - 1s, "the start's hint", kQuietHold);
    const auto engineSpeed = setting(session, "Voice", "speed");
    heardFor(session, session.press(session.mainWindow(), "F10"), "F10 on the system voice");
    EXPECT_EQ(setting(session, "voice5", "rate"), 10) << settingsText(session);
    EXPECT_EQ(setting(session, "Voice", "speed"), engineSpeed) << settingsText(session);
}

}  // namespace
}  // namespace ulvora::testing
