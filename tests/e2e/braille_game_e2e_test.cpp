// A whole game won by a deafblind player: speech off, the Braille display
// (a private BRLTTY's virtual display) the only output and the only input
// after Ctrl+S. Each reply is read from the first line the display shows
// as the question opens, panning on window by window to the input line;
// each answer is typed with the display's dot keys through the Czech
// Braille table and confirmed with its Enter (dot 8); the screen-full
// pauses of the dark are read on the display and ended with its Enter.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "braille/privatebrltty.h"
#include "input/brailletable.h"
#include "l10n/cp1250.h"
#include "support/desktopsession.h"
#include "support/scenariochecks.h"

namespace ulvora::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// A change on the display travels through the daemon and back; a loaded
// machine may take seconds.
constexpr auto kDisplayChange = 10s;
constexpr auto kBetweenKeys = 300ms;

std::string trimmedright(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

class DisplayPlayer {
  public:
    DisplayPlayer(DesktopSession& session, PrivateBrltty& brltty)
        : session_(session), brltty_(brltty) {
        table_.loadbrailletable(fs::path(ULVORA_RUN_DIR) / "czech.ebt");
    }

    // The text and the cursor are read together (see PrivateBrltty::shown()):
    // a check of both must not pair one line's text with the next's cursor.
    PrivateBrltty::Shown now() const {
        PrivateBrltty::Shown state = brltty_.shown();
        state.text = trimmedright(state.text);
        return state;
    }
    std::string shown() const { return now().text; }
    bool paused() const { return shown() == "Obrazovka je plná."; }

    bool waitfor(const std::function<bool()>& done, std::chrono::milliseconds patience) const {
        const auto deadline = Clock::now() + patience;
        while (!done()) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Presses a key of the display and waits for what it shows to change:
    // the virtual driver takes one command at a time. False when it stayed.
    bool press(const std::string& command) {
        const PrivateBrltty::Shown before = brltty_.shown();
        brltty_.press(command);
        ++presses;
        return waitfor([&] { return brltty_.shown() != before; }, kDisplayChange);
    }

    // The question's dialog has opened on the turn's first line (a line
    // being read has no cursor); pans on to the input line and gives what
    // was read, window after window.
    std::string readturn(const std::string& after) {
        if (!waitfor(
                [&] {
                    const PrivateBrltty::Shown state = now();
                    return state.cursor < 0 && !state.text.empty();
                },
                kDisplayChange))
            session_.fail("after \"" + after +
                          "\" the display did not show the reply's first line; "
                          "it shows \"" +
                          shown() + "\"");
        std::string read;
        int windows = 0;
        // Up to the input line: empty, the cursor in its first cell.
        for (PrivateBrltty::Shown state = now(); state != PrivateBrltty::Shown{"", 0};
             state = now()) {
            if (++windows > 200) session_.fail("the reply after \"" + after + "\" never ended");
            read += state.text + "\n";
            // Two windows alike in a row look like no move; the next key tells.
            press("fwinrt");
        }
        session_.note("read on the display:\n" + read);
        return read;
    }

    // Types the answer with the dot keys, the display showing each step.
    void type(const std::string& answer) {
        std::string typed;
        for (const char c : fromUtf8(answer)) {
            typed += c;
            // The virtual driver loses a key that comes right after the
            // last one's effect, as the display tests found: a pause as
            // theirs. Its space bar cannot send the empty chord; BRLTTY
            // passes the space as a character instead.
            std::this_thread::sleep_for(kBetweenKeys);
            brltty_.press(c == ' ' ? std::string("passchar 0x20") : "passdots " + dotsof(c));
            ++presses;
            const std::string expected = trimmedright(toUtf8(typed));
            const PrivateBrltty::Shown wanted{expected, static_cast<int>(typed.size())};
            if (!waitfor([&] { return now() == wanted; }, kDisplayChange)) {
                const PrivateBrltty::Shown state = now();
                session_.fail("typing \"" + answer + "\" on the display's dots: it shows \"" +
                              state.text + "\", cursor in cell " + std::to_string(state.cursor));
            }
        }
    }

    // Enter on the display (dot 8); then the next question, or a pause to end.
    void confirm(XWindow dialog, const std::string& answer) {
        const PrivateDisplay::UnmapWatch watch(session_.display, dialog);
        std::this_thread::sleep_for(kBetweenKeys);
        brltty_.press("passdots 0x80");
        ++presses;
        if (!watch.unmapped(5s))
            session_.fail("Enter on the display did not take \"" + answer + "\"");
        session_.note("answered \"" + answer + "\" on the display");
    }

    // Waits for the next question, ending the screen-full pauses on the
    // way as the display shows them; nothing when the run has ended.
    std::optional<XWindow> nextquestion(const std::string& after) {
        const auto deadline = Clock::now() + kReadingEnds;
        while (Clock::now() < deadline) {
            if (const auto dialog = session_.display.waitFor(DesktopSession::kInputTitle, 200ms))
                return dialog;
            if (paused()) {
                ++pauses;
                session_.note("the display shows the pause");
                press("lnup");  // the full screen can be read above it
                std::this_thread::sleep_for(kBetweenKeys);
                brltty_.press("passdots 0x80");
                if (!waitfor([&] { return !paused(); }, kDisplayChange))
                    session_.fail("the display's Enter did not end the pause after \"" + after +
                                  "\"");
                continue;
            }
            if (shown().starts_with("hotovo")) return std::nullopt;
        }
        session_.fail("neither a question nor the end came after \"" + after + "\"");
    }

    int presses = 0;
    int pauses = 0;

  private:
    std::string dotsof(char c) const {
        for (const auto& entry : table_.brailletable) {
            if (!entry.section.empty() || entry.text != std::string(1, c)) continue;
            int bits = 0;
            for (const char dot : entry.dots) bits |= 1 << (dot - '1');
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", bits);
            return hex;
        }
        session_.fail(std::string("no chord for \"") + toUtf8(std::string(1, c)) + "\"");
    }

    DesktopSession& session_;
    PrivateBrltty& brltty_;
    BrailleTable table_;
};

TEST(EndToEndBraille, AWholeGameIsWonOnTheDisplayAloneWithSpeechOff) {
    const auto commands = walkthrough();
    ASSERT_GT(commands.size(), 50u);
    const auto brlttyprogramfound = brlttyprogram();
    ASSERT_TRUE(brlttyprogramfound) << "BRLTTY is not installed (Debian package brltty)";

    DesktopOptions options;
    options.speech = false;
    DesktopSession session(options);
    const int port = freeport(5101 + static_cast<int>(::getpid() % 3000), 12000);
    ASSERT_GT(port, 0);
    fs::create_directories(session.folder.path() / "brltty");
    PrivateBrltty brltty(*brlttyprogramfound, session.folder.path() / "brltty", port - 4101);
    ASSERT_TRUE(brltty.ready()) << "the private BRLTTY did not start";
    session.programEnvironment["BRLAPI_HOST"] = "127.0.0.1:" + std::to_string(port - 4101);
    session.programEnvironment["BRLAPI_AUTH"] = "none";
    session.startProgram();
    DisplayPlayer player(session, brltty);

    // The checkpoints of the walkthrough: what the reply to a command says.
    const std::vector<std::pair<std::string, std::string>> checkpoints = {
        {"pro zna", "Dešifrátor zapípal a přeložil znaky"},
        {"pro let", "tři minuty"},
        {"pol dis", "V severní stěně se otevřely tajné dveře."},
    };
    session.press(session.mainWindow(), "ctrl+s");
    std::optional<XWindow> dialog = player.nextquestion("Ctrl+S");
    ASSERT_TRUE(dialog);
    std::string reply = player.readturn("Ctrl+S");
    EXPECT_NE(squeezed(reply).find(squeezed("chceš instrukce?")), std::string::npos) << reply;
    std::size_t checked = 0;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const std::string& command = commands[i];
        player.type(command);
        player.confirm(*dialog, command);
        dialog = player.nextquestion(command);
        if (!dialog) {
            ASSERT_EQ(i + 1, commands.size()) << "the run ended after \"" << command << "\"";
            break;
        }
        reply = player.readturn(command);
        for (const auto& [after, shows] : checkpoints) {
            if (after != command) continue;
            ++checked;
            EXPECT_NE(squeezed(reply).find(squeezed(shows)), std::string::npos)
                << "after \"" << command << "\":\n"
                << reply;
        }
    }
    EXPECT_EQ(checked, checkpoints.size());
    EXPECT_FALSE(dialog) << "a question followed the last command";

    // The win, read with the display's keys in the main window: from the
    // turn's first line, window after window.
    ASSERT_TRUE(player.press("top"));
    std::string won;
    int windows = 0;
    for (PrivateBrltty::Shown state = player.now(); state.cursor < 0 && windows < 200;
         state = player.now(), ++windows) {
        won += state.text + "\n";
        player.press("fwinrt");
    }
    EXPECT_NE(squeezed(won).find(squeezed("Tím jsi úspěšně dokončil první část dobrodružství.")),
              std::string::npos)
        << won;
    session.note("game won with " + std::to_string(player.presses) + " presses of the display, " +
                 std::to_string(player.pauses) + " pauses");

    // The memory the program saves: the flight took every object but the
    // note, which is carried.
    session.stopProgram();
    const auto image = readFile(session.programFolder() / "ram.dat");
    ASSERT_EQ(image.size(), 65536u);
    constexpr std::size_t kNoteState = 44000 + 13 * 5 + 2;
    EXPECT_EQ(image[kNoteState], 1) << "the note is carried";
}

}  // namespace
}  // namespace ulvora::testing
