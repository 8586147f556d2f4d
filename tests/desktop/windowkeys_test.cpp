// The keys every window takes for itself: F1 says the keys of the place, and
// F9 to F12 step the voice; during a run they never reach the program.
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/keys.h"
#include "l10n/owntexts.h"
#include "review/virtualscreen.h"

namespace ulvora::testing {
namespace {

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
                            events = logged.log.events;
                            KeyTyper(form1.windowHandle()).type("g");
                        });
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
    form1.stepenginevoice = [](VoiceValue, int) { return std::optional<VoiceStep>(); };
    logged.log.clear();
    KeyTyper(form1.windowHandle()).type("f10");
    EXPECT_EQ(logged.log.events, (std::vector<std::string>{"beep"}));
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
    EXPECT_TRUE(review.windowkeys(f1));
    QKeyEvent shiftf1(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_FALSE(review.windowkeys(shiftf1)) << "with a modifier it is not the window's";
    EXPECT_EQ(
        logged.log.events,
        (std::vector<std::string>{"now:" + toUtf8(owntext(OwnText::KeysScreenReview, 1000))}));
}

}  // namespace
}  // namespace ulvora::testing
