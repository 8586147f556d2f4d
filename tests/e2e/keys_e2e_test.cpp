// The keyboard as a user meets it on the real desktop: every key heard at
// once, a key that cuts a long reading short, Braille chords, the virtual
// screen, and Alt+F4 in the middle of a run.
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

// A key's echo is a word at most: well under this.
constexpr auto kEchoAtMost = 1500ms;
// The window of the virtual screen.
constexpr const char* kScreenTitle = "^Obrazovka$";

// A short sound answers the key: heard at once, over within kEchoAtMost.
void expectEcho(DesktopSession& session, SteadyTime pressed, const std::string& what) {
    const auto heard = expectHeard(session, pressed, what);
    const auto quiet = waitForQuiet(session, heard, what, 400ms);
    if (quiet - heard > kEchoAtMost)
        session.fail("the echo of " + what + " lasted " + ms(quiet - heard) +
                     ", longer than a key's name");
}

// Ctrl+S, then the input dialog of the instructions question, all said.
XWindow startRun(DesktopSession& session) {
    const auto pressed = session.press(session.mainWindow(), "ctrl+s");
    expectHeard(session, pressed, "Ctrl+S");
    const XWindow dialog = session.waitForInputDialog(kReadingEnds, "the instructions question");
    waitForQuiet(session, Clock::now() - 500ms, "the instructions question", 400ms);
    return dialog;
}

TEST(EndToEndKeys, EachKeyInTheInputDialogIsHeardAtOnce) {
    DesktopSession session;
    session.startProgram();
    const XWindow dialog = startRun(session);
    for (const char* key : {"a", "n", "e"}) expectEcho(session, session.press(dialog, key), key);
    // Backspace: a click and the name of the character it removes.
    expectEcho(session, session.press(dialog, "BackSpace"), "Backspace");
    // End: a click and a beep say that the caret stands at the end. (The
    // click alone, as Right at the end gives it, is too short to be told
    // from silence reliably at 10 ms windows.)
    expectEcho(session, session.press(dialog, "End"), "End");
}

TEST(EndToEndKeys, AKeyOnTheMainWindowCutsALongReadingShort) {
    // The usual rate: the uncut reading is long enough to tell from a cut one.
    DesktopSession session({.fastSpeech = false});
    session.startProgram();
    startRun(session);
    // The hall's description is a long reading (about 15 s).
    const auto entered = session.answer("ne");
    const auto heard = expectHeard(session, entered, "the hall's description");
    std::this_thread::sleep_for(1s);
    // Sounding when the key comes: waited for, since a busy machine may
    // pause between the reading's lines.
    expectHeard(session, Clock::now(), "the reading going on");
    // Each key cuts the line being read; the program goes on with its next
    // line, so Shift is pressed until the reading is over and the prompt's
    // dialog opens.
    const auto firstCut = session.press(session.mainWindow(), "shift");
    // Counted in sounding time, which a loaded machine does not stretch as
    // it stretches the wall clock (a late audio thread plays silence); how
    // soon it falls silent is measured by bench/e2e_latency_bench.
    const auto silent = session.recorder.silenceAfter(firstCut, 20ms, 30s);
    if (!silent) session.fail("the reading never fell silent after Shift");
    if (session.soundBetween(firstCut, *silent) > 1s)
        session.fail("the reading sounded on for more than 1 s after Shift");
    const auto hangs = Clock::now() + 120s;
    while (session.display.find(DesktopSession::kInputTitle).empty()) {
        if (Clock::now() > hangs) session.fail("the prompt's dialog never opened");
        session.display.xdotool({"key", "shift"});
        std::this_thread::sleep_for(300ms);
    }
    session.note("the prompt's dialog opened after the cut reading");
    // Uncut, the description sounds for about 15 s; cut line by line, for a
    // few seconds.
    const auto sounded = session.soundBetween(heard, Clock::now());
    if (sounded > 10s)
        session.fail("the reading sounded for " + std::to_string(sounded.count()) +
                     " ms although Shift was pressed every 300 ms");
}

