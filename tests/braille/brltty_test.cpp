// The desktop's windows on a Braille display: a private BRLTTY with its
// virtual driver, the test playing the display (reading what it shows and
// pressing its keys), the program reaching it through BrlAPI as it would
// reach a user's daemon.
#include <brlapi.h>
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "braille/braillemessage.h"
#include "braille/privatebrltty.h"
#include "desktop/desktop.h"
#include "l10n/cp1250.h"
#include "l10n/owntexts.h"
#include "review/virtualscreen.h"

namespace ulvora::testing {
namespace {

// Generous: a loaded machine may take seconds for the daemon to start and
// for a change to travel through it.
constexpr auto kPatience = std::chrono::seconds(30);

// Handles the windows' events until `done` holds or the patience ends.
bool waitfor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QTest::qWait(10);
    }
    return true;
}

std::string trimmedright(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

class BrailleDisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        program_ = brlttyprogram();
        // The test command installs BRLTTY: without it these tests fail, so
        // that a run which cannot test the display never passes for one
        // that did. A developer may skip them on purpose.
        if (!program_ && std::getenv("ULVORA_SKIP_BRLTTY") != nullptr)
            GTEST_SKIP() << "BRLTTY is not installed and ULVORA_SKIP_BRLTTY is set";
        ASSERT_TRUE(program_) << "BRLTTY is not installed (Debian package brltty); set "
                                 "ULVORA_SKIP_BRLTTY=1 to skip the display's tests";
        folder_ = freshfolder();
        const int port = freeport(5101 + static_cast<int>(::getpid() % 3000), 12000);
        ASSERT_GT(port, 0);
        apiport_ = port - 4101;
        startdaemon();
        ::setenv("BRLAPI_HOST", ("127.0.0.1:" + std::to_string(apiport_)).c_str(), 1);
        ::setenv("BRLAPI_AUTH", "none", 1);
    }

    void TearDown() override {
        brltty.reset();
        ::unsetenv("BRLAPI_HOST");
        ::unsetenv("BRLAPI_AUTH");
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    void startdaemon() {
        brltty = std::make_unique<PrivateBrltty>(*program_, folder_, apiport_);
        ASSERT_TRUE(brltty->ready()) << "the private BRLTTY did not start; its log: "
                                     << readfile(folder_ / "brltty.log").value_or("none");
    }

    // The display shows `text` (UTF-8), with the cursor in cell `cursor`.
    bool shows(const std::string& text, int cursor) const {
        const PrivateBrltty::Shown now = brltty->shown();
        return trimmedright(now.text) == text && now.cursor == cursor;
    }
    bool shows(const std::string& text) const { return trimmedright(brltty->visual()) == text; }
    // The display shows the start of `text` (UTF-8), as much as it holds.
    bool startshowing(const std::string& text) const {
        const std::string now = trimmedright(brltty->visual());
        return !now.empty() && text.rfind(now, 0) == 0;
    }

    // Presses a key of the display. The virtual driver takes one command
    // each time its connection becomes readable: commands that arrive
    // together wait for the next, so each is given time to be read alone.
    void press(const std::string& command) {
        brltty->press(command);
        QTest::qWait(300);
    }

    std::string seen() const {
        const PrivateBrltty::Shown now = brltty->shown();
        return "the display shows \"" + now.text + "\", cursor in cell " +
               std::to_string(now.cursor);
    }

    std::unique_ptr<PrivateBrltty> brltty;

  private:
    std::optional<std::filesystem::path> program_;
    std::filesystem::path folder_;
    int apiport_ = 0;
};

void typechar(QWidget& widget, QChar c) {
    QTest::sendKeyEvent(QTest::Click, &widget, Qt::Key_unknown, QString(c), {});
}

// Runs a program that prints a question and asks a line; `act` runs in the
// input dialog once it is the active window. Gives the answer (UTF-8).
std::string answerwith(Desktop& d, const std::function<void(TForm2&)>& act) {
    std::string answer = "not asked";
    d.steps.when([&d] { return d.form2->isVisible() && d.form2->isActiveWindow(); },
                 [&d, act] { act(*d.form2); });
    d.form1->StartsubmenuClick();
    return answer;
}

