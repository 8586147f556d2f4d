// The input dialog's keys on the real widgets: the spoken echo, the edges
// of the line, the word-wise reading, Braille chords, the focus
// announcements and the ways out.
#include <QDialog>
#include <QTest>
#include <optional>

#include "desktop/keys.h"
#include "l10n/owntexts.h"
#include "platform/qttext.h"

namespace ulvora::testing {
namespace {

// The step conditions wait for this: the input dialog shown and holding the focus.
bool asking(const Desktop& d) {
    return d.form2->isVisible() && d.form2->isActiveWindow();
}

// A line and caret to start from, key tokens typed in the edit box, and the
// line, caret and log (speech and sounds, in order) expected after them.
struct EchoCase {
    // Used as the test's name, so it must be a valid gtest name.
    const char* name;
    bool braillekeys;
    // Set into the edit box before the keys are typed; caret is a position in that text.
    std::string line;  // UTF-8
    int caret;
    const char* keys;
    std::string after;  // UTF-8
    int caretafter;
    // The log entries from the first key on, in order; the dialog's opening is cleared away first.
    std::vector<std::string> events;
    EchoMode echomode = EchoMode::characters;
};

void PrintTo(const EchoCase& c, std::ostream* out) {
    *out << c.name;
}

// 300 x's at positions 0 to 299, a blank at 300, so the word "word" starts at 301, which is where
// Ctrl+Right must land from 0.
const std::string kLongLine = std::string(300, 'x') + " word tail";

// clang-format off
const EchoCase kEchoCases[] = {
    {"Letter", false, "", 0, "a", "a", 1, {"key:a"}},
    {"Capital", false, "", 0, "+shift a -shift", "A", 1, {"key:A"}},
    {"Space", false, "a", 1, "space", "a ", 2, {"key: "}},
    {"Digit", false, "", 0, "7", "7", 1, {"key:7"}},
    {"ArrowsHaveNoCharacter", false, "ab", 1, "up down", "ab", 1, {}},
    {"BackspaceAtTheStart", false, "ab", 0, "bs", "ab", 0, {"click2", "beep"}},
    {"BackspaceOnAnEmptyLine", false, "", 0, "bs", "", 0, {"click2", "beep"}},
    {"BackspaceSaysWhatItRemoves", false, "ab", 2, "bs", "a", 1, {"click2", "key:b"}},
    {"DeleteAtTheEnd", false, "ab", 2, "del", "ab", 2, {"click2", "beep"}},
    {"DeleteSaysWhatItRemoves", false, "ab", 0, "del", "b", 0, {"click2", "key:a"}},
    {"AltUpOnAnEmptyLine", false, "", 0, "+alt up -alt", "", 0, {"now:empty line"}},
    {"AltUpReadsTheLine", false, "one two", 3, "+alt up -alt", "one two", 3, {"now:one two"}},
    {"RightSaysTheNextCharacter", false, "abc", 0, "right", "abc", 1, {"key:b"}},
    {"RightAtTheEndClicksThenBeeps", false, "ab", 1, "right right right", "ab", 2,
     {"click2", "click2", "beep", "click2", "beep"}},
    {"LeftToTheStartThenBeeps", false, "abc", 2, "left left left", "abc", 0,
     {"key:b", "key:a", "key:a", "beep"}},
    {"LeftOnAnEmptyLineAlwaysBeeps", false, "", 0, "left left", "", 0, {"beep", "beep"}},
    {"RightAfterLeavingTheStartEdge", false, "ab", 1, "left left right", "ab", 1,
     {"key:a", "key:a", "beep", "key:b"}},
    {"CtrlRightReadsTheNextWord", false, "one two three", 0, "+ctrl right -ctrl",
     "one two three", 4, {"now:two"}},
    {"CtrlLeftReadsTheWord", false, "one two three", 8, "+ctrl left -ctrl", "one two three", 4,
     {"now:two"}},
    {"CtrlRightToTheEnd", false, "one two", 4, "+ctrl right -ctrl", "one two", 7, {"click2"}},
    {"CtrlRightInALongLine", false, kLongLine, 0, "+ctrl right -ctrl", kLongLine, 301,
     {"now:word"}},
    {"HomeSaysTheFirstCharacter", false, "abc", 2, "home", "abc", 0, {"key:a"}},
    {"HomeOnAnEmptyLine", false, "", 0, "home", "", 0, {"beep"}},
    {"EndClicksAndBeeps", false, "abc", 0, "end", "abc", 3, {"click2", "beep"}},
    {"EscapeIsEchoedAndDoesNotClose", false, "a", 1, "esc", "a", 1, {"key:\x1b"}},
    {"ChordGrowsAndIsInsertedOnce", true, "", 0, "+f +d -f -d", "b", 1, {"key:a", "key:b"}},
    {"ChordOfACzechLetter", true, "", 0, "+f +d +l -l -d -f", "ě", 1,
     {"key:a", "key:b", "key:ě"}},
    {"ChordInsideTheLine", true, "xy", 1, "+f -f", "xay", 2, {"key:a"}},
    {"RepeatsEchoTheChordAgainAndInsertOnce", true, "", 0, "+f *f *f -f", "a", 1,
     {"key:a", "key:a", "key:a"}},
    {"OtherLettersAndDigitsAreSilent", true, "", 0, "q 5 a", "", 0, {}},
    {"SpaceChord", true, "a", 1, "space", "a ", 2, {"key: "}},
    {"CapitalSignThenLetter", true, "", 0, "+l -l +f +d -d -f", "B", 1, {"key:A", "key:B"}},
    // "." has no capital: the sign stays for the next letter.
    {"CapitalSignThenUndefinedChordStays", true, "", 0, "+l -l s f", "A", 1, {"key:A"}},
    // Each key of a chord echoes the chord so far: "3", "34", "345", then
    // the number sign, which says nothing.
    {"NumberSignUntilTheSpace", true, "", 0, "+s +j +k +l -s -j -k -l f +f +d -f -d space f",
     "12 a", 4, {"key:.", "key:í", "key:é", "key:1", "key:1", "key:2", "key: ", "key:a"}},
    {"BackspaceKeepsWorking", true, "ab", 2, "bs", "a", 1, {"click2", "key:b"}},
    {"ArrowsKeepWorking", true, "ab", 0, "right", "ab", 1, {"key:b"}},
    // The echo modes: a letter keeps only its (capital's) tone where the
    // character is not said; a blank, a comma or a chord's blank ends the
    // word before the caret; Backspace says what it removes but in none.
    {"WordsLettersKeepTheirTone", false, "", 0, "+shift a -shift b", "Ab", 2,
     {"keytone:A", "keytone:b"}, EchoMode::words},
    {"WordsBlankSaysTheWord", false, "go", 2, "space", "go ", 3,
     {"keytone: ", "now:go"}, EchoMode::words},
    {"WordsCommaInsideTheLine", false, "take lamp", 4, ",", "take, lamp", 5,
     {"keytone:,", "now:take"}, EchoMode::words},
    {"WordsSecondBlankSaysNothing", false, "go ", 3, "space", "go  ", 4,
     {"keytone: "}, EchoMode::words},
    {"WordsBackspaceSaysWhatItRemoves", false, "ab", 2, "bs", "a", 1,
     {"click2", "key:b"}, EchoMode::words},
    {"WordsChordLetterKeepsItsTone", true, "", 0, "+f -f", "a", 1,
     {"keytone:a"}, EchoMode::words},
    {"WordsSpaceChordSaysTheWord", true, "go", 2, "space", "go ", 3,
     {"keytone: ", "now:go"}, EchoMode::words},
    {"CharactersAndWordsBlank", false, "go", 2, "a space", "goa ", 4,
     {"key:a", "key: ", "now:goa"}, EchoMode::charactersandwords},
    {"CharactersAndWordsChord", true, "go", 2, "space", "go ", 3,
     {"key: ", "now:go"}, EchoMode::charactersandwords},
    {"NoneKeepsOnlyTheTones", false, "go", 2, "+shift a -shift space", "goA ", 4,
     {"keytone:A", "keytone: "}, EchoMode::none},
    {"NoneBackspaceOnlyClicks", false, "ab", 2, "bs del", "a", 1,
     {"click2", "keytone:b", "click2", "beep"}, EchoMode::none},
    {"NoneDeleteOnlyClicks", false, "ab", 0, "del", "b", 0,
     {"click2", "keytone:a"}, EchoMode::none},
};
// clang-format on

class InputDialogEcho : public ::testing::TestWithParam<EchoCase> {};

TEST_P(InputDialogEcho, SpeaksAndPlaysInOrder) {
    const EchoCase& c = GetParam();
    // Language base 2000, so the spoken texts such as "empty line" are English.
    DesktopSetup setup;
    setup.language = 2000;
    LoggedDesktop logged(std::move(setup));
    Desktop& d = logged.d;
    // Set before the dialog opens, so the first keys already follow the mode.
    d.form1->braillekeys = c.braillekeys;
    d.form1->keyboard.echomode = c.echomode;
    std::string line;
    int caret = -1;
    std::vector<std::string> events;
    d.steps.when([&] { return asking(d); },
                 [&] {
                     TForm2& f = *d.form2;
                     f.inputedit.setText(QString::fromStdString(c.line));
                     f.inputedit.setCursorPosition(c.caret);
                     // Clearing here drops whatever the dialog said on opening, so events holds
                     // only what the keys brought.
                     logged.log.clear();
                     KeyTyper(f.windowHandle()).type(c.keys);
                     line = f.inputedit.text().toStdString();
                     caret = f.inputedit.cursorPosition();
                     // Taken before Enter is clicked, so the confirmation adds nothing to the
                     // compared log.
                     events = logged.log.events;
                     f.Enterbitbtn.click();
                 });
    std::string answer;
    // askLine returns once the step has clicked Enter; true means the line was confirmed.
    EXPECT_TRUE(d.host.askLine(answer));
    EXPECT_EQ(line, c.after);
    EXPECT_EQ(caret, c.caretafter);
    EXPECT_EQ(events, c.events);
}

INSTANTIATE_TEST_SUITE_P(Keys, InputDialogEcho, ::testing::ValuesIn(kEchoCases),
                         [](const ::testing::TestParamInfo<EchoCase>& param) {
                             return std::string(param.param.name);
                         });

// F1 and the voice's keys are the window's: said, never typed into the
// line, during a run as in the main window. The voice's step says its value;
// at an end of the range the edge's click comes first.
TEST(InputDialogWindowKeys, F1AndTheVoiceKeysAreSaidAndNeverTyped) {
    DesktopSetup setup;
    setup.language = 2000;
    LoggedDesktop logged(std::move(setup));
    Desktop& d = logged.d;
    // Routes the dialog's keys to the main window's key handling, marked as coming from the input
    // line.
    d.form2->windowkeys = [&d](const QKeyEvent& event) {
        return d.form1->windowkey(event, KeyPlace::input);
    };
    std::vector<std::string> steps;
    // Replaces the voice step: it records each request and returns "<name> now"; the second field
    // is true only for volume up, which the log shows as click16 before the words.
    d.form1->stepenginevoice = [&steps](VoiceValue value, int direction) {
        const std::string name = value == VoiceValue::speed ? "speed" : "volume";
        steps.push_back(name + (direction > 0 ? "+" : "-"));
        return std::optional<VoiceStep>(
            VoiceStep{name + " now", value == VoiceValue::volume && direction > 0});
    };
    std::string line;
    std::vector<std::string> events;
    d.steps.when([&] { return asking(d); },
                 [&] {
                     TForm2& f = *d.form2;
                     f.inputedit.setText("ab");
                     logged.log.clear();
                     // F1 says the keys help; F10 and F9 step the speed up and down, F12 and F11
                     // the volume, as the recorded steps show.
                     KeyTyper(f.windowHandle()).type("f1 f10 f9 f12 f11");
                     line = f.inputedit.text().toStdString();
                     events = logged.log.events;
                     f.Enterbitbtn.click();
                 });
    std::string answer;
    EXPECT_TRUE(d.host.askLine(answer));
    // None of the keys typed anything: the line stays as it was set.
    EXPECT_EQ(line, "ab");
    EXPECT_EQ(steps, (std::vector<std::string>{"speed+", "speed-", "volume+", "volume-"}));
    const std::vector<std::string> expected = {
        "now:" + toUtf8(owntext(OwnText::KeysInputDialog, 2000)),
        "now:speed now",
        "now:speed now",
        "click16",
        "now:volume now",
        "now:volume now",
    };
    EXPECT_EQ(events, expected);
}

// Runs `act` in the dialog while INPUT waits; gives the confirmed line.
std::string askwith(Desktop& d, std::function<void(TForm2&)> act) {
    // act is copied into the step, so it outlives the call it came from; it must confirm the
    // dialog for askLine to return.
    d.steps.when([&d] { return asking(d); }, [&d, act] { act(*d.form2); });
    std::string line;
    EXPECT_TRUE(d.host.askLine(line));
    return line;
}

TEST(InputDialogKeys, TheEchoComesBeforeTheLetterIsInserted) {
    struct Probe final : SpeechOutput {
        TForm2* form = nullptr;
        std::vector<std::string> heard;  // key, then the line at that moment
        void speakandwait(const std::string&) override {}
        void speaknowait(const std::string&) override {}
        void speakkey(const std::string& text) override {
            // Records the key with the line as it stands when the echo is asked for, so a letter
            // already in the line would show it was inserted first.
            heard.push_back(toUtf8(text) + "|" + form->inputedit.text().toStdString());
        }
        void stopspeech() override {}
        void setpitch(double) override {}
    } probe;
    Desktop d;
    probe.form = d.form2.get();
    d.form1->speechoutput.set(&probe);
    const std::string line = askwith(d, [](TForm2& f) {
        KeyTyper(f.windowHandle()).type("o +shift k -shift");
        // A press with only text and no key code, as a keyboard layout gives for some letters; it
        // must be echoed and inserted all the same.
        QTest::simulateEvent(f.windowHandle(), true, Qt::Key_unknown, {}, QString::fromUtf8("ř"),
                             false);
        QTest::simulateEvent(f.windowHandle(), false, Qt::Key_unknown, {}, QString::fromUtf8("ř"),
                             false);
        f.Enterbitbtn.click();
    });
    d.form1->speechoutput.set(nullptr);
    // fromUtf8 turns the expected text into the line's own encoding.
    EXPECT_EQ(line, fromUtf8("oKř"));
    EXPECT_EQ(probe.heard, (std::vector<std::string>{"o|", "K|o", "ř|oK"}));
}

TEST(InputDialogKeys, EveryPressCutsTheSpeech) {
    LoggedDesktop logged;
    askwith(logged.d, [&](TForm2& f) {
        logged.log.clear();
        KeyTyper(f.windowHandle()).type("a +shift b -shift left");
        // Presses of a, Shift, b and Left make four cuts; the release of Shift makes none.
        EXPECT_EQ(logged.log.stops, 4);
        f.Enterbitbtn.click();
    });
}

TEST(InputDialogKeys, UpOrDownOpensTheVirtualScreenAndTypingGoesOnAfter) {
    DesktopSetup setup;
    setup.language = 2000;
    LoggedDesktop logged(std::move(setup));
    Desktop& d = logged.d;
    int opened = 0;
    // Replaces the virtual screen with a modal dialog that accepts itself after 20 ms; exec blocks
    // the key's handling until then.
    d.form2->showvirtualscreen = [&] {
        ++opened;
        QDialog screen(d.form2.get());
        // The dialog is the timer's context, so the accept cannot fire after the dialog is gone.
        QTimer::singleShot(20, &screen, &QDialog::accept);
        screen.exec();
        // As a window manager does when a dialog closes (offscreen does not).
        d.form2->activateWindow();
    };
    std::vector<std::string> events;
    const std::string line = askwith(d, [&](TForm2& f) {
        KeyTyper(f.windowHandle()).type("a b");
        logged.log.clear();
        KeyTyper(f.windowHandle()).type("up");
        // Waits for the dialog to be active again before the next keys, which would otherwise go
        // to no window.
        QTRY_VERIFY(f.isActiveWindow());
        KeyTyper(f.windowHandle()).type("+alt up -alt down c");
        events = logged.log.events;
        f.Enterbitbtn.click();
    });
    // Up and Down each opened the screen; Alt+Up read the line instead.
    EXPECT_EQ(opened, 2) << "Up and Down, not Alt+Up";
    EXPECT_EQ(line, "abc");
    // Coming back from the screen announces nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"now:ab", "key:c"}));
}

TEST(InputDialogKeys, FocusIsAnnouncedAfterTheSilentFirstFocusOfEachShowing) {
    DesktopSetup setup;
    setup.language = 2000;
    LoggedDesktop logged(std::move(setup));
    Desktop& d = logged.d;
    std::vector<std::string> first;
    askwith(d, [&](TForm2& f) {
        // Taken before any key, so it holds only what the dialog said on showing.
        first = logged.log.events;
        KeyTyper(f.windowHandle()).type("a tab tab tab");
        f.inputedit.clear();
        KeyTyper(f.windowHandle()).type("+shift tab tab -shift");
        f.Enterbitbtn.click();
    });
    EXPECT_EQ(first, std::vector<std::string>{}) << "the dialog opens silently";
    // Tab in the edit box is echoed as a key before the focus moves; from the buttons it is not,
    // so only the control reached is said, and the edit box says its line.
    EXPECT_EQ(logged.log.events,
              (std::vector<std::string>{"key:a", "key:\t", "now:OK", "now:Exit program", "now:a",
                                        "key:\t", "now:Exit program", "now:OK"}));
    // Closed and shown again: the first focus is silent once more.
    logged.log.clear();
    // A second showing in the same desktop, with the log cleared first.
    askwith(d, [&](TForm2& f) {
        KeyTyper(f.windowHandle()).type("x tab");
        f.Enterbitbtn.click();
    });
    EXPECT_EQ(logged.log.events, (std::vector<std::string>{"key:x", "key:\t", "now:OK"}));
}

TEST(InputDialogKeys, TheEditBoxSaysEmptyLineWhenItGainsTheFocusOnAnEmptyLine) {
    DesktopSetup setup;
    setup.language = 2000;
    LoggedDesktop logged(std::move(setup));
    askwith(logged.d, [&](TForm2& f) {
        // Moves the focus to OK first, so the Shift+Tab that is logged comes back into the empty
        // edit box.
        KeyTyper(f.windowHandle()).type("tab");
        logged.log.clear();
        KeyTyper(f.windowHandle()).type("+shift tab -shift");
        f.Enterbitbtn.click();
    });
    EXPECT_EQ(logged.log.events, std::vector<std::string>{"now:empty line"});
}

TEST(InputDialogKeys, APrefixLeftAtTheEndOfALineHoldsForTheNextLine) {
    DesktopSetup setup;
    std::string first;
    std::string second;
    // The program asks two lines in a row; each is answered by its own step.
    setup.program = [&](Machine& m) {
        m.inputstr(first, 0);
        m.inputstr(second, 0);
    };
    LoggedDesktop logged(std::move(setup));
    Desktop& d = logged.d;
    // With Braille keys, "f" alone gives "a" and the l chord is the capital sign, as in the echo
    // cases.
    d.form1->braillekeys = true;
    auto typeline = [&d](const char* keys) {
        return [&d, keys] {
            KeyTyper(d.form2->windowHandle()).type(keys);
            d.form2->Enterbitbtn.click();
        };
    };
    // The capital sign is the last chord of the first line.
    d.steps.when([&] { return asking(d); },
                 [&] {
                     // The first line ends with the capital sign still pending when Enter confirms
                     // "a".
                     typeline("f +l -l")();
                     // Registered only after the first line is confirmed, so it waits for the
                     // dialog to come back for the second line.
                     d.steps.when([&] { return asking(d); }, typeline("f f"));
                 });
    d.form1->Startsubmenu.trigger();
    EXPECT_EQ(first, "a");
    // The pending sign from the first line makes the second line's first letter a capital, and
    // only that one.
    EXPECT_EQ(second, "Aa");
}

TEST(InputDialogKeys, EnterWithBrailleKeysStillConfirms) {
    LoggedDesktop logged;
    logged.d.form1->braillekeys = true;
    logged.d.steps.when([&] { return asking(logged.d); },
                        [&] { KeyTyper(logged.d.form2->windowHandle()).type("f enter"); });
    std::string line;
    EXPECT_TRUE(logged.d.host.askLine(line));
    EXPECT_EQ(line, "a");
}

TEST(InputDialogKeysDeathTest, AltF4WritesTheMemoryImageAndEnds) {
    // Once with Alt+F4 typed straight into the dialog, once with the dialog asked to close as a
    // window manager does.
    for (const bool bywindowmanager : {false, true}) {
        DesktopSetup setup;
        setup.program = [](Machine& m) {
            m.poke(3, 4);
            std::string answer;
            m.inputstr(answer, 0);
            m.poke(3, 5);  // never reached
        };
        // Built outside EXPECT_EXIT so that, after the child has exited, the parent can read the
        // file from the same folder.
        Desktop d(std::move(setup));
        // The death test runs the block in a child process that must exit with code 0; the steps
        // are registered there, so only the child types.
        EXPECT_EXIT(
            {
                d.steps.when([&] { return asking(d); },
                             [&] {
                                 KeyTyper typer(d.form2->windowHandle());
                                 if (bywindowmanager) {
                                     // The window manager takes F4 and asks the dialog to close.
                                     typer.type("+alt");
                                     d.form2->close();
                                 } else {
                                     typer.type("+alt +f4");
                                 }
                             });
                d.form1->Startsubmenu.trigger();
            },
            ::testing::ExitedWithCode(0), "");
        std::string expected(kRamSize, '\0');
        // Only the first poke has run before the dialog ends the program: ram.dat holds the whole
        // memory with byte 3 at 4 and all else zero.
        expected[3] = 4;
        EXPECT_EQ(readfile(d.folder / "ram.dat"), expected) << "window manager " << bywindowmanager;
    }
}

}  // namespace
}  // namespace ulvora::testing