TEST(EndToEndKeys, BrailleKeysTypeChordsAndEachChordIsHeard) {
    DesktopSession session;
    session.startProgram();
    // Ctrl+B: Braille keys on, confirmed by two rising tones, saved at once.
    const auto switched = session.press(session.mainWindow(), "ctrl+b");
    const auto tones = expectHeard(session, switched, "Ctrl+B");
    const auto toneEnd = waitForQuiet(session, tones, "the Braille tones", 400ms);
    // Two 50 ms tones, not the spoken confirmation (a sentence): counted in
    // the recording's own 10 ms windows, which a late audio thread can split
    // but not lengthen, unlike the wall-clock time from first to last sound.
    EXPECT_LE(session.soundBetween(tones, toneEnd), 300ms) << "two 50 ms tones, not speech\n"
                                                           << session.diagnostics();
    // Saved by the same key's handler, which cued the tones first: on a busy
    // machine they may be heard before the file is written.
    std::string settings;
    const auto savedBy = Clock::now() + kHeardWithin;
    do {
        std::ifstream ini(session.programFolder() / "ulvora.ini");
        settings.assign(std::istreambuf_iterator<char>(ini), {});
        if (settings.find("braillekeys=1") != std::string::npos) break;
        std::this_thread::sleep_for(20ms);
    } while (Clock::now() < savedBy);
    EXPECT_NE(settings.find("braillekeys=1"), std::string::npos) << settings;

    const XWindow dialog = startRun(session);
    // Dot 1 (F) is "a"; dots 1 and 2 (F, D) are "b": each echoed at its press.
    expectEcho(session, session.display.chord(dialog, {"f"}), "the chord of dot 1");
    expectEcho(session, session.display.chord(dialog, {"f", "d"}), "the chord of dots 1 2");
    // A letter that is not a dot key types nothing and says nothing.
    const auto other = session.press(dialog, "q");
    // As long as a key's sound may take to begin.
    if (session.recorder.firstSoundAfter(other, kHeardWithin))
        session.fail("a key that is not a dot key was heard with Braille keys on");
}

TEST(EndToEndKeys, TheVirtualScreenOpensWithUpReadsLinesAndClosesWithEscape) {
    DesktopSession session;
    session.startProgram();
    const XWindow dialog = startRun(session);
    const auto up = session.press(dialog, "Up");
    const auto opened = expectHeard(session, up, "Up (the opening tones and \"Obrazovka\")");
    const auto screen = session.display.waitFor(kScreenTitle, 5s);
    if (!screen) session.fail("Up did not open the virtual screen");
    waitForQuiet(session, opened, "the opening and the first line", 600ms);
    // Down reads the next line: the title's second line.
    expectHeard(session, session.press(*screen, "Down"), "Down in the virtual screen");
    waitForQuiet(session, Clock::now(), "the line", 600ms);
    const auto escape = session.press(*screen, "Escape");
    expectHeard(session, escape, "Escape (the closing tones and \"konec obrazovky\")");
    if (!session.display.waitUntilGone(kScreenTitle, 5s))
        session.fail("Escape did not close the virtual screen");
    // Typing goes on in the same input dialog.
    waitForQuiet(session, escape, "the closing", 600ms);
    if (session.display.find(DesktopSession::kInputTitle).empty())
        session.fail("the input dialog is gone after the virtual screen closed");
    expectEcho(session, session.press(dialog, "a"), "a key after the virtual screen");
}

TEST(EndToEndKeys, AltF4InTheInputDialogSavesTheMemoryAndEnds) {
    DesktopSession session;
    session.startProgram();
    const XWindow dialog = startRun(session);
    session.press(dialog, "alt+F4");
    if (!session.waitForProgramExit(15s)) session.fail("Alt+F4 did not end the program");
    const fs::path ramFile = session.programFolder() / "ram.dat";
    ASSERT_TRUE(fs::exists(ramFile)) << session.diagnostics();
    EXPECT_EQ(fs::file_size(ramFile), 65536u);
}

TEST(EndToEndKeys, TheSystemVoiceEchoesKeysAndTheEngineTakesOverWhenItsServerDies) {
    DesktopSession session({.systemVoice = true});
    session.startProgram();
    const auto switched = session.press(session.mainWindow(), "ctrl+p");
    waitForQuiet(session, expectHeard(session, switched, "Ctrl+P"), "the tones", 400ms);
    const XWindow dialog = startRun(session);
    expectEcho(session, session.press(dialog, "a"), "a key on the system voice");
    session.speechd->process().signal(SIGKILL);
    std::this_thread::sleep_for(500ms);
    // The program answers the next key, by the voice engine now.
    const auto pressed = session.press(dialog, "n");
    expectHeard(session, pressed, "a key after speech-dispatcher died");
    expectHeard(session, session.answer("ne"), "the answer after speech-dispatcher died");
}

}  // namespace
}  // namespace ulvora::testing