DesktopSetup asking(std::string& answer) {
    DesktopSetup setup;
    setup.program = [&answer](Machine& m) {
        m.print(fromUtf8("Kam půjdeš?"), 0);
        std::string line;
        m.inputstr(line, 0);
        answer = toUtf8(line);
    };
    return setup;
}

TEST_F(BrailleDisplayTest, ShowsTheLinePrintedLastWithTheCursor) {
    Desktop d;
    d.machine().print(fromUtf8("Chceš instrukce?"), 0);
    // After the line end the cursor is shown after the line's text.
    EXPECT_TRUE(waitfor([&] { return shows("Chceš instrukce?", 16); })) << seen();
    d.machine().print(fromUtf8("lampa"), 1);
    EXPECT_TRUE(waitfor([&] { return shows("lampa", 5); })) << seen();
}

TEST_F(BrailleDisplayTest, InputDialogShowsEachKeyAndTheCaretAndRoutingMovesIt) {
    std::string answer;
    Desktop d(asking(answer));
    answerwith(d, [this](TForm2& f) {
        EXPECT_TRUE(waitfor([&] { return shows("Kam půjdeš?", -1); }))
            << "the turn from its first line; " << seen();
        std::string typed;
        for (const char c : std::string("lampa")) {
            typechar(f.inputedit, QChar(c));
            typed += c;
            EXPECT_TRUE(waitfor([&] { return shows(typed, static_cast<int>(typed.size())); }))
                << "after " << typed << ": " << seen();
        }
        for (const char* left : {"lamp", "lam"}) {
            QTest::keyClick(&f.inputedit, Qt::Key_Backspace);
            EXPECT_TRUE(waitfor([&] { return shows(left, static_cast<int>(strlen(left))); }))
                << seen();
        }
        // The virtual display's routing key n is the (n+1)th cell.
        press("route 1");
        EXPECT_TRUE(waitfor([&] { return f.inputedit.cursorPosition() == 1; }));
        EXPECT_TRUE(waitfor([&] { return shows("lam", 1); })) << seen();
        // The display's Backspace and Enter act as the keyboard's.
        press("KEY_BACKSPACE");
        EXPECT_TRUE(waitfor([&] { return shows("am", 0); })) << seen();
        press("KEY_CURSOR_RIGHT");
        EXPECT_TRUE(waitfor([&] { return shows("am", 1); })) << seen();
        press("KEY_ENTER");
    });
    EXPECT_EQ(answer, "am");
}

TEST_F(BrailleDisplayTest, ALongLinePansWithTheDisplaysKeys) {
    std::string answer;
    Desktop d(asking(answer));
    const std::string line = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN";  // 50
    answerwith(d, [&](TForm2& f) {
        ASSERT_TRUE(waitfor([&] { return shows("Kam půjdeš?", -1); })) << seen();
        for (const char c : line) typechar(f.inputedit, QChar(c));
        EXPECT_TRUE(waitfor([&] { return shows(line.substr(40), 10); }))
            << "the window holding the caret; " << seen();
        press("fwinlt");
        EXPECT_TRUE(waitfor([&] { return shows(line.substr(0, 40), -1); })) << seen();
        press("route 3");
        EXPECT_TRUE(waitfor([&] { return f.inputedit.cursorPosition() == 3; }))
            << "routing counts from the window's start";
        EXPECT_TRUE(waitfor([&] { return shows(line.substr(0, 40), 3); })) << seen();
        press("fwinrt");
        EXPECT_TRUE(waitfor([&] { return shows(line.substr(40), -1); })) << seen();
        press("KEY_ENTER");
    });
    EXPECT_EQ(answer, line);
}

TEST_F(BrailleDisplayTest, ARoutingKeyActsThroughTheWindowOfTheLineItLandsIn) {
    std::string answer;
    Desktop d(asking(answer));
    const std::string line = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN";   // 50
    const std::string other = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx";  // 50
    answerwith(d, [&](TForm2& f) {
        ASSERT_TRUE(waitfor([&] { return shows("Kam půjdeš?", -1); })) << seen();
        for (const char c : line) typechar(f.inputedit, QChar(c));
        ASSERT_TRUE(waitfor([&] { return shows(line.substr(40), 10); })) << seen();
        // The key reaches the program while the windows are busy, and a new
        // line replaces the one it was pressed over before its turn comes:
        // it lands in the new line under its cell, not at the place the
        // old line's window had there (43).
        brltty->press("route 3");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        f.inputedit.setText(QString::fromStdString(other));
        f.inputedit.setCursorPosition(5);
        EXPECT_TRUE(waitfor([&] { return f.inputedit.cursorPosition() != 5; }));
        EXPECT_EQ(f.inputedit.cursorPosition(), 3);
        EXPECT_TRUE(waitfor([&] { return shows(other.substr(0, 40), 3); })) << seen();
        press("KEY_ENTER");
    });
    EXPECT_EQ(answer, other);
}