namespace ulvora::testing {
namespace {

// A letter composed by the input method (a dead accent, then the letter).
void compose(QLineEdit& edit, const char* utf8) {
    // Sent straight to the edit box with no key event, as an input method commits a finished
    // letter.
    QInputMethodEvent event;
    event.setCommitString(QString::fromUtf8(utf8));
    QCoreApplication::sendEvent(&edit, &event);
}

TEST(InputDialogKeys, ComposedLettersAreEchoedOrWithBrailleKeysNotTyped) {
    for (const bool braille : {false, true}) {
        LoggedDesktop logged;
        logged.d.form1->braillekeys = braille;
        std::vector<std::string> events;
        int stops = 0;
        const std::string line = askwith(logged.d, [&](TForm2& f) {
            logged.log.clear();
            compose(f.inputedit, "ó");
            events = logged.log.events;
            stops = logged.log.stops;
            f.Enterbitbtn.click();
        });
        // The commit cuts the speech once in both modes, even with Braille keys, where nothing is
        // typed or said.
        EXPECT_EQ(stops, 1) << "braille " << braille;
        EXPECT_EQ(line, braille ? "" : fromUtf8("ó")) << "braille " << braille;
        EXPECT_EQ(events, braille ? std::vector<std::string>{} : std::vector<std::string>{"key:ó"});
    }
}

}  // namespace
}  // namespace ulvora::testing
