// Large text and high contrast: the text size keys on the real windows, what
// they say, the colours chosen in the environment dialog, and both kept in
// the settings file for the next start.
#include "app/textlook.h"

#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/heard.h"
#include "desktop/keys.h"
#include "dialogs/environmentdialog.h"
#include "review/virtualscreen.h"

namespace ulvora::testing {
namespace {

// A key with Ctrl held, as a window system delivers it.
struct ZoomKey {
    // Shown in the scoped traces, so a failure names the key combination that caused it.
    const char* name;
    Qt::Key key;
    // When set, press() adds Qt::KeypadModifier, so the keypad keys share a Qt::Key with the
    // main-row keys and differ only by this modifier.
    bool keypad;
    // The character the window system would attach to the key event, passed as the event's text.
    const char* text;
};

// Three keys make the text larger (Plus, Equal and keypad Plus), two make it smaller, and two
// restore the default; the tests use each variant at least once.
const ZoomKey kPlus{"Ctrl++", Qt::Key_Plus, false, "+"};
const ZoomKey kEqual{"Ctrl+=", Qt::Key_Equal, false, "="};
const ZoomKey kKeypadPlus{"Ctrl+keypad +", Qt::Key_Plus, true, "+"};
const ZoomKey kMinus{"Ctrl+-", Qt::Key_Minus, false, "-"};
const ZoomKey kKeypadMinus{"Ctrl+keypad -", Qt::Key_Minus, true, "-"};
const ZoomKey kZero{"Ctrl+0", Qt::Key_0, false, "0"};
const ZoomKey kKeypadZero{"Ctrl+keypad 0", Qt::Key_0, true, "0"};

// Sends the whole Ctrl chord to the native window handle: Ctrl down, key down, key up, then Ctrl
// up. The last release carries no modifier because Ctrl is no longer held. Flushing the
// window-system queue and then processing events means the zoom has been applied before press()
// returns, so the caller can assert on the new step at once.
void press(QWidget& window, const ZoomKey& key) {
    QWindow* handle = window.windowHandle();
    const Qt::KeyboardModifiers with =
        key.keypad ? Qt::ControlModifier | Qt::KeypadModifier : Qt::ControlModifier;
    QTest::simulateEvent(handle, true, Qt::Key_Control, Qt::ControlModifier, QString(), false);
    QTest::simulateEvent(handle, true, key.key, with, QString::fromLatin1(key.text), false);
    QTest::simulateEvent(handle, false, key.key, with, QString::fromLatin1(key.text), false);
    QTest::simulateEvent(handle, false, Qt::Key_Control, Qt::NoModifier, QString(), false);
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

// The desktop with the input dialog and the screen review following the
// main window's look, as the program entry wires them.
struct Views {
    // The members are built in declaration order, so d exists before review, which needs
    // d.machine() and uses form1 as its parent. followtext then makes the input dialog and the
    // screen review follow form1's text look.
    explicit Views(DesktopSetup setup = {})
        : d(std::move(setup)),
          review(
              d.machine(), [] { return true; }, d.form1.get()) {
        d.form1->followtext(*d.form2, review);
    }
    TForm1& form1() { return *d.form1; }
    TextLook& look() { return d.form1->textlook; }
    // Index of the largest step; for example, five steps give 4, and step 0 is the default size.
    int last() { return static_cast<int>(look().steps().size()) - 1; }

    Desktop d;
    TForm6 review;
};

double points(const QWidget& widget) {
    return widget.font().pointSizeF();
}

// --- The keys ------------------------------------------------------------------

TEST(TextSize, TheKeysStepAllThreeViewsUpToTheLargestAndDownAgain) {
    Views v;
    // Baseline sizes at step 0; the screen views are checked against this value times the step's
    // percent.
    const double screenpoints = points(v.form1().printmemo);
    const double dialogpoints = points(*v.d.form2);
    ASSERT_GT(screenpoints, 0);
    // At least three steps are needed so the loop below reaches every larger key variant and the
    // top limit is tested apart from the first step.
    ASSERT_GE(v.last(), 2) << "room for more than one larger size";
    EXPECT_EQ(v.look().percent(), 100);

    const ZoomKey larger[] = {kPlus, kEqual, kKeypadPlus};
    double previousdialog = dialogpoints;
    for (int step = 1; step <= v.last(); ++step) {
        // Cycles through the keys by step: step 1 uses Equal, step 2 keypad Plus, step 3 Plus, and
        // so on.
        const ZoomKey& key = larger[step % 3];
        SCOPED_TRACE(std::string(key.name) + " to step " + std::to_string(step));
        press(v.form1(), key);
        ASSERT_EQ(v.look().step(), step);
        const double factor = v.look().percent() / 100.0;
        // The screen and the review scale exactly by the percent, within 0.01 points. The dialog
        // is only required to grow.
        EXPECT_NEAR(points(v.form1().printmemo), screenpoints * factor, 0.01);
        EXPECT_NEAR(points(v.review.virtualscrmemo), screenpoints * factor, 0.01);
        EXPECT_GT(points(*v.d.form2), previousdialog);
        EXPECT_EQ(v.d.form2->inputedit.font().pointSizeF(), points(*v.d.form2))
            << "the line typed is as large";
        previousdialog = points(*v.d.form2);
        // Taken by the window: nothing reaches the running program.
        EXPECT_EQ(v.d.machine().keybuffer, "");
    }
    // A larger key pressed at the largest step leaves the step unchanged.
    press(v.form1(), kPlus);
    EXPECT_EQ(v.look().step(), v.last()) << "no size beyond the largest";

    for (int step = v.last() - 1; step >= 0; --step) {
        // Odd steps are reached with the main-row Minus and even steps with keypad Minus.
        press(v.form1(), step % 2 != 0 ? kMinus : kKeypadMinus);
        ASSERT_EQ(v.look().step(), step);
    }
    press(v.form1(), kMinus);
    EXPECT_EQ(v.look().step(), 0) << "no size below the default";
    // Exact equality: after stepping down to 0, the font is the baseline again with no rounding
    // drift.
    EXPECT_EQ(points(v.form1().printmemo), screenpoints);
    EXPECT_EQ(points(*v.d.form2), dialogpoints);
}

TEST(TextSize, CtrlZeroRestoresTheDefaultFromAnySize) {
    Views v;
    const QFont screen = v.form1().printmemo.font();
    const QFont dialog = v.d.form2->font();
    // Kept so the reset can also be checked to restore the window's size, not just its fonts.
    const QSize window = v.form1().size();
    // The first pass resets from step 1 and the second from the largest step. Each pass starts at
    // step 0, so the number of presses equals the step reached.
    for (const int presses : {1, v.last()}) {
        SCOPED_TRACE(presses);
        for (int n = 0; n < presses; ++n) press(v.form1(), kPlus);
        ASSERT_EQ(v.look().step(), presses);
        press(v.form1(), presses == 1 ? kZero : kKeypadZero);
        EXPECT_EQ(v.look().percent(), 100);
        EXPECT_EQ(v.form1().printmemo.font(), screen);
        EXPECT_EQ(v.review.virtualscrmemo.font(), screen);
        EXPECT_EQ(v.d.form2->font(), dialog);
        EXPECT_EQ(v.form1().size(), window) << "the window fits the screen snugly again";
    }
}

TEST(TextSize, TheKeysWorkInTheInputDialogAndTheScreenReviewToo) {
    Views v;
    // asklinein below blocks while the input dialog is shown. This action runs once the dialog is
    // active: it zooms twice in the dialog, then accepts it with a text.
    v.d.steps.when([&v] { return v.d.form2->isActiveWindow(); },
                   [&v] {
                       press(*v.d.form2, kPlus);
                       press(*v.d.form2, kPlus);
                       v.d.form2->inputedit.setText("ok");
                       v.d.form2->accept();
                   });
    std::string line;
    v.d.host.asklinein(line);
    // Two presses in the dialog move the shared look from 0 to 2.
    EXPECT_EQ(v.look().step(), 2);
    EXPECT_EQ(line, "ok") << "the keys typed nothing into the line";

    // showvirtualscreen returns only after the review is closed. Here one Minus in the review
    // brings the shared step from 2 down to 1.
    v.d.steps.when([&v] { return v.review.isActiveWindow(); },
                   [&v] {
                       press(v.review, kMinus);
                       v.review.reject();
                   });
    v.review.showvirtualscreen();
    EXPECT_EQ(v.look().step(), 1);
}

// During a run the keys are the window's: the program waiting for a key
// gets only the letter typed after them.
TEST(TextSize, DuringARunTheKeysAreTakenByTheWindowNotGivenToTheProgram) {
    DesktopSetup setup;
    std::string taken;
    setup.program = [&taken](Machine& m) {
        // The program blocks until any key reaches its buffer. If the zoom chords fed it text,
        // taken would hold more than "g".
        m.host.waitUntil([&m] { return !m.keybuffer.empty(); });
        taken = m.takekeys();
    };
    Views v(std::move(setup));
    int step = -1;
    v.d.steps.when([&v] { return v.form1().running(); },
                   [&v, &step] {
                       press(v.form1(), kPlus);
                       press(v.form1(), kKeypadPlus);
                       press(v.form1(), kMinus);
                       step = v.look().step();
                       KeyTyper(v.form1().windowHandle()).type("g");
                   });
    v.form1().Startsubmenu.trigger();
    EXPECT_EQ(step, 1);
    EXPECT_EQ(taken, "g");
}

// The largest size is the largest at which the screen's 80 columns, with the
// view's frame and scroll bar, fit 1920 pixels: never wider, and not much
// narrower than a column's step would allow.
TEST(TextSize, TheLargestSizeJustFitsEightyColumnsInNineteenTwentyPixels) {
    Views v;
    const QPlainTextEdit& memo = v.form1().printmemo;
    // Horizontal space the view itself uses: the frame and the document margin (rounded up) on
    // both sides, plus the vertical scroll bar's width.
    const int chrome =
        2 * (memo.frameWidth() + static_cast<int>(std::ceil(memo.document()->documentMargin()))) +
        memo.verticalScrollBar()->sizeHint().width();
    // Eighty of the wide letter M, as a line of 80 columns.
    const auto width = [](const QFont& font) {
        return QFontMetricsF(font).horizontalAdvance(QString(80, QChar('M')));
    };
    v.look().setstep(v.last());
    const double largest = width(memo.font());
    EXPECT_LE(largest + chrome, 1920) << v.look().percent() << " %, chrome " << chrome;
    // One percent more would not fit; the dialog around the screen review
    // takes a few pixels more, a step some more.
    QFont more = screenfont();
    // The default screen font at one percent above the largest step. It must overflow 1920 pixels
    // even with 60 pixels of slack, so the largest step is as large as will still fit.
    more.setPointSizeF(screenfont().pointSizeF() * (v.look().percent() + 1) / 100.0);
    EXPECT_GT(width(more) + chrome + 60, 1920);
    // The largest step may not fall short of 1920 by more than 120 pixels.
    EXPECT_GT(largest, 1920 - 120);
}

TEST(TextSize, TheWindowGrowsWithTheTextWithinTheDesktop) {
    Views v;
    // The available area of the screen the window is on; each step's grown window and review must
    // stay inside it.
    const QRect room = v.form1().screen()->availableGeometry();
    int previous = v.form1().width();
    for (int step = 1; step <= v.last(); ++step) {
        press(v.form1(), kPlus);
        SCOPED_TRACE(step);
        EXPECT_GE(v.form1().width(), previous);
        // frameGeometry includes the window's border, so the whole window fits, not only its
        // client area.
        EXPECT_LE(v.form1().frameGeometry().width(), room.width());
        EXPECT_LE(v.form1().frameGeometry().height(), room.height());
        EXPECT_LE(v.review.width(), room.width());
        previous = v.form1().width();
    }
    // At the largest step the window is wider than 80 columns at the default font, so it really
    // grew.
    EXPECT_GT(v.form1().width(), QFontMetrics(screenfont()).horizontalAdvance(QString(80, 'M')))
        << "grown beyond the default screen's width";
    // The screen itself keeps its 24 rows of 80 columns.
    EXPECT_EQ(v.form1().printmemo.document()->blockCount(), 24);
    EXPECT_EQ(v.form1().printmemo.lineWrapMode(), QPlainTextEdit::NoWrap);
}

// --- What is said ------------------------------------------------------------------

struct SizeWords {
    // The setup's language value and the phrases expected in it. The markers are filled by
    // filled() below.
    int language;
    std::string larger, smallest, largest, bydefault;  // %1 the percent, %2 of %3 the steps
};

// Replaces the first occurrence of each marker %1, %2 and so on with the value at that position.
// For example, "Text size %1 percent, %2 of %3." with {"125", "2", "5"} becomes "Text size 125
// percent, 2 of 5." A marker with no matching value is left as it is.
std::string filled(std::string text, const std::vector<std::string>& values) {
    for (std::size_t n = 0; n < values.size(); ++n) {
        const std::string marker = "%" + std::to_string(n + 1);
        if (const auto at = text.find(marker); at != std::string::npos)
            text.replace(at, marker.size(), values[n]);
    }
    return text;
}

TEST(TextSizeSpeech, EachKeySaysTheNewSizeAndTheLimitsAreSaidAndClicked) {
    const SizeWords cases[] = {
        {2000, "Text size %1 percent, %2 of %3.", "Smallest text size, %1 percent.",
         "Largest text size, %1 percent.", "Default text size, %1 percent."},
        {1000, "Velikost písma %1 procent, %2 z %3.", "Nejmenší písmo, %1 procent.",
         "Největší písmo, %1 procent.", "Výchozí velikost písma, %1 procent."},
        {3000, "Veľkosť písma %1 percent, %2 z %3.", "Najmenšie písmo, %1 percent.",
         "Najväčšie písmo, %1 percent.", "Predvolená veľkosť písma, %1 percent."},
    };
    for (const SizeWords& w : cases) {
        SCOPED_TRACE(w.language);
        HeardLog log;
        HeardSpeech speech(log);
        DesktopSetup setup;
        setup.language = w.language;
        // The sound device writes to the same log as the speech, so a limit's click appears in
        // order among the spoken events.
        setup.opensounds = [&log](const std::filesystem::path&) {
            OpenedSounds opened;
            opened.device = std::make_unique<HeardSound>(log);
            return opened;
        };
        Views v(std::move(setup));
        v.form1().speechoutput.set(&speech);
        // count is the number of steps, top is the largest percent, and second is the percent of
        // step 1.
        const std::string count = std::to_string(v.last() + 1);
        const std::string top = std::to_string(v.look().steps().back());
        const std::string second = std::to_string(v.look().steps()[1]);
        // Clears the log, presses the key, and requires a new stop first, so each announcement
        // cuts whatever was being said.
        const auto heard = [&](const ZoomKey& key) {
            log.events.clear();
            const int stops = log.stops;
            press(v.form1(), key);
            EXPECT_GT(log.stops, stops) << key.name << " cut the speech first";
            return log.events;
        };
        using Said = std::vector<std::string>;
        // Minus at the default is already at the limit: a click, then the smallest-size phrase.
        EXPECT_EQ(heard(kMinus), (Said{"click16", "now:" + filled(w.smallest, {"100"})}));
        // Step index 1 is announced as "2 of count", a 1-based position among all the steps.
        EXPECT_EQ(heard(kPlus), (Said{"now:" + filled(w.larger, {second, "2", count})}));
        EXPECT_EQ(heard(kZero), (Said{"now:" + filled(w.bydefault, {"100"})}));
        // setstep moves the look silently, without a key, so the next Plus lands exactly on the
        // top step.
        v.look().setstep(v.last() - 1);
        EXPECT_EQ(heard(kPlus), (Said{"now:" + filled(w.largest, {top})}));
        // Only a press that cannot change the size is preceded by the click. Reaching the top with
        // a change is announced without one.
        EXPECT_EQ(heard(kEqual), (Said{"click16", "now:" + filled(w.largest, {top})}));
        // Leaving the top is a change, so a single announcement with no click.
        EXPECT_EQ(heard(kMinus).size(), 1u);
        v.form1().speechoutput.set(nullptr);
    }
}

// The environment dialog opened from the menu, a colour chosen, then OK or Cancel.
void choosecolours(Views& v, TForm3& dialog, int item, bool ok) {
    // The menu trigger below shows the dialog and returns once it is closed. The action clicks the
    // contrast item by index and then OK or Cancel.
    v.d.steps.when([&dialog] { return dialog.isVisible(); },
                   [&dialog, item, ok] {
                       dialog.contrastitems[static_cast<std::size_t>(item)].click();
                       (ok ? dialog.okbitbtn : dialog.cancelbitbtn).click();
                   });
    v.form1().environmentsubmenu.trigger();
}

// --- The settings file ------------------------------------------------------------------

// Another main window over the same folder and settings file: the next start.
std::unique_ptr<TForm1> nextstart(Desktop& d) {
    // A second main window over the same folder and settings file. It has an empty program, silent
    // sounds and no voice, so only the settings it reads at start-up matter.
    TForm1Options options;
    options.executable = d.folder / "my.dir/game.exe";
    options.folder = d.folder;
    options.program = [](Machine&) {};
    options.opensounds = silentsounds;
    options.createvoice5 = [](Host&) -> std::unique_ptr<SpeechVoice> { return nullptr; };
    auto form1 = std::make_unique<TForm1>(d.host, std::move(options));
    form1->finishstart();
    return form1;
}

std::string settingstext(Desktop& d) {
    // A missing file reads as an empty text, so the find checks simply fail.
    return readfile(d.form1->settingspath()).value_or("");
}

TEST(TextLookSettings, TheSizeAndTheColoursAreKeptForTheNextStart) {
    Views v;
    TForm3 dialog(v.d.machine(), v.form1().settingssaver(), &v.form1());
    dialog.textlook = &v.look();
    v.form1().environmentdialog = &dialog;
    // Two steps up from the default give 150 percent, as the saved line below expects.
    press(v.form1(), kPlus);
    press(v.form1(), kPlus);
    choosecolours(v, dialog, 1, true);
    // dialog is declared after v and is destroyed first, so the window's pointer to it is cleared
    // before then.
    v.form1().environmentdialog = nullptr;
    const std::string before = settingstext(v.d);
    EXPECT_NE(before.find("textsize=150"), std::string::npos) << before;
    EXPECT_NE(before.find("contrast=1"), std::string::npos) << before;

    const auto next = nextstart(v.d);
    EXPECT_EQ(next->textlook.percent(), 150);
    EXPECT_EQ(next->printmemo.font(), v.form1().printmemo.font());
    EXPECT_EQ(next->textlook.contrast(), Contrast::lightonblack);
    EXPECT_EQ(next->printmemo.palette().color(QPalette::Base), QColor(Qt::black));
    // Byte-for-byte the same: reading the settings at start-up does not write back defaults or
    // reorder the file.
    EXPECT_EQ(settingstext(v.d), before) << "start-up writes nothing of its own";
}

TEST(TextLookSettings, OnlyTheChangedLineIsRewritten) {
    // A comment line, CRLF line ends and other sections. The file must come back unchanged except
    // for the one textsize value.
    const std::string file =
        "; kept\r\n[environment]\r\nlanguage=2000\r\ntextsize=125\r\n[sounds]\r\nsndvolume=-1\r\n";
    DesktopSetup setup;
    setup.prepare = [&file](const std::filesystem::path&, SettingsFile& settings) {
        writefile(settings.path(), file);
    };
    Views v(std::move(setup));
    EXPECT_EQ(v.look().percent(), 125);
    press(v.form1(), kPlus);
    std::string expected = file;
    // 12 is the length of "textsize=125" and of its replacement.
    expected.replace(expected.find("textsize=125"), 12, "textsize=150");
    EXPECT_EQ(settingstext(v.d), expected);
    // At a limit nothing changes, and nothing is written.
    press(v.form1(), kZero);
    // Ctrl+0 rewrites the value to 100. The following Minus at the default changes nothing, so the
    // file stays as it was after the reset.
    press(v.form1(), kMinus);
    expected.replace(expected.find("textsize=150"), 12, "textsize=100");
    EXPECT_EQ(settingstext(v.d), expected);
}

TEST(TextLookSettings, ValuesThatAreNoChoiceFallBackToTheDefaults) {
    // Only exact step percents and valid contrast numbers are taken. Anything else, whether
    // between steps, out of range, negative, empty or not a number, gives 100 percent and the
    // desktop colours.
    const struct {
        const char* textsize;
        const char* contrast;
        int percent;
        Contrast colours;
    } cases[] = {
        {"150", "1", 150, Contrast::lightonblack},
        {"200", "2", 200, Contrast::blackonwhite},
        {"137", "3", 100, Contrast::desktop},  // between two steps; past the last choice
        {"99", "-1", 100, Contrast::desktop},
        {"5000", "x", 100, Contrast::desktop},  // far beyond what fits
        {"-150", "", 100, Contrast::desktop},
        {"large", "0", 100, Contrast::desktop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.textsize) + " / " + c.contrast);
        DesktopSetup setup;
        setup.prepare = [&c](const std::filesystem::path&, SettingsFile& settings) {
            settings.writeString("environment", "textsize", c.textsize);
            settings.writeString("environment", "contrast", c.contrast);
        };
        Views v(std::move(setup));
        EXPECT_EQ(v.look().percent(), c.percent);
        EXPECT_EQ(v.look().contrast(), c.colours);
        // The font must match the percent actually chosen, not just the reported value.
        EXPECT_NEAR(points(v.form1().printmemo), screenfont().pointSizeF() * c.percent / 100.0,
                    0.01);
    }
}

// --- The colours ---------------------------------------------------------------------

TEST(TextContrast, TheChoiceColoursAllThreeViewsAtOnceOnOkAndIsSaved) {
    Views v;
    TForm3 dialog(v.d.machine(), v.form1().settingssaver(), &v.form1());
    dialog.textlook = &v.look();
    v.form1().environmentdialog = &dialog;
    // The desktop's own colours, captured before any choice, are what choosing item 0 must
    // restore.
    const QColor desktopbase = v.form1().printmemo.palette().color(QPalette::Base);
    const QColor desktoptext = v.form1().printmemo.palette().color(QPalette::Text);
    // Every view the look reaches: the screen, the input dialog and its line, and the review and
    // its text.
    QWidget* const views[] = {&v.form1().printmemo, v.d.form2.get(), &v.d.form2->inputedit,
                              &v.review, &v.review.virtualscrmemo};

    // The cases run in order on the same dialog. The Cancel case relies on the previous one having
    // chosen light on black, and checks that it is kept both in the look and in the file.
    const struct {
        int item;
        bool ok;
        Contrast saved;
        QColor text, base;
    } cases[] = {
        {1, true, Contrast::lightonblack, Qt::white, Qt::black},
        {2, false, Contrast::lightonblack, Qt::white, Qt::black},  // Cancel keeps it
        {2, true, Contrast::blackonwhite, Qt::black, Qt::white},
        {0, true, Contrast::desktop, desktoptext, desktopbase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + (c.ok ? " OK" : " Cancel"));
        choosecolours(v, dialog, c.item, c.ok);
        EXPECT_EQ(v.look().contrast(), c.saved);
        EXPECT_EQ(readcontrast(SettingsFile(v.form1().settingspath())), c.saved);
        for (QWidget* view : views) {
            SCOPED_TRACE(view->objectName().toStdString());
            EXPECT_EQ(view->palette().color(QPalette::Text), c.text);
            EXPECT_EQ(view->palette().color(QPalette::Base), c.base);
        }
        // The dialog's window colours are checked only for an explicit contrast. With the desktop
        // choice they are not compared.
        if (c.saved != Contrast::desktop) {
            EXPECT_EQ(v.d.form2->palette().color(QPalette::Window), c.base);
            EXPECT_EQ(v.d.form2->palette().color(QPalette::WindowText), c.text);
        }
    }
    // Cleared before dialog is destroyed at the end of the test, as in the settings test above.
    v.form1().environmentdialog = nullptr;
}

}  // namespace
}  // namespace ulvora::testing