class BrailleDisplayDots : public BrailleDisplayTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BrailleDisplayDots, TypeACzechWordWithACapitalThroughTheBrailleTable) {
    std::string answer;
    Desktop d(asking(answer));
    d.form1->braillekeys = GetParam();
    answerwith(d, [this](TForm2& f) {
        ASSERT_TRUE(waitfor([&] { return shows("Kam půjdeš?", -1); })) << seen();
        // Capital sign (6), š (156), n (1345), e (15), k (13): the first
        // chord brings the display to the input line.
        for (const char* dots : {"0x20", "0x31", "0x1d", "0x11", "0x05"})
            press(std::string("passdots ") + dots);
        EXPECT_TRUE(waitfor([&] { return f.inputedit.text() == QString::fromUtf8("Šnek"); }))
            << f.inputedit.text().toStdString();
        EXPECT_TRUE(waitfor([&] { return shows("Šnek", 4); })) << seen();
        // Dot 8 alone is Enter.
        press("passdots 0x80");
    });
    EXPECT_EQ(answer, "Šnek");
}

INSTANTIATE_TEST_SUITE_P(BrailleSwitch, BrailleDisplayDots, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "On" : "Off");
                         });

TEST_F(BrailleDisplayTest, VirtualScreenShowsTheLineUnderTheCaretAndRoutingMovesIt) {
    Desktop d;
    d.machine().print(fromUtf8("první řádek"), 0);
    d.machine().print(fromUtf8("druhý řádek"), 0);
    TForm6 form6(
        d.machine(), [] { return false; }, d.form1.get());
    d.form1->brailleoutput.attach(form6, form6);
    d.steps.when([&form6] { return form6.isVisible() && form6.isActiveWindow(); },
                 [&] {
                     EXPECT_TRUE(waitfor([&] { return shows("první řádek", 0); })) << seen();
                     QTest::keyClick(&form6.virtualscrmemo, Qt::Key_Down);
                     EXPECT_TRUE(waitfor([&] { return shows("druhý řádek", 0); })) << seen();
                     press("route 6");
                     EXPECT_TRUE(waitfor([&] { return form6.caretcolumn() == 6; }));
                     EXPECT_EQ(form6.caretline(), 1);
                     EXPECT_TRUE(waitfor([&] { return shows("druhý řádek", 6); })) << seen();
                     form6.reject();
                 });
    form6.showvirtualscreen();
    EXPECT_TRUE(waitfor([&] { return shows("druhý řádek", 11); }))
        << "the main window's line again; " << seen();
}

// A program of two turns: a first question, then a reply of three lines
// (and a blank one) and the prompt. `asked` counts the questions.
DesktopSetup twoturns(int& asked, std::string& answer) {
    DesktopSetup setup;
    setup.program = [&asked, &answer](Machine& m) {
        m.print(fromUtf8("úvod"), 0);
        std::string line;
        ++asked;
        m.inputstr(line, 0);
        for (const char* text : {"první řádek odpovědi", "druhý", "", "třetí", "co teď?"})
            m.print(fromUtf8(text), 0);
        ++asked;
        m.inputstr(line, 0);
        answer = toUtf8(line);
    };
    return setup;
}

