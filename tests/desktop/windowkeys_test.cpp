// The keys every window takes for itself: F1 says the keys of the place, and
// F9 to F12 step the voice; during a run they never reach the program.
#include <QTest>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/keys.h"
#include "dialogs/voicedialog.h"
#include "l10n/owntexts.h"
#include "review/virtualscreen.h"
#include "support/fakettsengine.h"

namespace ulvora::testing {
namespace {

// The run's program waits until the key buffer holds something and keeps whatever it takes. The
// steps hook fires only once the form is running, so the window keys and then "g" are typed
// mid-run, and only "g" should end that wait.
TEST(WindowKeys, DuringARunTheMainWindowSaysThemAndTheProgramGetsOnlyTheLetter) {
    DesktopSetup setup;
    setup.language = 2000;
    std::string taken;
    setup.program = [&taken](Machine& m) {
        m.host.waitUntil([&m] { return !m.keybuffer.empty(); });
        taken = m.takekeys();
    };
    LoggedDesktop logged(std::move(setup));
    TForm1& form1 = *logged.d.form1;
    std::vector<std::string> steps;
    // The stub records each step as value and sign, so F9 to F12 in order must give "speed-",
    // "speed+", "volume-", "volume+". Each step returns "changed", so each of those presses is
    // said as "now:changed".
    form1.stepenginevoice = [&steps](VoiceValue value, int direction) {
        steps.push_back(std::string(value == VoiceValue::speed ? "speed" : "volume") +
                        (direction > 0 ? "+" : "-"));
        return std::optional<VoiceStep>(VoiceStep{"changed", false});
    };
    std::vector<std::string> events;
    logged.d.steps.when([&form1] { return form1.running(); },
                        [&] {
                            logged.log.clear();
                            KeyTyper(form1.windowHandle()).type("f1 f9 f10 f11 f12");
                            // The log is copied before "g" is typed, so whatever the program does
                            // with the letter stays out of the compared events.
                            events = logged.log.events;
                            KeyTyper(form1.windowHandle()).type("g");
                        });
    // The checks below run after the trigger returns, when the program has kept its letter and the
    // run is over.
    form1.Startsubmenu.trigger();
    EXPECT_EQ(taken, "g");
    EXPECT_EQ(steps, (std::vector<std::string>{"speed-", "speed+", "volume-", "volume+"}));
    const std::vector<std::string> expected = {
        "now:" + toUtf8(owntext(OwnText::KeysMainWindow, 2000)),
        "now:changed",
        "now:changed",
        "now:changed",
        "now:changed",
    };
    EXPECT_EQ(events, expected);
    // The Help menu's item follows the menu: back once the run has ended.
    EXPECT_TRUE(form1.keysitem.isEnabled());
    EXPECT_EQ(form1.keysitem.shortcut(), QKeySequence(Qt::Key_F1));
}

TEST(WindowKeys, WithNoVoiceToChangeTheKeyStillAnswersWithABeep) {
    LoggedDesktop logged;
    TForm1& form1 = *logged.d.form1;
    // An empty optional means there is no voice to step, so the key is answered with a beep alone
    // and nothing is spoken.
    form1.stepenginevoice = [](VoiceValue, int) { return std::optional<VoiceStep>(); };
    logged.log.clear();
    KeyTyper(form1.windowHandle()).type("f10");
    EXPECT_EQ(logged.log.events, (std::vector<std::string>{"beep"}));
}

// The speed keys on the voice engine's voice, with the voice dialog wired
// as the program entry wires it, and a settings file that cannot be
// written: every press changes the voice and says its new speed; the
// failure to keep it is said once.
TEST(WindowKeys, TheSpeedKeysChangeAndSayTheVoiceThatCannotBeSaved) {
    std::unique_ptr<FakeTTSEngine> engine;
    DesktopSetup setup;
    setup.language = 2000;
    // The fake engine offers one voice; the outer unique_ptr keeps it alive for the whole test.
    setup.createengine = [&engine](Host& host, std::function<Mixer*()>) {
        engine = std::make_unique<FakeTTSEngine>(host, std::vector<std::string>{"Adam"});
        return engine->makeenum();
    };
    setup.prepare = [](const std::filesystem::path&, SettingsFile& settings) {
        savesettings(settings, true, true, 0, false);
    };
    LoggedDesktop logged(std::move(setup));
    TForm1& form1 = *logged.d.form1;
    // The dialog is built on the main window's machine and engines, and the four hooks below route
    // every voice key through it, so F9 and F10 move its speed slider.
    TForm4 form4(form1.machine, form1.speechengines, form1.settingssaver(), &form1);
    form1.readvoicesettings = [&form4] { form4.readvoicesettings(); };
    form1.writevoicesettings = [&form4] { form4.writevoicesettings(); };
    form1.keptvoice = [&form4] { return form4.keptvoice(); };
    form1.stepenginevoice = [&form4](VoiceValue value, int direction) {
        return form4.stepvalue(value, direction);
    };
    form4.speakfromstart();
    ASSERT_TRUE(form4.speedtb.isEnabled()) << "a voice gave the sliders their values";
    // Positions are relative to the voice's own speed: F10 gives start+1, a second F10 gives
    // start+2, then F9 gives start+1 again.
    const int start = form4.speedtb.value();
    // The expected speech turns a slider position into the words-per-minute number the engine
    // reports for it.
    const auto said = [&form1](int position) {
        return "now:" + toUtf8(owntext(
                            OwnText::VoiceSpeedWords, 2000,
                            {std::to_string(form1.speechengines.ttsattributes->SpeedWordsPerMinute(
                                static_cast<std::uint32_t>(position)))}));
    };

    // From here on the settings cannot be written; the message boxes are collected, and three
    // failed saves must still show only one box.
    blocksettings(form1.settingspath());
    MessageBoxes boxes;
    for (const auto& [key, position] : std::vector<std::pair<std::string, int>>{
             {"f10", start + 1}, {"f10", start + 2}, {"f9", start + 1}}) {
        SCOPED_TRACE(key);
        logged.log.clear();
        KeyTyper(form1.windowHandle()).type(key);
        // Queued events are let run before the slider and the log are read.
        settle();
        EXPECT_EQ(form4.speedtb.value(), position);
        EXPECT_EQ(logged.log.events, std::vector<std::string>{said(position)});
    }
    ASSERT_EQ(boxes.texts.size(), 1u) << "the failure is said once";
    EXPECT_NE(boxes.texts[0].find("my.dir"), std::string::npos) << boxes.texts[0];

    // Kept until the program ends: the next run speaks with the changed voice.
    form1.StartsubmenuClick();
    // The new run still has start+1, so the change lives on without a save, and no second failure
    // box appears.
    EXPECT_EQ(form4.speedtb.value(), start + 1);
    EXPECT_EQ(boxes.texts.size(), 1u);
}

TEST(WindowKeys, TheScreenReviewSaysItsOwnKeys) {
    DesktopSetup setup;
    setup.language = 1000;
    LoggedDesktop logged(std::move(setup));
    TForm1& form1 = *logged.d.form1;
    TForm6 review(
        logged.d.machine(), [] { return true; }, &form1);
    form1.followtext(*logged.d.form2, review);
    logged.log.clear();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // Plain F1 is taken by the review window itself. Shift+F1 is refused, and the log holds one
    // line, so the refused key says nothing.
    EXPECT_TRUE(review.windowkeys(f1));
    QKeyEvent shiftf1(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_FALSE(review.windowkeys(shiftf1)) << "with a modifier it is not the window's";
    EXPECT_EQ(
        logged.log.events,
        (std::vector<std::string>{"now:" + toUtf8(owntext(OwnText::KeysScreenReview, 1000))}));
}

}  // namespace
}  // namespace ulvora::testing
