// The settings dialogs as a user who cannot see them meets them on the real
// desktop: each one is heard when it opens and at every Tab, and no way
// through the voice dialog leaves the program's own voice silent.
#include <gtest/gtest.h>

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

struct DialogKey {
    const char* shortcut;
    const char* title;  // the dialog's title in the session's language
};

struct DialogsCase {
    const char* name;
    int language;
    DialogKey dialogs[3];
};

void PrintTo(const DialogsCase& dialogs, std::ostream* out) {
    *out << dialogs.name;
}

class EndToEndDialogs : public ::testing::TestWithParam<DialogsCase> {};

// Opening says the title and the focused control; each Tab says the next
// control; Escape closes the dialog and the main window takes keys again.
TEST_P(EndToEndDialogs, EachSettingsDialogIsHeardWhenItOpensAndAtEveryTab) {
    DesktopSession session({.language = GetParam().language});
    session.startProgram();
    for (const DialogKey& key : GetParam().dialogs) {
        const std::string name = key.shortcut;
        const auto pressed = session.press(session.mainWindow(), key.shortcut);
        const auto heard = expectHeard(session, pressed, name + " (the dialog's opening)");
        const auto dialog = session.display.waitFor(std::string("^") + key.title + "$", 5s);
        if (!dialog) session.fail(name + " did not open \"" + key.title + "\"");
        waitForQuiet(session, heard, "the opening of " + name, kQuietHold);
        for (int tab = 1; tab <= 3; ++tab) {
            const auto tabbed = session.press(*dialog, "Tab");
            waitForQuiet(session,
                         expectHeard(session, tabbed, "Tab " + std::to_string(tab) + " in " + name),
                         "Tab in " + name, kQuietHold);
        }
        session.press(*dialog, "Escape");
        if (!session.display.waitUntilGone(std::string("^") + key.title + "$", 5s))
            session.fail("Escape did not close \"" + std::string(key.title) + "\"");
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, EndToEndDialogs,
                         ::testing::Values(DialogsCase{"Czech",
                                                       1000,
                                                       {{"ctrl+d", "Nastavení zvuků"},
                                                        {"ctrl+e", "Nastavení prostředí"},
                                                        {"ctrl+h", "Nastavení hlasu"}}},
                                           DialogsCase{"English",
                                                       2000,
                                                       {{"ctrl+d", "Sounds settings"},
                                                        {"ctrl+e", "environment settings"},
                                                        {"ctrl+h", "Voice settings"}}}),
                         [](const auto& param) { return std::string(param.param.name); });

// A first start with no voice of the program's own chosen yet: the system
// voice switched on, the voice menu item tried and its dialog confirmed if it
// opens, the system voice off again. The program's own voice must speak.
TEST(EndToEndVoice, TheSystemVoiceOnAndOffAroundTheVoiceDialogLeavesTheOwnVoiceAudible) {
    DesktopSession session({.systemVoice = true, .fastSpeech = false});
    session.startProgram();
    const auto on = session.press(session.mainWindow(), "ctrl+p");
    waitForQuiet(session, expectHeard(session, on, "Ctrl+P (on)"), "the rising tones", kQuietHold);
    session.press(session.mainWindow(), "ctrl+h");
    if (const auto dialog = session.display.waitFor("^Nastavení hlasu$", 3s)) {
        session.note("the voice dialog opened with the system voice on");
        waitForQuiet(session, Clock::now() - 1s, "the voice dialog's opening", kQuietHold);
        session.press(*dialog, "Return");
        if (!session.display.waitUntilGone("^Nastavení hlasu$", 5s))
            session.fail("Enter did not close the voice dialog");
    }
    const auto off = session.press(session.mainWindow(), "ctrl+p");
    waitForQuiet(session, expectHeard(session, off, "Ctrl+P (off)"), "the falling tones",
                 kQuietHold);

    // The voice dialog now speaks with the program's own voice, and so
    // does the run: the instructions are read for seconds, not a blip.
    const auto voice = session.press(session.mainWindow(), "ctrl+h");
    const auto dialog = session.display.waitFor("^Nastavení hlasu$", 5s);
    if (!dialog) session.fail("Ctrl+H did not open the voice dialog with the system voice off");
    const auto said = expectHeard(session, voice, "the voice dialog's opening");
    const auto saidEnd = waitForQuiet(session, said, "the voice dialog's opening", kQuietHold);
    // Its title and the highlighted voice: words, not a click.
    if (saidEnd - said < 500ms)
        session.fail("the voice dialog's opening sounded for only " + ms(saidEnd - said));
    session.press(*dialog, "Escape");
    if (!session.display.waitUntilGone("^Nastavení hlasu$", 5s))
        session.fail("Escape did not close the voice dialog");
    const auto started = session.press(session.mainWindow(), "ctrl+s");
    const auto heard = expectHeard(session, started, "Ctrl+S");
    session.waitForInputDialog(kReadingEnds, "the instructions question");
    const auto spoken = session.soundBetween(heard, Clock::now());
    if (spoken < 2s)
        session.fail("the run's reading sounded for only " + ms(spoken) +
                     ": the program's own voice is not audible");
}

}  // namespace
}  // namespace ulvora::testing