TEST_F(BrailleDisplayTest, TheReplyIsReadFromItsFirstLineDownToTheInputLineAndUpAgain) {
    int asked = 0;
    std::string answer;
    Desktop d(twoturns(asked, answer));
    d.steps.when([&] { return asked == 1 && d.form2->isVisible() && d.form2->isActiveWindow(); },
                 [&d] {
                     typechar(d.form2->inputedit, QChar('a'));
                     QTest::keyClick(&d.form2->inputedit, Qt::Key_Return);
                 });
    d.steps.when(
        [&] { return asked == 2 && d.form2->isVisible() && d.form2->isActiveWindow(); },
        [&] {
            EXPECT_TRUE(waitfor([&] { return shows("první řádek odpovědi", -1); }))
                << "the reply's first line, not its last; " << seen();
            // Down through the reply (the blank row is passed over), the
            // question, and the input line with its caret.
            for (const char* line : {"druhý", "třetí", "co teď?"}) {
                press("lndn");
                EXPECT_TRUE(waitfor([&] { return shows(line, -1); })) << line << "; " << seen();
            }
            press("lndn");
            EXPECT_TRUE(waitfor([&] { return shows("", 0); })) << "the input line; " << seen();
            press("lndn");
            press("lnup");
            EXPECT_TRUE(waitfor([&] { return shows("co teď?", -1); })) << seen();
            // Up past the turn's start into the screen's earlier lines, to the top.
            for (const char* line : {"třetí", "druhý", "první řádek odpovědi", "úvod"}) {
                press("lnup");
                EXPECT_TRUE(waitfor([&] { return shows(line, -1); })) << line << "; " << seen();
            }
            press("lnup");
            press("lndn");
            EXPECT_TRUE(waitfor([&] { return shows("první řádek odpovědi", -1); }))
                << "the first line stopped the line-up key; " << seen();
            // TOP and BOT, and the left-hand pair many displays send.
            for (const char* key : {"bot", "top", "bot_left", "top_left"}) {
                press(key);
                const bool top = std::string(key).starts_with("top");
                EXPECT_TRUE(waitfor([&] {
                    return top ? shows("první řádek odpovědi", -1) : shows("", 0);
                })) << key
                    << "; " << seen();
            }
            // A key typed, on the display or on the keyboard, is typed in the
            // input line, and the display is back there.
            press("lnup");
            press("passdots 0x07");  // l
            EXPECT_TRUE(waitfor([&] { return shows("l", 1); })) << seen();
            press("top");
            ASSERT_TRUE(waitfor([&] { return shows("první řádek odpovědi", -1); })) << seen();
            typechar(d.form2->inputedit, QChar('z'));
            EXPECT_TRUE(waitfor([&] { return shows("lz", 2); })) << seen();
            press("lnup");
            ASSERT_TRUE(waitfor([&] { return shows("co teď?", -1); })) << seen();
            press("KEY_ENTER");
        });
    d.form1->StartsubmenuClick();
    EXPECT_EQ(answer, "lz");
}

TEST_F(BrailleDisplayTest, TheLineUpKeyGoesOnPastTheScreenIntoEarlierTurns) {
    int asked = 0;
    std::string answer;
    DesktopSetup setup;
    setup.program = [&](Machine& m) {
        m.print(fromUtf8("úvod"), 0);
        std::string line;
        ++asked;
        m.inputstr(line, 0);
        // A reply longer than the screen: its first lines scroll away.
        for (int n = 1; n <= 30; ++n) m.print(fromUtf8("řádek ") + std::to_string(n), 0);
        m.print(fromUtf8("otázka?"), 0);
        ++asked;
        m.inputstr(answer, 0);
    };
    Desktop d(std::move(setup));
    d.steps.when([&] { return asked == 1 && d.form2->isVisible() && d.form2->isActiveWindow(); },
                 [&d] {
                     for (const char c : std::string("sever"))
                         typechar(d.form2->inputedit, QChar(c));
                     QTest::keyClick(&d.form2->inputedit, Qt::Key_Return);
                 });
    d.steps.when([&] { return asked == 2 && d.form2->isVisible() && d.form2->isActiveWindow(); },
                 [&] {
                     // The turn began above the screen: its first line there.
                     EXPECT_TRUE(waitfor([&] { return shows("řádek 9", -1); })) << seen();
                     // Up: the rest of this turn from the history, its answer, the turn before.
                     for (const char* line : {"řádek 8", "řádek 7"}) {
                         press("lnup");
                         EXPECT_TRUE(waitfor([&] { return shows(line, -1); }))
                             << line << "; " << seen();
                     }
                     for (int n = 0; n < 6; ++n) press("lnup");
                     EXPECT_TRUE(waitfor([&] { return shows("řádek 1", -1); })) << seen();
                     press("lnup");
                     EXPECT_TRUE(waitfor([&] { return shows("> sever", -1); })) << seen();
                     press("lnup");
                     EXPECT_TRUE(waitfor([&] { return shows("úvod", -1); })) << seen();
                     press("lnup");
                     press("lndn");
                     EXPECT_TRUE(waitfor([&] { return shows("> sever", -1); }))
                         << "the oldest line stopped the key; " << seen();
                     press("top");
                     EXPECT_TRUE(waitfor([&] { return shows("řádek 9", -1); })) << seen();
                     press("bot");
                     EXPECT_TRUE(waitfor([&] { return shows("", 0); })) << seen();
                     press("KEY_ENTER");
                 });
    d.form1->StartsubmenuClick();
    EXPECT_EQ(asked, 2);
}

