// With a screen reader running beside the program: the program's own voice
// says what the machine prints and what the screen review reads, and
// leaves the interface (dialogs, focus, typed keys) to the screen reader.
// Also: a key that reaches the main window late, older than the speech it
// would cut, leaves that speech alone.
#include <QKeyEvent>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/heard.h"
#include "desktop/keys.h"
#include "desktop/speechtrace.h"
#include "dialogs/soundsdialog.h"
#include "platform/qttext.h"
#include "review/virtualscreen.h"

namespace ulvora::testing {
namespace {

bool asking(const Desktop& d) {
    return d.form2->isVisible() && d.form2->isActiveWindow();
}

bool spoken(const std::string& event) {
    return event.rfind("say:", 0) == 0 || event.rfind("now:", 0) == 0 ||
           event.rfind("key:", 0) == 0;
}

DesktopSetup withscreenreader(bool on) {
    DesktopSetup setup;
    setup.language = 2000;
    setup.prepare = [on](const std::filesystem::path&, SettingsFile& settings) {
        savesettings(settings, false, true, 0, false);
        if (on) writescreenreader(settings, true);
    };
    return setup;
}

// A run that prints a line and asks a question; the answer is typed, the
// focus walks the dialog's buttons and comes back, and Alt+Up reads the line.
struct RunHeard {
    std::vector<std::string> run;     // everything, in order
    std::vector<std::string> dialog;  // from the dialog's opening to its answer
    std::string answer;
};

RunHeard hearrun(bool screenreader) {
    DesktopSetup setup = withscreenreader(screenreader);
    RunHeard heard;
    setup.program = [&heard](Machine& m) {
        m.print("The cellar is dark.", 0);
        m.print("Which way?", 1);
        m.inputstr(heard.answer, 0);
        m.print("You go " + heard.answer + ".", 0);
    };
    Desktop d(std::move(setup));
    SpeechTrace trace(heard.run);
    d.form1->speechoutput.set(&trace);
    d.steps.when([&d] { return asking(d); },
                 [&d, &heard] {
                     const std::size_t mark = heard.run.size();
                     KeyTyper typer(d.form2->windowHandle());
                     typer.type("n +shift e -shift tab tab +shift tab tab -shift +alt up -alt");
                     settle();
                     heard.dialog.assign(heard.run.begin() + static_cast<std::ptrdiff_t>(mark),
                                         heard.run.end());
                     d.form2->Enterbitbtn.click();
                 });
    d.form1->Startsubmenu.trigger();
    d.form1->speechoutput.set(nullptr);
    return heard;
}

TEST(ScreenReader, TheRunsOutputIsSpokenButTheDialogAndTheTypedKeysAreNot) {
    const RunHeard on = hearrun(true);
    EXPECT_EQ(on.answer, "nE");
    for (const char* said : {"say:The cellar is dark.", "say:You go nE."})
        EXPECT_NE(std::find(on.run.begin(), on.run.end(), said), on.run.end()) << said;
    std::vector<std::string> dialogspeech;
    std::copy_if(on.dialog.begin(), on.dialog.end(), std::back_inserter(dialogspeech), spoken);
    EXPECT_EQ(dialogspeech, std::vector<std::string>{}) << "left to the screen reader";
    EXPECT_NE(std::find(on.dialog.begin(), on.dialog.end(), "keytone:E"), on.dialog.end())
        << "a capital's tone is still heard";
    EXPECT_NE(std::find(on.dialog.begin(), on.dialog.end(), "stop"), on.dialog.end())
        << "keys still silence the speech";

    // Without it, the same walk is spoken as it always was.
    const RunHeard off = hearrun(false);
    EXPECT_EQ(off.answer, "nE");
    for (const char* said : {"key:n", "key:E", "now:OK", "now:nE"})
        EXPECT_NE(std::find(off.dialog.begin(), off.dialog.end(), said), off.dialog.end()) << said;
    EXPECT_NE(std::find(off.run.begin(), off.run.end(), "say:You go nE."), off.run.end());
}

// The screen review reads the machine's screen: with the screen reader on it
// still reads, but its opening and closing words are the interface's.
TEST(ScreenReader, TheScreenReviewStillReadsTheScreen) {
    for (const bool screenreader : {false, true}) {
        SCOPED_TRACE(screenreader ? "screen reader" : "none");
        const std::filesystem::path folder = freshfolder();
        QtHost host;
        HeardLog log;
        HeardSpeech speech{log};
        HeardSound sound{log};
        Machine machine{host, speech, sound, folder};
        machine.languagebase = 2000;
        machine.interfacespeech.screenreader = screenreader;
        machine.printmemo.assign(kScreenRows, std::string());
        machine.printmemo[0] = "The cellar is dark.";
        machine.printmemo[1] = "north";
        TForm6 screen(machine, [] { return true; });
        Steps steps;
        steps.when([&screen] { return screen.isVisible() && screen.isActiveWindow(); },
                   [&screen] {
                       QTest::keyClick(&screen.virtualscrmemo, Qt::Key_Down);
                       QTest::keyClick(&screen.virtualscrmemo, Qt::Key_F2);
                       QTest::keyClick(&screen.virtualscrmemo, Qt::Key_Escape);
                   });
        screen.showvirtualscreen();
        std::vector<std::string> said;
        std::copy_if(log.events.begin(), log.events.end(), std::back_inserter(said), spoken);
        std::vector<std::string> expected = {"now:north", "now:line 2, column 1"};
        if (!screenreader) {
            expected.insert(expected.begin(), "now:Screen");
            expected.push_back("now:end of screen");
        }
        EXPECT_EQ(said, expected);
        std::filesystem::remove_all(folder);
    }
}

// --- The sounds dialog's box ----------------------------------------------------

struct SoundsRig {
    explicit SoundsRig(bool screenreader) : d(withscreenreader(screenreader)) {
        form5 = std::make_unique<TForm5>(d.machine(), d.form1.get());
        d.form1->soundsdialog = form5.get();
        d.form1->speechoutput.set(&trace);
    }
    ~SoundsRig() {
        d.form1->speechoutput.set(nullptr);
        d.form1->soundsdialog = nullptr;
    }
    SoundsRig(const SoundsRig&) = delete;
    SoundsRig& operator=(const SoundsRig&) = delete;

