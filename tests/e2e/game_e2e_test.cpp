// Whole games on the real desktop, played the way a blind user plays them:
// the walkthrough typed on the keyboard at an ordinary pace to the win, and
// a game played with six-key Braille chords to a death. What the game
// answered is read from the virtual screen (copied to the clipboard) at a
// few points, and the win from the memory image the program saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "support/desktopsession.h"
#include "support/scenariochecks.h"

namespace ulvora::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// An ordinary typist.
constexpr auto kPerKey = 90ms;

// The screen (read from `from`) shows `text`.
void expectOnScreen(DesktopSession& session, XWindow from, const std::string& text,
                    const std::string& when) {
    const std::string screen = session.screenText(from);
    if (squeezed(screen).find(squeezed(text)) == std::string::npos)
        session.fail(when + ": the screen does not show \"" + text + "\"; it shows:\n" + screen);
    session.note("the screen shows \"" + text + "\"");
}

// The object table at 44000: 14 records of row, column, state, name, kind.
constexpr std::size_t kObjectTable = 44000;
constexpr std::size_t kRecordSize = 5;
constexpr std::size_t kNoteRecord = 13;
constexpr std::size_t kStateField = 2;
constexpr unsigned char kCarried = 1;

// Ctrl+S and the instructions question's dialog.
XWindow startRun(DesktopSession& session) {
    session.press(session.mainWindow(), "ctrl+s");
    return session.waitForInputDialog(kReadingEnds, "the instructions question");
}

// No input dialog opens, once the program has stopped speaking: the run
// has ended.
void expectRunEnded(DesktopSession& session, SteadyTime since, const std::string& why) {
    if (!session.waitForQuiet(since, 1500ms, kReadingEnds))
        session.fail("the sound did not end: " + why);
    if (session.display.waitFor(DesktopSession::kInputTitle, 3s))
        session.fail("an input dialog opened although " + why);
}

// What the screen shows after a command of the walkthrough, by the command's
// place in it (from 0). (The lights going out clear the screen: nothing of
// the lever's reply is left to read.)
struct Checkpoint {
    std::size_t after;
    std::string shows;
};

TEST(EndToEndGame, TheWalkthroughTypedAtAnOrdinaryPaceWinsTheGame) {
    const std::time_t began = std::time(nullptr);
    const auto commands = walkthrough();
    ASSERT_GT(commands.size(), 50u);
    const auto at = [&commands](const std::string& command, int occurrence = 1) {
        for (std::size_t i = 0; i < commands.size(); ++i)
            if (commands[i] == command && --occurrence == 0) return i;
        ADD_FAILURE() << "the walkthrough has no \"" << command << "\"";
        return commands.size();
    };
    const std::vector<Checkpoint> checkpoints = {
        {at("pro zna"), "Dešifrátor zapípal a přeložil znaky"},
        {at("pol deš") - 1, "Odemkl jsi okovy klíčem."},
        {at("pro let"), "tři minuty"},
        {at("ber kla"), "oukej"},
        {at("pol dis"), "V severní stěně se otevřely tajné dveře."},
        {at("tel", 2), "Teleport tě vyplivl ve vstupní síni druhé části ústavu."},
    };

    DesktopSession session;
    session.startProgram();
    startRun(session);
    SteadyTime lastEnter{};
    for (std::size_t i = 0; i < commands.size(); ++i) {
        lastEnter = session.answerAt(commands[i], kPerKey, kReadingEnds);
        if (i + 1 == commands.size()) break;
        for (const auto& checkpoint : checkpoints) {
            if (checkpoint.after != i) continue;
            const XWindow dialog = session.waitForInputDialog(kReadingEnds, "after " + commands[i]);
            expectOnScreen(session, dialog, checkpoint.shows, "after \"" + commands[i] + "\"");
        }
    }

    // The win ends the run: no question follows it.
    expectRunEnded(session, lastEnter, "the game was won");
    const std::string screen = session.screenText(session.mainWindow());
    for (const char* won : {"Tím jsi úspěšně dokončil první část dobrodružství.",
                            "ÚSTAV ZTRACENÝCH VĚDCŮ, díl druhý: Za hranou časoprostoru"})
        EXPECT_NE(squeezed(screen).find(squeezed(won)), std::string::npos)
            << won << "\n--- the screen ---\n"
            << screen;
    EXPECT_EQ(screen.find("Chceš si zahrát ještě jednou?"), std::string::npos) << screen;

    // The memory the program saves as it ends: the flight to the second
    // part took every object but the note, which is carried; the date of
    // the game's start is today's.
    session.stopProgram();
    const auto image = readFile(session.programFolder() / "ram.dat");
    ASSERT_EQ(image.size(), 65536u);
    for (std::size_t a = kObjectTable; a < kObjectTable + kNoteRecord * kRecordSize; ++a)
        EXPECT_EQ(image[a], 0) << "object table byte " << a;
    EXPECT_EQ(image[kObjectTable + kNoteRecord * kRecordSize + kStateField], kCarried)
        << "the note is carried";
    expectDateRecordSince(image, began);
}

