// The player's memory on the real windows: F3 says again what was spoken
// since the last answer, in the main window and in the input dialog, taken
// by the window so that nothing reaches the running program; PageUp and
// PageDown recall earlier answers into the line; byte 50730 of the memory
// switches both off with the screen review.
#include <qpa/qwindowsysteminterface.h>

#include <QTest>
#include <QWindow>
#include <algorithm>

#include "app/settings.h"
#include "desktop/desktop.h"
#include "desktop/heard.h"
#include "desktop/keys.h"
#include "dialogs/announcer.h"
#include "dialogs/environmentdialog.h"

namespace ulvora::testing {
namespace {

// Press and release go straight to the window's platform handle; flushing the window-system queue
// delivers them and processEvents then runs what they posted, so whatever F3 caused is finished
// before the caller reads the log.
void pressf3(QWidget& window) {
    QWindow* handle = window.windowHandle();
    QTest::simulateEvent(handle, true, Qt::Key_F3, Qt::NoModifier, QString(), false);
    QTest::simulateEvent(handle, false, Qt::Key_F3, Qt::NoModifier, QString(), false);
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

// The desktop speaking and sounding into one log, with the repeat key in the
// input dialog as the program entry wires it.
struct Heard {
    // The members are declared log, speech, then d, so the log and speech exist before setup's
    // sound opener and this body use them. Pointing form1's speech output here puts every spoken
    // line into the log. Adding form1's repeat action to form2 makes F3 work inside the input
    // dialog as well.
    explicit Heard(std::function<void(Machine&)> program) : d(setup(std::move(program))) {
        d.form1->speechoutput.set(&speech);
        d.form2->addAction(&d.form1->repeatitem);
    }
    // The body runs before any member is destroyed, so form1 stops pointing at speech while both
    // still exist.
    ~Heard() { d.form1->speechoutput.set(nullptr); }
    Heard(const Heard&) = delete;
    Heard& operator=(const Heard&) = delete;

    // The sound device that is opened writes into the same log, so sounds such as "click16" appear
    // among the spoken lines in the order they happened.
    DesktopSetup setup(std::function<void(Machine&)> program) {
        DesktopSetup s;
        s.language = 2000;
        s.program = std::move(program);
        s.opensounds = [this](const std::filesystem::path&) {
            OpenedSounds opened;
            opened.device = std::make_unique<HeardSound>(log);
            return opened;
        };
        return s;
    }
    // What the key made heard.
    std::vector<std::string> after(const std::function<void()>& key) {
        // Only the event list is cleared; log.stops keeps counting across calls.
        log.events.clear();
        key();
        return log.events;
    }

    HeardLog log;
    HeardSpeech speech{log};
    Desktop d;
};

using Said = std::vector<std::string>;

// The cls sits between the lines F3 must still repeat, and the silent prints fill the screen until
// the machine waits for a key.
TEST(Repeat, F3SaysAgainWhatWasSpokenSinceTheLastAnswerAndNothingReachesTheProgram) {
    bool finished = false;
    bool pausing = false;
    Heard* rig = nullptr;
    Said indialog, inpause, indark;
    std::string bufferinpause;
    auto program = [&](Machine& m) {
        m.voiceallowed = true;
        m.print(fromUtf8("Skočil jsi do propasti."), 0);
        m.cls();  // the death wipes the screen
        m.print(fromUtf8("Zde leží hrdina."), 0);
        m.print(fromUtf8("Chceš hrát znovu?"), 0);
        std::string answer;
        m.inputstr(answer, 0);
        m.print(fromUtf8("Padáš."), 0);
        m.setprintsilent(1);
        for (int n = 0; n < 30; ++n) m.print("tma", 0);  // the screen-full pause
        m.setprintsilent(0);
        finished = true;
    };
    Heard h(program);
    rig = &h;
    // The first step acts once the input dialog has the focus. It records F3 there, checks that F3
    // typed nothing, and then answers "ne" so that the program goes on.
    h.d.steps.when([&h] { return h.d.form2->isVisible() && h.d.form2->isActiveWindow(); },
                   [&] {
                       indialog = rig->after([&] { pressf3(*rig->d.form2); });
                       EXPECT_EQ(rig->d.form2->inputedit.text(), "") << "F3 typed nothing";
                       QTest::keyClicks(&rig->d.form2->inputedit, "ne");
                       QTest::keyClick(&rig->d.form2->inputedit, Qt::Key_Return);
                   });
    // The second step acts when the machine is waiting in form1 for the pause key. An empty key
    // buffer right after F3 shows that the window kept the key; "g" then ends the pause.
    h.d.steps.when([&h] { return h.d.machine().keywait && h.d.form1->isActiveWindow(); },
                   [&] {
                       pausing = true;
                       inpause = rig->after([&] { pressf3(*rig->d.form1); });
                       bufferinpause = rig->d.machine().keybuffer;
                       KeyTyper(rig->d.form1->windowHandle()).type("g");
                   });
    // The checks below read what the two steps recorded while the program ran.
    h.d.form1->Startsubmenu.trigger();

    EXPECT_EQ(indialog, (Said{"now:Skočil jsi do propasti.\nZde leží hrdina.\nChceš hrát znovu?"}))
        << "the text the death wiped and the question included";
    ASSERT_TRUE(pausing);
    EXPECT_EQ(inpause, (Said{"now:Padáš."})) << "what was printed in the dark stays silent";
    EXPECT_EQ(bufferinpause, "") << "the pause did not take F3";
    EXPECT_TRUE(finished) << "the pause ended with the key after F3";
    // Stops are counted across the whole run because after() never resets them.
    EXPECT_GT(h.log.stops, 0);
}

// With no speech since the last answer, F3 gives only the click, and no spoken line.
TEST(Repeat, WithNothingSpokenF3OnlyClicks) {
    Heard h([](Machine&) {});
    EXPECT_EQ(h.after([&h] { pressf3(*h.d.form1); }), (Said{"click16"}));
}

// Asks a line through the host as INPUT does, acting in the dialog once it
// is active; gives the line confirmed.
std::string askwith(Heard& h, std::function<void(TForm2&)> act) {
    // The step must be registered first: inputstr blocks until a line is confirmed, and the step
    // acts in the dialog during that wait.
    h.d.steps.when([&h] { return h.d.form2->isVisible() && h.d.form2->isActiveWindow(); },
                   [&h, act] { act(*h.d.form2); });
    std::string line;
    h.d.machine().inputstr(line, 0);
    return toUtf8(line);
}

void answer(Heard& h, const std::string& typed) {
    // Setting the text at once instead of typing it lets an empty string confirm an empty answer.
    askwith(h, [typed](TForm2& f) {
        f.inputedit.setText(QString::fromStdString(typed));
        QTest::keyClick(&f.inputedit, Qt::Key_Return);
    });
}

// Trace: after "x" is typed, PageUp gives "ber knihu" and then "sever". A third PageUp stays on
// "sever" with only the edge sound. PageDown gives "ber knihu", then the typed "x" again, then "x"
// with the edge sound.
TEST(AnswerRecall, PageUpAndPageDownPutEarlierAnswersIntoTheLineAndSayThem) {
    Heard h([](Machine&) {});
    // The empty middle answer checks that blank lines are left out of the recall list.
    for (const char* typed : {"sever", "", "ber knihu"}) answer(h, typed);
    std::vector<std::pair<QString, Said>> seen;
    const std::string confirmed = askwith(h, [&](TForm2& f) {
        QTest::keyClicks(&f.inputedit, "x");
        for (const Qt::Key key : {Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageDown,
                                  Qt::Key_PageDown, Qt::Key_PageDown}) {
            const Said heard = h.after([&] { QTest::keyClick(&f.inputedit, key); });
            seen.emplace_back(f.inputedit.text(), heard);
        }
        QTest::keyClick(&f.inputedit, Qt::Key_Return);
    });
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], (std::pair<QString, Said>{"ber knihu", {"now:ber knihu"}}));
    EXPECT_EQ(seen[1], (std::pair<QString, Said>{"sever", {"now:sever"}}))
        << "the empty answer is not kept";
    EXPECT_EQ(seen[2].first, "sever") << "past the oldest the line stays";
    EXPECT_EQ(std::count(seen[2].second.begin(), seen[2].second.end(), "now:sever"), 0);
    EXPECT_FALSE(seen[2].second.empty()) << "the edge is heard";
    EXPECT_EQ(seen[3], (std::pair<QString, Said>{"ber knihu", {"now:ber knihu"}}));
    EXPECT_EQ(seen[4], (std::pair<QString, Said>{"x", {"now:x"}}))
        << "past the newest, the line as it was typed";
    EXPECT_EQ(seen[5].first, "x");
    EXPECT_EQ(seen[5].second, seen[2].second) << "the same edge sound at both ends";
    EXPECT_EQ(confirmed, "x");
}

// Poking 1 at 50730 switches off both F3 and PageUp recall. The end of the test shows that poking
// 2 turns them back on.
TEST(ReviewSwitch, ByteFiftyThousandSevenHundredThirtySwitchesRepeatAndRecallOff) {
    Heard h([](Machine&) {});
    h.d.machine().voiceallowed = true;
    answer(h, "sever");
    h.d.machine().poke(50730, 1);
    EXPECT_EQ(h.after([&h] { pressf3(*h.d.form1); }), Said{}) << "F3 does nothing";
    Said recalled;
    QString line;
    // The PageUp here must put nothing into the line and make nothing heard, although "sever" was
    // answered before the switch.
    askwith(h, [&](TForm2& f) {
        recalled = h.after([&] { QTest::keyClick(&f.inputedit, Qt::Key_PageUp); });
        line = f.inputedit.text();
        QTest::keyClick(&f.inputedit, Qt::Key_Return);
    });
    EXPECT_EQ(line, "") << "no answer recalled";
    EXPECT_EQ(recalled, Said{});

    // The dialog above was confirmed with an empty line, so F3 says only what is printed after it.
    h.d.machine().print("Jsi v hale.", 0);
    h.d.machine().poke(50730, 2);  // any other value lets them work
    EXPECT_EQ(h.after([&h] { pressf3(*h.d.form1); }), Said{"now:Jsi v hale."});
}

}  // namespace
}  // namespace ulvora::testing