TEST_F(BrailleDisplayTest, PanningGoesOnAcrossTheLinesOfTheMainWindow) {
    Desktop d;
    const std::string longline = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN";  // 50
    d.machine().print("prvni", 0);
    d.machine().print(longline, 0);
    d.machine().print(fromUtf8("poslední"), 0);
    ASSERT_TRUE(waitfor([&] { return shows("poslední", 8); })) << seen();
    // Back: the long line from its last window, then its first, then the
    // line before it from its end.
    press("fwinlt");
    EXPECT_TRUE(waitfor([&] { return shows(longline.substr(40), -1); })) << seen();
    press("fwinlt");
    EXPECT_TRUE(waitfor([&] { return shows(longline.substr(0, 40), -1); })) << seen();
    press("fwinlt");
    EXPECT_TRUE(waitfor([&] { return shows("prvni", -1); })) << seen();
    // On: the next line from its start, window by window, then the line
    // printed last.
    press("fwinrt");
    EXPECT_TRUE(waitfor([&] { return shows(longline.substr(0, 40), -1); })) << seen();
    press("fwinrt");
    EXPECT_TRUE(waitfor([&] { return shows(longline.substr(40), -1); })) << seen();
    press("fwinrt");
    EXPECT_TRUE(waitfor([&] { return shows("poslední", 8); })) << seen();
    // The line keys in the main window, and a key of the keyboard back.
    press("lnup");
    EXPECT_TRUE(waitfor([&] { return shows(longline.substr(0, 40), -1); })) << seen();
    press("top");
    EXPECT_TRUE(waitfor([&] { return shows("prvni", -1); }))
        << "before any answer: from the top; " << seen();
    QTest::keyClick(&d.form1->printmemo, Qt::Key_Space);
    EXPECT_TRUE(waitfor([&] { return shows("poslední", 8); })) << seen();
}

TEST_F(BrailleDisplayTest, ARoutingKeyOnAPrintedLineOpensTheReviewThereWhereItCanOpen) {
    int asked = 0;
    std::string answer;
    DesktopSetup setup;
    setup.program = [&](Machine& m) {
        m.print(fromUtf8("úvod"), 0);
        m.print(fromUtf8("řádek k přečtení"), 0);
        ++asked;
        m.inputstr(answer, 0);
    };
    Desktop d(std::move(setup));
    TForm6 form6(
        d.machine(), [] { return false; }, d.form1.get());
    d.form1->brailleoutput.attach(form6, form6);
    std::vector<std::pair<int, int>> opened;
    d.form1->showvirtualscreenat = [&form6](int row, int column) {
        form6.showvirtualscreen(row, column);
    };
    d.form2->showvirtualscreenat = d.form1->showvirtualscreenat;
    const auto watchreview = [&] {
        d.steps.when([&] { return form6.isVisible() && form6.isActiveWindow(); },
                     [&] {
                         opened.emplace_back(form6.caretline(), form6.caretcolumn());
                         form6.reject();
                     });
    };
    watchreview();

    // Before the first run the review cannot open, as with Up.
    d.machine().print("jedna", 0);
    d.machine().print("dva", 0);
    ASSERT_TRUE(waitfor([&] { return shows("dva", 3); })) << seen();
    press("lnup");
    ASSERT_TRUE(waitfor([&] { return shows("jedna", -1); })) << seen();
    press("route 2");
    press("lndn");
    EXPECT_TRUE(waitfor([&] { return shows("dva", 3); })) << "the key after it acted; " << seen();
    EXPECT_TRUE(opened.empty());

    d.steps.when([&] { return asked == 1 && d.form2->isVisible() && d.form2->isActiveWindow(); },
                 [&] {
                     ASSERT_TRUE(waitfor([&] { return shows("úvod", -1); })) << seen();
                     // Switched off by the program: nothing opens.
                     d.machine().ramimage[50730] = 1;
                     press("route 2");
                     press("lndn");
                     EXPECT_TRUE(waitfor([&] { return shows("řádek k přečtení", -1); }))
                         << "the key after it acted; " << seen();
                     EXPECT_TRUE(opened.empty());
                     d.machine().ramimage[50730] = 0;
                     press("route 6");
                     EXPECT_TRUE(waitfor([&] { return !opened.empty(); }))
                         << "the review did not open";
                     press("KEY_ENTER");
                 });
    d.form1->StartsubmenuClick();
    ASSERT_EQ(opened.size(), 1u);
    // The screen: "jedna", "dva", "úvod", "řádek k přečtení".
    EXPECT_EQ(opened[0], std::make_pair(3, 6));
}