// The Braille keys: F D S J K L are dots 1 to 6.
constexpr std::array<const char*, 6> kDotKeys = {"f", "d", "s", "j", "k", "l"};

// The letters this game needs, as the Czech Braille table writes them.
const std::map<char, std::string> kLetterDots = {
    {'a', "1"},    {'b', "12"},   {'e', "15"},   {'n', "1345"},
    {'p', "1234"}, {'r', "1235"}, {'v', "1236"}, {'z', "1356"},
};

std::vector<std::vector<std::string>> brailleChords(const std::string& text) {
    std::vector<std::vector<std::string>> chords;
    for (const char c : text) {
        if (c == ' ') {
            chords.push_back({"space"});
            continue;
        }
        std::vector<std::string> keys;
        for (const char dot : kLetterDots.at(c)) keys.push_back(kDotKeys[dot - '1']);
        chords.push_back(keys);
    }
    return chords;
}

// A chord every 200 ms: a practised Braille typist.
constexpr auto kPerChord = 200ms;

// Types the answer in chords, checks the line it made, and presses Enter.
SteadyTime answerInChords(DesktopSession& session, const std::string& text) {
    const XWindow dialog =
        session.waitForInputDialog(kReadingEnds, "waiting to answer \"" + text + "\"");
    const auto started = Clock::now();
    session.display.chords(dialog, brailleChords(text), kPerChord);
    session.note("chorded \"" + text + "\"");
    if (!session.recorder.firstSoundAfter(started, kHeardWithin))
        session.fail("the chords of \"" + text + "\" were not heard");
    const std::string line = session.inputLine(dialog);
    if (line != text) session.fail("the chords of \"" + text + "\" typed \"" + line + "\"");
    const auto sent = session.press(dialog, "Return");
    if (!session.display.waitUntilGone(DesktopSession::kInputTitle, 5s))
        session.fail("the input dialog stayed open after \"" + text + "\" and Enter");
    return sent;
}

TEST(EndToEndGame, SixKeyBrailleChordsPlayToADeath) {
    DesktopSession session;
    session.startProgram();
    session.press(session.mainWindow(), "ctrl+b");
    session.waitForQuiet(Clock::now(), 400ms, 10s);
    startRun(session);
    // West to the torture corridor, where the spider sits; taking it kills.
    for (const char* command : {"ne", "z", "ber pav"}) answerInChords(session, command);
    const XWindow question = session.waitForInputDialog(kReadingEnds, "after the death");
    // The death clears the screen for the epitaph.
    expectOnScreen(session, question, "Zde leží Vojta Pátral.", "after \"ber pav\"");
    expectOnScreen(session, question, "Chceš si zahrát ještě jednou?", "after the death");
    // No more: the run ends.
    const auto declined = answerInChords(session, "ne");
    expectRunEnded(session, declined, "another game was declined");
    expectOnScreen(session, session.mainWindow(), "Hra i paměť pro ram save smazána.",
                   "after declining another game");
}

}  // namespace
}  // namespace ulvora::testing