namespace ulvora::testing {
namespace {

// The environment dialog's box: on by default, spoken as its other
// controls are, applied at OK and written only once changed.
TEST(TranscriptSetting, TheEnvironmentDialogsBoxIsWrittenOnlyOnceChanged) {
    // The dialog is built on the desktop's machine and settings saver. Storing it in form1 makes
    // the environment menu open this instance.
    DesktopSetup setup;
    setup.language = 2000;
    Desktop d(std::move(setup));
    TForm3 environment(d.machine(), d.form1->settingssaver(), d.form1.get());
    d.form1->environmentdialog = &environment;
    EXPECT_TRUE(d.machine().transcript.enabled()) << "on by default";
    std::string announced;
    // Each call registers a step and then opens the dialog from the menu. The step ticks or clears
    // the box and clicks OK or Cancel, and it reads the announcement only on the first opening.
    const auto choose = [&](bool tick, bool ok) {
        d.steps.when([&environment] { return environment.isVisible(); },
                     [&environment, &announced, tick, ok] {
                         if (announced.empty())
                             announced = controlannouncement(environment.transcriptchk, 2000);
                         environment.transcriptchk.setChecked(tick);
                         (ok ? environment.okbitbtn : environment.cancelbitbtn).click();
                     });
        d.form1->environmentsubmenu.trigger();
    };
    // The check passes once the settings file mentions "transcript" anywhere; a missing file reads
    // as empty.
    const auto written = [&d] {
        return readfile(d.form1->settingspath()).value_or("").find("transcript") !=
               std::string::npos;
    };
    // The box is already ticked, so OK leaves the setting unchanged. Only the third call, clear
    // and OK, changes it, switching the transcript off and writing the file.
    choose(true, true);
    EXPECT_EQ(announced, "Keep a transcript of each day's play in a text file, check box, checked")
        << "spoken as the dialog's other controls, on when it opens";
    EXPECT_FALSE(written()) << "unchanged: an existing settings file reads as before";
    choose(false, false);
    EXPECT_TRUE(d.machine().transcript.enabled()) << "Cancel keeps it";
    EXPECT_FALSE(written());
    choose(false, true);
    EXPECT_FALSE(d.machine().transcript.enabled());
    EXPECT_FALSE(readtranscript(SettingsFile(d.form1->settingspath())));
    EXPECT_TRUE(written());
}

}  // namespace
}  // namespace ulvora::testing