TEST_F(BrailleDisplayTest, TheScreenFullPauseIsShownAndTheDisplaysEnterEndsIt) {
    DesktopSetup setup;
    bool ended = false;
    setup.program = [&ended](Machine& m) {
        m.setprintsilent(1);
        for (int n = 1; n <= 26; ++n) m.print("radek " + std::to_string(n), 0);
        ended = true;
    };
    Desktop d(std::move(setup));
    d.machine().voiceallowed = false;
    d.steps.when([&] { return d.machine().keywait; },
                 [&] {
                     EXPECT_TRUE(waitfor([&] { return shows("Obrazovka je plná.", 18); }))
                         << seen();
                     // The full screen above it can be read before going on.
                     press("lnup");
                     EXPECT_TRUE(waitfor([&] { return shows("radek 24", -1); })) << seen();
                     press("KEY_ENTER");
                 });
    d.form1->StartsubmenuClick();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(waitfor([&] { return !shows("Obrazovka je plná."); })) << seen();
    EXPECT_EQ(d.row(0), "radek 25") << "the text goes on at the top";
}

TEST_F(BrailleDisplayTest, TheSlovakTableTypesTheSlovakLettersOnTheDisplaysDots) {
    std::string answer;
    DesktopSetup setup = asking(answer);
    setup.language = 3000;
    Desktop d(std::move(setup));
    answerwith(d, [this](TForm2& f) {
        ASSERT_TRUE(waitfor([&] { return shows("Kam půjdeš?", -1); })) << seen();
        // ä (4), ô (23456), ŕ (12356), w (2456); the Czech letter sign (5) and ř (2456).
        for (const char* dots : {"0x08", "0x3e", "0x37", "0x3a", "0x10", "0x3a"})
            press(std::string("passdots ") + dots);
        EXPECT_TRUE(waitfor([&] { return f.inputedit.text() == QString::fromUtf8("äôŕwř"); }))
            << f.inputedit.text().toStdString();
        press("passdots 0x80");
    });
    EXPECT_EQ(answer, "äôŕwř");
}

TEST_F(BrailleDisplayTest, ADaemonThatGoesAwayIsNoticedAndANewOneIsTaken) {
    Desktop d;
    d.machine().print(fromUtf8("před"), 0);
    ASSERT_TRUE(waitfor([&] { return shows("před"); })) << seen();
    brltty->stop();
    // The program goes on without it.
    d.machine().print(fromUtf8("mezitím"), 0);
    EXPECT_EQ(d.row(1), "mezitím");
    QTest::qWait(200);
    startdaemon();
    EXPECT_TRUE(waitfor([&] { return shows("mezitím"); })) << seen();
    d.machine().print(fromUtf8("potom"), 0);
    EXPECT_TRUE(waitfor([&] { return shows("potom"); })) << seen();
}

