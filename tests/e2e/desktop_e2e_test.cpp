// The whole desktop program on a private desktop, driven by real key events
// and checked by what appears (windows, the memory image file) and by what
// is heard (the recorded sound output). Timing checks are about presence,
// absence and order, with room for a busy machine; the latencies themselves
// are measured by bench/e2e_latency_bench.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <ctime>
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

// No input dialog opens within `wait`: the run has ended.
void expectNoInputDialog(DesktopSession& session, std::chrono::milliseconds wait,
                         const std::string& why) {
    if (session.display.waitFor(DesktopSession::kInputTitle, wait))
        session.fail("an input dialog opened although " + why);
}

// Ctrl+S on the main window; the title and the instructions question are
// heard, and the input dialog opens once they have been said.
XWindow startRun(DesktopSession& session) {
    const auto pressed = session.press(session.mainWindow(), "ctrl+s");
    const auto heard = expectHeard(session, pressed, "Ctrl+S");
    const XWindow dialog =
        session.waitForInputDialog(kReadingEnds, "after the title and the instructions question");
    const auto opened = Clock::now();
    // The title tones and two spoken lines: seconds of sound, not a click.
    const auto sounded = session.soundBetween(heard, opened);
    if (sounded < 1500ms) session.fail("the title and the question sounded only " + ms(sounded));
    return dialog;
}

// An answer typed and confirmed with Enter is answered aloud.
void answerHeard(DesktopSession& session, const std::string& text) {
    const auto entered = session.answer(text);
    expectHeard(session, entered, "the answer \"" + text + "\"");
}

TEST(EndToEnd, CtrlSSpeaksTheTitleAndAsksForInstructions) {
    DesktopSession session;
    session.startProgram();
    startRun(session);
    // "ne": the game begins in the hall, described aloud, and asks again.
    answerHeard(session, "ne");
    session.waitForInputDialog(kReadingEnds, "after the hall was described");
    EXPECT_TRUE(session.programRunning());
}

TEST(EndToEnd, AGamePlayedToADeathAsksToPlayAgainAndNoEndsTheRun) {
    const std::time_t began = std::time(nullptr);
    DesktopSession session;
    session.startProgram();
    startRun(session);
    // Three steps east from the hall: the crocodile cliff kills.
    for (const char* command : {"ne", "v", "v", "v"}) answerHeard(session, command);
    // The play-again question is an input like every prompt; only after a
    // death does "ne" end the run instead of being answered at the prompt.
    const auto declined = session.answer("ne", kReadingEnds);
    expectHeard(session, declined, "declining another game");
    waitForSpeechOver(session, declined, "declining another game");
    expectNoInputDialog(session, 3s, "the run ended after the death");
    EXPECT_TRUE(session.programRunning()) << session.diagnostics();

    // Start is enabled again; the same day the adventure refuses a second game.
    const auto again = session.press(session.mainWindow(), "ctrl+s");
    const auto refused = expectHeard(session, again, "the second Ctrl+S");
    waitForSpeechOver(session, refused, "the refusal");
    if (!sameDaySince(began)) GTEST_SKIP() << "midnight passed: a new day allows a new game";
    expectNoInputDialog(session, 3s, "the adventure refuses a second game the same day");
}

TEST(EndToEnd, TheExitButtonSavesTheMemoryAndTheNextStartCarriesOn) {
    const std::time_t began = std::time(nullptr);
    DesktopSession session;
    session.startProgram();
    const XWindow dialog = startRun(session);
    // Tab to OK, Tab to the exit button (each announced), space presses it.
    session.press(dialog, "Tab");
    session.press(dialog, "Tab");
    session.press(dialog, "space");
    if (!session.waitForProgramExit(15s)) session.fail("the exit button did not end the program");

    const fs::path ramFile = session.programFolder() / "ram.dat";
    ASSERT_TRUE(fs::exists(ramFile)) << session.diagnostics();
    const auto image = readFile(ramFile);
    ASSERT_EQ(image.size(), 65536u);
    expectDateRecordSince(image, began);

    // The next start reads it: the adventure knows it was played today.
    if (!sameDaySince(began)) GTEST_SKIP() << "midnight passed: a new day allows a new game";
    session.startProgram();
    const auto pressed = session.press(session.mainWindow(), "ctrl+s");
    const auto heard = expectHeard(session, pressed, "Ctrl+S after a restart");
    waitForSpeechOver(session, heard, "the refusal");
    expectNoInputDialog(session, 3s, "the saved date refuses a second game");
    session.stopProgram();
    EXPECT_EQ(readFile(ramFile), image) << "a refused run leaves the memory as it was";
}

TEST(EndToEnd, AUserInAHurryPressesCtrlSTheMomentTheWindowAppears) {
    DesktopSession session;
    session.startProgram(/*settle=*/0ms);
    // A blind user does not wait for a window they cannot see: the key goes
    // out as soon as the window is mapped and active, once, and is taken.
    const auto pressed = session.press(session.mainWindow(), "ctrl+s");
    expectHeard(session, pressed, "Ctrl+S in a hurry");
    session.waitForInputDialog(kReadingEnds, "after the title and the instructions question");
    answerHeard(session, "ne");
}

// True when a client of the sound server is the system voice's speech module.
bool systemVoicePlaying(DesktopSession& session) {
    const ToolResult clients = runTool({"pactl", "list", "clients"},
                                       {{"PULSE_SERVER", session.pulse.server()},
                                        {"HOME", session.pulse.folder().string()},
                                        {"XDG_RUNTIME_DIR", session.pulse.folder().string()}},
                                       5s);
    return clients.out.find("sd_espeak") != std::string::npos ||
           clients.out.find("speech-dispatcher") != std::string::npos;
}

TEST(EndToEnd, TheSystemVoiceSpeaksAndItsServerDyingMidSentenceHangsNothing) {
    DesktopSession session({.systemVoice = true});
    session.startProgram();
    // Ctrl+P: the system voice on, confirmed by two short tones.
    const auto switched = session.press(session.mainWindow(), "ctrl+p");
    const auto tones = expectHeard(session, switched, "Ctrl+P");
    waitForSpeechOver(session, tones, "the switch's tones");
    // Heard (above), and short: two 50 ms tones, not speech. How long each
    // tone sounds is measured by the benchmarks; a busy machine may cut
    // the recording of a tone short.
    const auto toneSound = session.soundBetween(switched, Clock::now());
    EXPECT_LE(toneSound, 400ms) << "two 50 ms tones, not speech\n" << session.diagnostics();

    const auto pressed = session.press(session.mainWindow(), "ctrl+s");
    expectHeard(session, pressed, "Ctrl+S with the system voice");
    // Mid-sentence: the speech module is on the sound server, speaking.
    std::this_thread::sleep_for(1500ms);
    const auto connectedBy = Clock::now() + 10s;
    while (!systemVoicePlaying(session)) {
        if (Clock::now() > connectedBy)
            session.fail("no speech-dispatcher module plays on the sound server");
        std::this_thread::sleep_for(100ms);
    }
    // Still sounding: the server dies in the middle of a sentence.
    expectHeard(session, Clock::now(), "the sentence going on");
    session.speechd->process().signal(SIGKILL);

    // The program does not hang on the dead server: the question's dialog
    // opens, and the answer is answered aloud by the voice engine.
    session.waitForInputDialog(30s, "after speech-dispatcher was killed mid-sentence");
    answerHeard(session, "ne");
    session.waitForInputDialog(kReadingEnds, "after the hall was described");
}

}  // namespace
}  // namespace ulvora::testing