    // Opens the dialog, types the keys once it is active, then presses the
    // closing key; gives what was said meanwhile.
    std::vector<std::string> walk(const std::string& keys, const std::string& closing) {
        events.clear();
        TForm5* f5 = form5.get();
        d.steps.when([f5] { return f5->isVisible() && f5->isActiveWindow(); },
                     [this, f5, keys, closing] {
                         settle();
                         KeyTyper typer(f5->windowHandle());
                         typer.type(keys);
                         settle();
                         typer.type(closing);
                     });
        d.form1->soundssubmenu.trigger();
        std::vector<std::string> said;
        std::copy_if(events.begin(), events.end(), std::back_inserter(said), spoken);
        return said;
    }

    std::string savedline() const {
        const auto content = readfile(d.form1->settingspath());
        if (!content) return {};
        const auto at = content->find("screenreader=");
        return at == std::string::npos ? std::string() : content->substr(at, 14);
    }

    Desktop d;
    std::vector<std::string> events;
    SpeechTrace trace{events};
    std::unique_ptr<TForm5> form5;
};

// Tab order: speech, sounds, volume, screen reader, the echo, OK, Cancel.
constexpr const char* kToTheBox = "tab tab tab";

TEST(ScreenReaderSetting, TickingItSilencesTheDialogAndUntickingIsConfirmedAloud) {
    SoundsRig rig(false);
    EXPECT_FALSE(rig.d.machine().interfacespeech.screenreader) << "off by default";
    const auto ticked = rig.walk(kToTheBox, "space tab enter");
    ASSERT_FALSE(ticked.empty());
    EXPECT_EQ(ticked.back(), "now:A screen reader is running, check box, not checked")
        << "the box is announced, its ticking is the screen reader's to say";
    EXPECT_TRUE(rig.d.machine().interfacespeech.screenreader);
    EXPECT_EQ(rig.savedline(), "screenreader=1");

    // Opened again: silent, until the box is unticked.
    const auto unticked = rig.walk(kToTheBox, "space tab esc");
    EXPECT_EQ(unticked, (std::vector<std::string>{
                            "now:not checked",
                            "now:Echo of typed keys, Characters, radio button, selected"}));
    EXPECT_TRUE(rig.d.machine().interfacespeech.screenreader) << "cancelled: still on";
    EXPECT_EQ(rig.savedline(), "screenreader=1");

    const auto off = rig.walk(kToTheBox, "space enter");
    EXPECT_EQ(off, (std::vector<std::string>{"now:not checked"}));
    EXPECT_FALSE(rig.d.machine().interfacespeech.screenreader);
    EXPECT_EQ(rig.savedline(), "screenreader=0");
}

TEST(ScreenReaderSetting, IsReadAtStartUpAndLeavesAFileWithoutItAlone) {
    for (const bool on : {false, true}) {
        SoundsRig rig(on);
        EXPECT_EQ(rig.d.machine().interfacespeech.screenreader, on);
        EXPECT_EQ(rig.form5->screenreaderchk.text().toStdString(), "A screen reader is running");
        // Opened and confirmed unchanged: nothing is added to the file.
        const auto said = rig.walk("tab", "enter");
        EXPECT_EQ(rig.savedline(), on ? "screenreader=1" : "");
        EXPECT_EQ(said.empty(), on) << "the dialog speaks only without a screen reader";
    }
}

// --- Keys older than the speech -------------------------------------------------

// A key as the window system delivers it, dated in its clock.
void sendkey(QWidget& target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
             const QString& text, quint64 date, bool autorepeat = false) {
    QKeyEvent event(type, key, modifiers, text, autorepeat);
    event.setTimestamp(date);
    QApplication::sendEvent(&target, &event);
}

TEST(StaleKeys, AKeyOlderThanTheUtteranceDoesNotCutIt) {
    LoggedDesktop logged;
    TForm1& f1 = *logged.d.form1;
    QWidget& memo = f1.printmemo;
    // The key that starts the speech, then the speech.
    sendkey(memo, QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, "\x13", 50000);
    sendkey(memo, QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier, "\x13", 50010);
    f1.speechoutput.speaknowait("The cellar is dark.");

    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        quint64 date;
        bool autorepeat;
        bool cuts;
    } cases[] = {
        {"the held Ctrl of the shortcut", Qt::Key_Control, Qt::ControlModifier, "", 49990, false,
         false},
        {"a modifier dated as the speech", Qt::Key_Control, Qt::ControlModifier, "", 50010, false,
         false},
        {"a letter pressed before it", Qt::Key_A, {}, "a", 49000, false, false},
        {"a letter in the same millisecond", Qt::Key_A, {}, "a", 50010, false, true},
        {"a letter pressed after it", Qt::Key_A, {}, "a", 50500, false, true},
        {"a Shift after it", Qt::Key_Shift, Qt::ShiftModifier, "", 50600, false, true},
        {"an undated key", Qt::Key_A, {}, "a", 0, false, true},
        {"a held Ctrl repeating", Qt::Key_Control, Qt::ControlModifier, "", 60000, true, false},
        {"a held letter repeating", Qt::Key_A, {}, "a", 60000, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case against the same speech: the newest key so far was
        // seen before it started.
        f1.speechoutput.speaknowait("The cellar is dark.");
        logged.log.clear();
        sendkey(memo, QEvent::KeyPress, c.key, c.modifiers, c.text, c.date, c.autorepeat);
        sendkey(memo, QEvent::KeyRelease, c.key, c.modifiers, c.text, c.date, c.autorepeat);
        EXPECT_EQ(logged.log.stops, c.cuts ? 1 : 0);
    }
}

TEST(StaleKeys, ASpeechStartedAfterAKeyIsDatedByIt) {
    LoggedDesktop logged;
    TForm1& f1 = *logged.d.form1;
    QWidget& memo = f1.printmemo;
    f1.speechoutput.speaknowait("first");
    sendkey(memo, QEvent::KeyPress, Qt::Key_A, {}, "a", 70000);
    sendkey(memo, QEvent::KeyRelease, Qt::Key_A, {}, "a", 70050);
    // An old key still cuts the speech that started before the newer key.
    logged.log.clear();
    sendkey(memo, QEvent::KeyPress, Qt::Key_B, {}, "b", 60000);
    EXPECT_EQ(logged.log.stops, 1);
    sendkey(memo, QEvent::KeyRelease, Qt::Key_B, {}, "b", 60000);
    // A speech started now is newer than every key seen.
    f1.speechoutput.speakandwait("second");
    logged.log.clear();
    sendkey(memo, QEvent::KeyPress, Qt::Key_B, {}, "b", 70040);
    EXPECT_EQ(logged.log.stops, 0);
    sendkey(memo, QEvent::KeyRelease, Qt::Key_B, {}, "b", 70040);
}

TEST(StaleKeys, AreComparedAcrossTheWrapOfTheWindowSystemsClock) {
    // The window system counts milliseconds in 32 bits: after 49.7 days of
    // its uptime the dates start again from 0.
    LoggedDesktop logged;
    TForm1& f1 = *logged.d.form1;
    QWidget& memo = f1.printmemo;
    const struct {
        const char* name;
        quint64 date;
        bool cuts;  // the speech started after the key before
    } cases[] = {
        {"the last key before the wrap", 0xFFFFFF00, true},
        {"a key after the wrap", 0x00000010, true},
        {"a key older than the speech, after the wrap", 0x00000008, false},
        {"a later key after the wrap", 0x00000020, true},
        {"a key from before the wrap", 0xFFFFFFF0, false},
        {"a key much later", 0x00100000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f1.speechoutput.speaknowait("The cellar is dark.");
        logged.log.clear();
        sendkey(memo, QEvent::KeyPress, Qt::Key_B, {}, "b", c.date);
        sendkey(memo, QEvent::KeyRelease, Qt::Key_B, {}, "b", c.date);
        EXPECT_EQ(logged.log.stops, c.cuts ? 1 : 0);
    }
}

}  // namespace
}  // namespace ulvora::testing
