// Every way of ending ends at once with the memory image saved, on the
// system voice too: while speech-dispatcher holds its connection open, and
// in the middle of its sentence.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "support/desktopsession.h"
#include "support/scenariochecks.h"

namespace ulvora::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Ending waits on nothing: well within this even on a loaded machine. (A
// hang waits for ever; the stuck ending this guards against took > 30 s.)
constexpr auto kEndsWithin = 10s;

// Quiet this long ends a sound in these scenarios.
constexpr auto kQuietHold = 600ms;

// Ctrl+P: the system voice on, confirmed by its tones.
void systemVoiceOn(DesktopSession& session) {
    const auto switched = session.press(session.mainWindow(), "ctrl+p");
    waitForQuiet(session, expectHeard(session, switched, "Ctrl+P"), "the switch's tones",
                 kQuietHold);
}

// Ctrl+S; the input dialog of the instructions question, once it has been said.
XWindow startRun(DesktopSession& session) {
    const auto pressed = session.press(session.mainWindow(), "ctrl+s");
    expectHeard(session, pressed, "Ctrl+S");
    return session.waitForInputDialog(kReadingEnds, "the instructions question");
}

// The process has ended by itself, and the memory image of the run is saved.
void expectEndedAndSaved(DesktopSession& session, SteadyTime asked, const std::string& how) {
    if (!session.waitForProgramExit(kEndsWithin))
        session.fail(how + " did not end the program within " + ms(kEndsWithin));
    session.note("ended " + ms(Clock::now() - asked) + " after " + how);
    const fs::path ramFile = session.programFolder() / "ram.dat";
    ASSERT_TRUE(fs::exists(ramFile)) << how << "\n" << session.diagnostics();
    EXPECT_EQ(fs::file_size(ramFile), 65536u) << how;
}

// The ways of ending during a run, each with the system voice idle (its
// listener blocked on the open connection) and in the middle of a sentence.
struct Ending {
    const char* name;
    bool midSentence;  // ended while the question is being said
    // Ends the program; returns when it was asked to.
    SteadyTime (*end)(DesktopSession&, XWindow dialog);
    friend void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }
};

SteadyTime altF4InTheDialog(DesktopSession& session, XWindow dialog) {
    return session.press(dialog, "alt+F4");
}

SteadyTime exitButton(DesktopSession& session, XWindow dialog) {
    session.press(dialog, "Tab");
    session.press(dialog, "Tab");
    return session.press(dialog, "space");
}

SteadyTime terminationSignal(DesktopSession& session, XWindow /*dialog*/) {
    const auto sent = Clock::now();
    session.program().signal(SIGTERM);
    session.note("SIGTERM");
    return sent;
}

class EndToEndSystemVoiceEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(EndToEndSystemVoiceEnding, EndsAtOnceAndSavesTheMemory) {
    DesktopSession session({.systemVoice = true});
    session.startProgram();
    systemVoiceOn(session);
    const auto pressed = session.press(session.mainWindow(), "ctrl+s");
    expectHeard(session, pressed, "Ctrl+S with the system voice");
    XWindow dialog = 0;
    if (GetParam().midSentence) {
        // The title's lines are being said: no dialog yet, the ending goes
        // to the program as a whole, or to the main window.
        std::this_thread::sleep_for(1500ms);
        // Sounding again after a pause between lines (longer on a busy
        // machine), not necessarily in the second just past.
        expectHeard(session, Clock::now(), "the title's lines going on");
        dialog = session.mainWindow();
    } else {
        dialog = session.waitForInputDialog(kReadingEnds, "the instructions question");
        waitForQuiet(session, Clock::now() - 500ms, "the instructions question", kQuietHold);
    }
    const auto asked = GetParam().end(session, dialog);
    expectEndedAndSaved(session, asked, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndToEndSystemVoiceEnding,
    ::testing::Values(Ending{"AltF4InTheInputDialog", false, altF4InTheDialog},
                      Ending{"ExitButtonOfTheInputDialog", false, exitButton},
                      Ending{"TerminationSignalWhileIdle", false, terminationSignal},
                      Ending{"TerminationSignalMidSentence", true, terminationSignal},
                      Ending{"AltF4OnTheMainWindowMidSentence", true, altF4InTheDialog}),
    [](const auto& param) { return std::string(param.param.name); });

// Editing the answer on the system voice: select it all, delete it, type a
// letter, and Enter takes the answer as on the engine's voice. ("a" is no
// answer to the question: it is asked again at once, in the same dialog.)
TEST(EndToEndEnding, AnAnswerEditedOnTheSystemVoiceIsTaken) {
    DesktopSession session({.systemVoice = true});
    session.startProgram();
    systemVoiceOn(session);
    const XWindow dialog = startRun(session);
    for (const char* typed : {"ne", "n"}) {
        session.display.type(dialog, typed);
        session.press(dialog, "ctrl+a");
        session.press(dialog, "BackSpace");
    }
    expectHeard(session, session.answer("a"), "the answer");
    const XWindow again = session.waitForInputDialog(kReadingEnds, "the question asked again");
    EXPECT_TRUE(session.programRunning());
    const auto asked = session.press(again, "alt+F4");
    expectEndedAndSaved(session, asked, "Alt+F4 after the answer");
}

}  // namespace
}  // namespace ulvora::testing