// Another client of the daemon, as a screen reader is: it takes the display
// and writes a line of its own.
class ScreenReaderClient {
  public:
    ScreenReaderClient() : handle_(std::make_unique<unsigned char[]>(brlapi_getHandleSize())) {
        brlapi_connectionSettings_t actual{};
        fd_ = brlapi__openConnection(handle(), nullptr, &actual);
    }
    ~ScreenReaderClient() {
        if (fd_ >= 0) brlapi__closeConnection(handle());
    }
    ScreenReaderClient(const ScreenReaderClient&) = delete;
    ScreenReaderClient& operator=(const ScreenReaderClient&) = delete;

    bool write(const std::string& text) {
        if (fd_ < 0 || brlapi__enterTtyModeWithPath(handle(), nullptr, 0, nullptr) < 0)
            return false;
        return brlapi__writeText(handle(), BRLAPI_CURSOR_OFF, text.c_str()) >= 0;
    }

  private:
    brlapi_handle_t* handle() { return reinterpret_cast<brlapi_handle_t*>(handle_.get()); }
    std::unique_ptr<unsigned char[]> handle_;
    int fd_ = -1;
};

TEST_F(BrailleDisplayTest, TheDisplayIsLeftToAScreenReaderAndTakenBack) {
    Desktop d;
    d.machine().print(fromUtf8("první"), 0);
    ASSERT_TRUE(waitfor([&] { return shows("první"); })) << seen();
    d.form1->setleavetoscreenreader(true);
    EXPECT_TRUE(d.form1->leavetoscreenreader());
    {
        ScreenReaderClient reader;
        ASSERT_TRUE(reader.write("reader"));
        EXPECT_TRUE(waitfor([&] { return shows("reader"); })) << seen();
        d.machine().print(fromUtf8("druhý"), 0);
        QTest::qWait(1000);
        EXPECT_TRUE(shows("reader")) << "the program writes nothing meanwhile; " << seen();
    }
    d.form1->setleavetoscreenreader(false);
    EXPECT_FALSE(d.form1->leavetoscreenreader());
    EXPECT_TRUE(waitfor([&] { return shows("druhý"); })) << seen();
}

// The sentences of a key list as the display shows them (UTF-8).
std::vector<std::string> keylistlines(OwnText keys) {
    std::vector<std::string> lines;
    for (const std::u32string& line : messagelines(cp1250ToU32(owntext(keys, 1000)))) {
        std::string utf8;
        for (const char32_t c : line) appendUtf8(utf8, c);
        lines.push_back(utf8);
    }
    return lines;
}

// The program's voice switched off in the sounds dialog, as a deafblind
// user has it.
DesktopSetup speechoff(DesktopSetup setup = {}) {
    setup.prepare = [](const std::filesystem::path&, SettingsFile& settings) {
        settings.writeBool("voice", "voiceallowed", false);
    };
    return setup;
}

TEST_F(BrailleDisplayTest, WithSpeechOffF1InTheMainWindowIsReadOnTheDisplayUntilTheNextKey) {
    Desktop d(speechoff());
    ASSERT_FALSE(d.machine().voiceallowed);
    const std::vector<std::string> lines = keylistlines(OwnText::KeysMainWindow);
    ASSERT_GE(lines.size(), 3U);
    d.machine().print(fromUtf8("Chceš instrukce?"), 0);
    ASSERT_TRUE(waitfor([&] { return shows("Chceš instrukce?", 16); })) << seen();

    QTest::keyClick(d.form1->windowHandle(), Qt::Key_F1);
    EXPECT_TRUE(waitfor([&] { return shows(lines[0], -1); })) << seen();
    press("lndn");
    EXPECT_TRUE(waitfor([&] { return shows(lines[1], -1); })) << seen();
    // Past the line's end: the start of the next sentence, longer than the
    // display.
    press("fwinrt");
    EXPECT_TRUE(waitfor([&] { return startshowing(lines[2]); })) << seen();
    press("lnup");
    EXPECT_TRUE(waitfor([&] { return shows(lines[1], -1); })) << seen();
    // A key of the keyboard: the line it was on, with its cursor.
    QTest::keyClick(d.form1->windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(waitfor([&] { return shows("Chceš instrukce?", 16); })) << seen();

    // So does a key of the display that does not read.
    QTest::keyClick(d.form1->windowHandle(), Qt::Key_F1);
    ASSERT_TRUE(waitfor([&] { return shows(lines[0], -1); })) << seen();
    press("route 3");
    EXPECT_TRUE(waitfor([&] { return shows("Chceš instrukce?", 16); })) << seen();
}

TEST_F(BrailleDisplayTest, WithSpeechOffF1InTheInputDialogIsReadOnTheDisplayUntilTheNextKey) {
    std::string answer;
    Desktop d(speechoff(asking(answer)));
    // The dialog's own keys, as the program entry wires them.
    d.form2->windowkeys = [&d](const QKeyEvent& event) {
        return d.form1->windowkey(event, KeyPlace::input);
    };
    const std::vector<std::string> lines = keylistlines(OwnText::KeysInputDialog);
    ASSERT_GE(lines.size(), 2U);
    answerwith(d, [&](TForm2& f) {
        ASSERT_TRUE(waitfor([&] { return shows("Kam půjdeš?", -1); })) << seen();
        QTest::keyClick(f.windowHandle(), Qt::Key_F1);
        EXPECT_TRUE(waitfor([&] { return shows(lines[0], -1); })) << seen();
        press("lndn");
        EXPECT_TRUE(waitfor([&] { return shows(lines[1], -1); })) << seen();
        press("top");
        EXPECT_TRUE(waitfor([&] { return shows(lines[0], -1); })) << seen();
        // The next key is typed, and the display shows the line it went to.
        typechar(f.inputedit, QChar('a'));
        EXPECT_TRUE(waitfor([&] { return shows("a", 1); })) << seen();
        press("KEY_ENTER");
    });
    EXPECT_EQ(answer, "a");
}

TEST(BrailleDisplayAbsent, LeavingAndTakingTheDisplayWithoutADaemonChangesNothingElse) {
    // Nothing listens at this BrlAPI address.
    const int port = freeport(13000 + static_cast<int>(::getpid() % 3000), 20000);
    ASSERT_GT(port, 0);
    ::setenv("BRLAPI_HOST", ("127.0.0.1:" + std::to_string(port - 4101)).c_str(), 1);
    ::setenv("BRLAPI_AUTH", "none", 1);
    {
        Desktop d;
        EXPECT_FALSE(d.form1->leavetoscreenreader());
        d.form1->setleavetoscreenreader(true);
        EXPECT_TRUE(d.form1->leavetoscreenreader());
        d.form1->setleavetoscreenreader(false);
        EXPECT_FALSE(d.form1->leavetoscreenreader());
        EXPECT_FALSE(d.form1->brailleoutput.connected());
        d.machine().print("ok", 0);
        EXPECT_EQ(d.row(0), "ok");
    }
    {
        // The saved setting of a screen reader running leaves the display
        // to it from the start.
        DesktopSetup setup;
        setup.prepare = [](const std::filesystem::path&, SettingsFile& settings) {
            writescreenreader(settings, true);
        };
        Desktop d(std::move(setup));
        EXPECT_TRUE(d.form1->leavetoscreenreader());
    }
    ::unsetenv("BRLAPI_HOST");
    ::unsetenv("BRLAPI_AUTH");
}

// A port that takes connections and never answers, as a hung server does.
class SilentServer {
  public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd_, 16) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int port = 0;

  private:
    int fd_ = -1;
};

TEST(BrailleDisplayAbsent, AServerThatNeverAnswersHoldsUpNeitherTheWindowsNorTheirEnd) {
    const SilentServer server;
    ASSERT_GT(server.port, 4101);
    ::setenv("BRLAPI_HOST", ("127.0.0.1:" + std::to_string(server.port - 4101)).c_str(), 1);
    ::setenv("BRLAPI_AUTH", "none", 1);
    {
        std::string answer;
        Desktop d(asking(answer));
        answerwith(d, [](TForm2& f) {
            typechar(f.inputedit, QChar('a'));
            QTest::keyClick(&f.inputedit, Qt::Key_Return);
        });
        EXPECT_EQ(answer, "a");
        EXPECT_FALSE(d.form1->brailleoutput.connected());
        // Ending the windows must not wait for the server's answer either:
        // a hang here fails the run by its time limit.
    }
    ::unsetenv("BRLAPI_HOST");
    ::unsetenv("BRLAPI_AUTH");
}

}  // namespace
}  // namespace ulvora::testing
