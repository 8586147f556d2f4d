// The environment, sounds and About dialogs on the real widgets, opened from
// the main window's menu: captions, the language choice, the volume slider
// and its test tone, turning speech and sounds on and off, and saving.
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "desktop/desktop.h"
#include "desktop/heard.h"
#include "dialogs/aboutbox.h"
#include "dialogs/environmentdialog.h"
#include "dialogs/soundsdialog.h"

namespace ulvora::testing {
namespace {

// The desktop with the menu's dialogs, its sounds heard into a log.
struct Dialogs {
    // Builds the desktop with its sound device swapped for one that writes into log, then makes
    // the environment, sounds and About dialogs on the main window and plugs them into its
    // pointers, so that triggering the menu items opens these instances. Members are destroyed in
    // reverse order: the dialogs go before desktop, and log, declared first, outlives the device
    // the desktop holds.
    explicit Dialogs(DesktopSetup setup = {}) {
        // Replaces whatever opensounds the caller's setup had; the bank path is ignored and each
        // sound played lands in log as a text event.
        setup.opensounds = [this](const std::filesystem::path&) {
            OpenedSounds opened;
            opened.device = std::make_unique<HeardSound>(log);
            return opened;
        };
        desktop = std::make_unique<Desktop>(std::move(setup));
        TForm1& form1 = *desktop->form1;
        form3 = std::make_unique<TForm3>(form1.machine, form1.settingssaver(), &form1);
        form5 = std::make_unique<TForm5>(form1.machine, &form1);
        aboutbox = std::make_unique<TAboutbox>(form1.machine, &form1);
        form1.environmentdialog = form3.get();
        form1.soundsdialog = form5.get();
        form1.aboutbox = aboutbox.get();
    }

    Machine& machine() { return desktop->machine(); }
    TForm1& form1() { return *desktop->form1; }
    Steps& steps() { return desktop->steps; }
    // A new SettingsFile object on each call, opened on the path the main window saves to, so a
    // check looks at the file and not only at the machine.
    SettingsFile settings() { return SettingsFile(form1().settingspath()); }

    HeardLog log;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm5> form5;
    std::unique_ptr<TAboutbox> aboutbox;
};

DesktopSetup withlanguage(int language) {
    DesktopSetup setup;
    setup.language = language;
    return setup;
}

// Sets English (2000), whose captions and messages the sounds tests expect, and writes voice,
// sounds and volume before start-up; the prepare lambda captures by value because it runs inside
// the Desktop constructor, after this function has returned.
DesktopSetup withsounds(bool voiceallowed, bool ulvorasounds, int sndvolume) {
    DesktopSetup setup;
    setup.language = 2000;
    setup.prepare = [=](const std::filesystem::path&, SettingsFile& settings) {
        savesettings(settings, voiceallowed, ulvorasounds, sndvolume, false);
    };
    return setup;
}

// QString::toStdString gives UTF-8, so accented captions compare against the UTF-8 literals below.
std::string utf8(const QString& text) {
    return text.toStdString();
}

// Shown and taking the keys, as a user finds a dialog that has opened.
bool active(const QWidget* dialog) {
    // Steps wait for this so that they act only once the dialog's modal loop has shown it and
    // given it the keys.
    return dialog->isVisible() && dialog->isActiveWindow();
}

// The next control the Tab key reaches.
const QWidget* nexttabstop(const QWidget& widget) {
    // Walks the focus chain, skipping widgets whose policy lacks Qt::TabFocus; if no other widget
    // qualifies, the walk comes back round and returns the widget itself, so the loop always ends.
    const QWidget* next = widget.nextInFocusChain();
    while (next != &widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

// --- Captions -----------------------------------------------------------------

struct Captions {
    // One row of expected texts per interface language, the language being the string table base
    // the desktop is started with.
    int language;
    const char* environment;
    const char* languagegroup;
    const char* ok;
    const char* cancel;
    const char* sounds;
    const char* voice;
    const char* ulvorasounds;
    const char* volume;
    const char* about;
    const char* product;
    const char* version;
};

// Lets gtest print a failing parameter as its language instead of raw bytes.
void PrintTo(const Captions& c, std::ostream* out) {
    *out << "language " << c.language;
}

class DialogCaptions : public ::testing::TestWithParam<Captions> {};

// Only creation is checked: each dialog takes its captions from the language at start-up and stays
// hidden. The language items are the same three native names, bases 1000, 2000 and 3000, whatever
// the interface language.
TEST_P(DialogCaptions, ComeFromTheStringTableAtCreation) {
    const Captions& c = GetParam();
    Dialogs d(withlanguage(c.language));
    const TForm3& f3 = *d.form3;
    EXPECT_EQ(utf8(f3.windowTitle()), c.environment);
    EXPECT_EQ(utf8(f3.languagergroup.title()), c.languagegroup);
    EXPECT_EQ(utf8(f3.okbitbtn.text()), c.ok);
    EXPECT_EQ(utf8(f3.cancelbitbtn.text()), c.cancel);
    std::vector<std::string> items;
    for (const auto& item : f3.languageitems) items.push_back(utf8(item->text()));
    EXPECT_EQ(items, (std::vector<std::string>{"Čeština", "English", "Slovenčina"}));
    EXPECT_EQ(f3.languagebases, (std::vector<int>{1000, 2000, 3000}));

    const TForm5& f5 = *d.form5;
    EXPECT_EQ(utf8(f5.windowTitle()), c.sounds);
    EXPECT_EQ(utf8(f5.voicecheckbox.text()), c.voice);
    EXPECT_EQ(utf8(f5.ulvorasoundschk.text()), c.ulvorasounds);
    EXPECT_EQ(utf8(f5.sndvolstatic.text()), c.volume);
    EXPECT_EQ(utf8(f5.okbitbtn.text()), c.ok);
    EXPECT_EQ(utf8(f5.cancelbitbtn.text()), c.cancel);

    const TAboutbox& about = *d.aboutbox;
    EXPECT_EQ(utf8(about.windowTitle()), c.about);
    EXPECT_EQ(utf8(about.ProductName.text()), c.product);
    EXPECT_EQ(utf8(about.Version.text()), c.version);
    EXPECT_EQ(utf8(about.OKButton.text()), c.ok);
    EXPECT_FALSE(about.Aboutline.text().isEmpty());
    EXPECT_TRUE(about.Comments.text().isEmpty());
    EXPECT_FALSE(about.ProgramIcon.pixmap().isNull());

    // Cast to a common type so the braced list deduces one element type for the three dialogs.
    for (const QDialog* dialog :
         {static_cast<const QDialog*>(&f3), static_cast<const QDialog*>(&f5),
          static_cast<const QDialog*>(&about)})
        EXPECT_FALSE(dialog->isVisible()) << "created hidden";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, DialogCaptions,
    ::testing::Values(Captions{1000, "Nastavení prostředí", "&jazyk", "&Ok", "Zrušit",
                               "Nastavení zvuků", "Povolit &hlas", "Zvuky &Ulvory",
                               "H&lasitost zvuků", "O programu", "Překladač Ulvora Basicu",
                               "verze 1.7"},
                      Captions{2000, "environment settings", "&Language", "&OK", "Cancel",
                               "Sounds settings", "Use the &voice", "&Ulvora sounds",
                               "Sound vo&lume", "About", "Ulvora Basic Interpreter", "version 1.7"},
                      Captions{3000, "Nastavenie prostredia", "&jazyk", "&Ok", "Zrušiť",
                               "Nastavenie zvukov", "Povoliť &hlas", "Zvuky &Ulvory",
                               "H&lasitosť zvukov", "O programe", "Prekladač Ulvora Basicu",
                               "verzia 1.7"}),
    [](const ::testing::TestParamInfo<Captions>& param) {
        // Names each instance by its base, e.g.
        // Languages/DialogCaptions.ComeFromTheStringTableAtCreation/2000.
        return std::to_string(param.param.language);
    });

TEST(AboutBox, TheLineAboutTheProductIsInTheLanguageOfTheInterface) {
    std::vector<std::string> lines;
    // Each Dialogs lives for one turn only, its desktop and folder removed before the next
    // language starts.
    for (const int language : {1000, 2000, 3000}) {
        Dialogs d(withlanguage(language));
        lines.push_back(utf8(d.aboutbox->Aboutline.text()));
    }
    // All three pairs are compared, so any two languages sharing a line fail.
    EXPECT_NE(lines[0], lines[1]);
    EXPECT_NE(lines[1], lines[2]);
    EXPECT_NE(lines[0], lines[2]);
}

TEST(AboutBox, TheMenuItemShowsItModallyAndOkClosesIt) {
    Dialogs d;
    bool modal = false;
    TAboutbox* about = d.aboutbox.get();
    // The step runs from the About box's own modal loop, which the trigger below enters and blocks
    // in until OK closes it.
    d.steps().when([about] { return active(about); },
                   [&modal, about] {
                       modal = QApplication::activeModalWidget() == about;
                       about->OKButton.click();
                   });
    // Returns only after the box is closed, so the checks below see the state after OK.
    d.form1().aboutsubmenu.trigger();
    EXPECT_TRUE(modal);
    EXPECT_FALSE(about->isVisible());
    EXPECT_EQ(about->result(), QDialog::Accepted);
}

// --- The environment dialog -------------------------------------------------

TEST(EnvironmentDialog, ChoosingALanguageRecaptionsAtOnceAndOkSavesIt) {
    // Starts in English, so the dialog should open on item 1; Slovak is item 2, base 3000.
    Dialogs d(withlanguage(2000));
    TForm3* f3 = d.form3.get();
    // -2 is outside what itemindex gives, -1 included, so a step that never ran shows up.
    int shownindex = -2;
    bool focused = false;
    std::vector<std::string> slovak;
    std::vector<std::string> messages;
    d.steps().when([f3] { return active(f3); },
                   [&, f3] {
                       shownindex = f3->itemindex();
                       focused = f3->languageitems[1]->hasFocus();
                       // The Slovak captions are read straight after the click, before OK, to show
                       // the recaption comes on choosing, not on saving.
                       f3->languageitems[2]->click();
                       slovak = {utf8(f3->windowTitle()), utf8(f3->languagergroup.title()),
                                 utf8(f3->okbitbtn.text()), utf8(f3->cancelbitbtn.text()),
                                 utf8(f3->okbitbtn.accessibleName())};
                       // Registered before OK so its timer is already running when OK opens the
                       // restart notice, which it records and accepts.
                       d.steps().acceptmessage(messages);
                       f3->okbitbtn.click();
                   });
    d.form1().environmentsubmenu.trigger();

    EXPECT_EQ(shownindex, 1) << "English selected";
    EXPECT_TRUE(focused);
    EXPECT_EQ(slovak,
              (std::vector<std::string>{"Nastavenie prostredia", "&jazyk", "&Ok", "Zrušiť", "Ok"}));
    // OK both writes 3000 to the file and sets the running machine's base, while the notice, in
    // Slovak, says the change takes effect only at the next start.
    EXPECT_EQ(d.settings().readInteger("environment", "language", 0), 3000);
    EXPECT_EQ(d.machine().languagebase, 3000);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Vykonané zmeny sa prejavia až po najbližšom spustení programu."}));
    // The main menu keeps its English caption.
    EXPECT_EQ(utf8(d.form1().Startsubmenu.text()), "&Start") << "the menu waits for a restart";
}

TEST(EnvironmentDialog, TheArrowKeysChooseALanguageAsAClickDoes) {
    Dialogs d(withlanguage(2000));
    TForm3* f3 = d.form3.get();
    std::string title;
    d.steps().when([f3] { return active(f3); },
                   [&title, f3] {
                       // The focus is on the English item, as the previous test checks, so Down
                       // moves to Slovak and the title changes without a click.
                       QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                       title = utf8(f3->windowTitle());
                       f3->cancelbitbtn.click();
                   });
    d.form1().environmentsubmenu.trigger();
    EXPECT_EQ(title, "Nastavenie prostredia");
}

TEST(EnvironmentDialog, OkWithoutAChangeWritesTheSameValueAndSaysNothing) {
    DesktopSetup setup;
    // The language is stored in hex form; start-up reads it as 2000, as the ASSERT below requires.
    setup.prepare = [](const std::filesystem::path&, SettingsFile& settings) {
        settings.writeString("environment", "language", "0x7D0");
    };
    Dialogs d(std::move(setup));
    ASSERT_EQ(d.machine().languagebase, 2000);
    std::vector<std::string> messages;
    // Registered before the dialog opens, so any box during the whole run is recorded.
    d.steps().acceptmessage(messages);
    TForm3* f3 = d.form3.get();
    d.steps().when([f3] { return active(f3); }, [f3] { f3->okbitbtn.click(); });
    d.form1().environmentsubmenu.trigger();
    // OK rewrites the value in plain decimal although the language did not change, and no restart
    // notice comes.
    EXPECT_EQ(d.settings().readString("environment", "language", ""), "2000");
    EXPECT_TRUE(messages.empty());
}

TEST(EnvironmentDialog, CancelWritesNothingAndKeepsTheLanguage) {
    Dialogs d(withlanguage(2000));
    TForm3* f3 = d.form3.get();
    std::vector<std::string> messages;
    d.steps().acceptmessage(messages);
    d.steps().when([f3] { return active(f3); },
                   [f3] {
                       // Czech is chosen and the dialog recaptions, then Cancel must undo both the
                       // caption and the choice.
                       f3->languageitems[0]->click();
                       f3->cancelbitbtn.click();
                   });
    d.form1().environmentsubmenu.trigger();
    EXPECT_EQ(d.settings().readInteger("environment", "language", 0), 2000);
    EXPECT_EQ(d.machine().languagebase, 2000);
    // The title is back in English after Cancel, so the recaption from the click was reverted.
    EXPECT_EQ(utf8(f3->windowTitle()), "environment settings");
    EXPECT_TRUE(messages.empty());
}

TEST(EnvironmentDialog, TheLanguageBaseSelectsItsItem) {
    // The cases go beyond the three bases: 4000 still selects the last item, 1500 selects Czech,
    // and 500, below every base, selects none (-1).
    const struct {
        int languagebase;
        int index;
    } cases[] = {{1000, 0}, {2000, 1}, {3000, 2}, {4000, 2}, {1500, 0}, {500, -1}};
    Dialogs d;
    TForm3* f3 = d.form3.get();
    // One dialog opened again per case; a new step is registered each time because a step runs
    // only once.
    for (const auto& c : cases) {
        d.machine().languagebase = c.languagebase;
        int index = -2;
        d.steps().when([f3] { return active(f3); },
                       [&index, f3] {
                           index = f3->itemindex();
                           f3->cancelbitbtn.click();
                       });
        d.form1().environmentsubmenu.trigger();
        EXPECT_EQ(index, c.index) << "languagebase " << c.languagebase;
    }
}

TEST(EnvironmentDialog, RadioButtonsThenOkAndCancelInTabOrder) {
    Dialogs d;
    const TForm3& f3 = *d.form3;
    // Enter in the dialog presses OK as the default button.
    EXPECT_TRUE(f3.okbitbtn.isDefault());
    // The languages, then the colours, the transcript's box, then the buttons.
    EXPECT_EQ(nexttabstop(*f3.languageitems.back()), &f3.contrastitems.front());
    EXPECT_EQ(nexttabstop(f3.contrastitems.back()), &f3.transcriptchk);
    EXPECT_EQ(nexttabstop(f3.transcriptchk), &f3.okbitbtn);
    EXPECT_EQ(nexttabstop(f3.okbitbtn), &f3.cancelbitbtn);
}

// --- The sounds dialog ------------------------------------------------------

const std::string kTestTone = "tone 1000 oct1 100ms vol";

// Starts at -2500, shown as slider position 75; setting 50 sets the volume to -5000 and sounds the
// tone at it, and Left moves one position to 49, heard at -5100. Cancel then puts back -2500 in
// memory, and the file was never written.
TEST(SoundsDialog, TheSliderShowsTheVolumeAndSoundsTheTestToneWhileOpen) {
    Dialogs d(withsounds(false, true, -2500));
    TForm5* f5 = d.form5.get();
    int shown = -1;
    bool enabled = false;
    bool focused = false;
    int moved = 0;
    d.steps().when([f5] { return active(f5); },
                   [&, f5] {
                       shown = f5->sndvoltrackbar.value();
                       enabled = f5->sndvoltrackbar.isEnabled();
                       // The voice checkbox, first in tab order, has the focus on opening.
                       focused = f5->voicecheckbox.hasFocus();
                       f5->sndvoltrackbar.setValue(50);
                       moved = d.machine().sndvolume;
                       QTest::keyClick(&f5->sndvoltrackbar, Qt::Key_Left);
                       f5->cancelbitbtn.click();
                   });
    d.form1().soundssubmenu.trigger();

    EXPECT_EQ(shown, 75);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(focused);
    EXPECT_EQ(moved, -5000);
    EXPECT_EQ(d.log.events, (std::vector<std::string>{kTestTone + "-5000", kTestTone + "-5100"}))
        << "no tone while the dialog opens";
    EXPECT_EQ(d.machine().sndvolume, -2500) << "Cancel restores it";
    EXPECT_EQ(d.settings().readInteger("sounds", "sndvolume", 0), -2500);
}

// -2550 lies between positions 74 (-2600) and 75 (-2500); opening sets the slider to 74, which
// moves the volume to -2600, and Cancel keeps that.
TEST(SoundsDialog, AVolumeBetweenStepsMovesToTheStepAsTheDialogOpens) {
    Dialogs d(withsounds(false, true, -2550));
    ASSERT_EQ(d.machine().sndvolume, -2550);
    TForm5* f5 = d.form5.get();
    std::vector<int> during;
    const auto cancel = [&] {
        d.steps().when([f5] { return active(f5); },
                       [&during, &d, f5] {
                           during.push_back(f5->sndvoltrackbar.value());
                           during.push_back(d.machine().sndvolume);
                           f5->cancelbitbtn.click();
                       });
        d.form1().soundssubmenu.trigger();
    };
    cancel();
    EXPECT_EQ(during, (std::vector<int>{74, -2600}));
    EXPECT_EQ(d.machine().sndvolume, -2600) << "also after Cancel";

    // With the slider already at 74 the value stays.
    d.machine().sndvolume = -2550;
    during.clear();
    cancel();
    EXPECT_EQ(during, (std::vector<int>{74, -2550}));
    EXPECT_EQ(d.machine().sndvolume, -2550);
    // No tone was heard in either opening: placing the slider while the dialog opens is silent.
    EXPECT_TRUE(d.log.events.empty());
    EXPECT_EQ(d.settings().readInteger("sounds", "sndvolume", 0), -2550) << "nothing written";
}

// The cases fit position = (sndvolume + 10000) / 100 rounded down, e.g. -2550 gives 7450 / 100 =
// 74 and -1 gives 99; volumefor goes back as (position - 100) * 100, so 74 gives -2600.
TEST(SoundsDialog, TheSliderMapping) {
    const struct {
        int sndvolume;
        int position;
    } cases[] = {{0, 100}, {-10000, 0}, {-2500, 75}, {-2550, 74}, {-2599, 74}, {-1, 99}};
    for (const auto& c : cases) {
        EXPECT_EQ(TForm5::positionfor(c.sndvolume), c.position) << c.sndvolume;
    }
    EXPECT_EQ(TForm5::volumefor(74), -2600);
    EXPECT_EQ(TForm5::volumefor(0), -10000);
    EXPECT_EQ(TForm5::volumefor(100), 0);
}

TEST(SoundsDialog, UncheckingTheSoundsDisablesTheSliderAndOkSavesEverything) {
    Dialogs d(withsounds(false, true, -2500));
    // Set on the main window, not in the dialog, so finding it in the file shows OK saves every
    // setting, not only the dialog's own.
    d.form1().braillekeys = true;
    TForm5* f5 = d.form5.get();
    bool enabledafter = true;
    d.steps().when([f5] { return active(f5); },
                   [&enabledafter, f5] {
                       f5->ulvorasoundschk.click();
                       // Unticking the sounds greys out the slider at once, before OK.
                       enabledafter = f5->sndvoltrackbar.isEnabled();
                       f5->okbitbtn.click();
                   });
    d.form1().soundssubmenu.trigger();

    EXPECT_FALSE(enabledafter);
    EXPECT_FALSE(d.machine().ulvorasounds);
    const SettingsFile settings = d.settings();
    EXPECT_FALSE(settings.readBool("sounds", "ulvorasounds", true));
    EXPECT_EQ(settings.readInteger("sounds", "sndvolume", 0), -2500);
    EXPECT_FALSE(settings.readBool("voice", "voiceallowed", true));
    EXPECT_TRUE(settings.readBool("keyboard", "braillekeys", false));

    // The next opening shows the slider disabled.
    bool enablednext = true;
    d.steps().when([f5] { return active(f5); },
                   [&enablednext, f5] {
                       enablednext = f5->sndvoltrackbar.isEnabled();
                       f5->cancelbitbtn.click();
                   });
    d.form1().soundssubmenu.trigger();
    EXPECT_FALSE(enablednext);
}

// One scenario for the voice checkbox: what the file held, what the user leaves, what turnvoiceon
// answers, and the expected outcome, hook calls and whether the no-voices box appears.
struct VoiceCase {
    const char* name;
    bool allowedbefore;
    bool check;   // the state the user leaves the box in
    bool engine;  // turnvoiceon finds voices
    bool allowedafter;
    int hookcalls;
    bool message;
};

TEST(SoundsDialog, TurningTheVoiceOnAndOff) {
    // Only switching the voice from off to on consults turnvoiceon; switching off or leaving it on
    // does not, even with no voices, and a failed switch-on leaves the voice off, shows one box
    // and unticks the checkbox again.
    const VoiceCase cases[] = {
        {"on without voices", false, true, false, false, 1, true},
        {"on with voices", false, true, true, true, 1, false},
        {"off", true, false, true, false, 0, false},
        {"left on", true, true, false, true, 0, false},
    };
    for (const VoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs d(withsounds(c.allowedbefore, true, 0));
        TForm5* f5 = d.form5.get();
        int calls = 0;
        // Replaces the real engine start-up with a counter that answers the case's engine flag.
        f5->turnvoiceon = [&calls, &c] {
            ++calls;
            return c.engine;
        };
        std::vector<std::string> messages;
        d.steps().when([f5] { return active(f5); },
                       [&, f5] {
                           d.steps().acceptmessage(messages);
                           f5->voicecheckbox.setChecked(c.check);
                           // Every case also unticks the Ulvora sounds, to show the other choices
                           // are applied and saved whatever happens to the voice.
                           f5->ulvorasoundschk.setChecked(false);
                           f5->okbitbtn.click();
                       });
        d.form1().soundssubmenu.trigger();

        EXPECT_EQ(calls, c.hookcalls);
        EXPECT_EQ(d.machine().voiceallowed, c.allowedafter);
        // The Voice menu item is enabled exactly when the voice ends up allowed.
        EXPECT_EQ(d.form1().Voicesubmenu.isEnabled(), c.allowedafter);
        // The default is the opposite of the expected value, so a missing key fails.
        EXPECT_EQ(d.settings().readBool("voice", "voiceallowed", !c.allowedafter), c.allowedafter);
        // The other settings are applied and saved all the same.
        EXPECT_FALSE(d.machine().ulvorasounds);
        EXPECT_FALSE(d.settings().readBool("sounds", "ulvorasounds", true));
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{"Can't allow voice, no voices "
                                                                 "are available"}
                                      : std::vector<std::string>{});
        EXPECT_EQ(f5->voicecheckbox.isChecked(), c.allowedafter);
    }
}

// The exception from turnvoiceon leaves OK before anything is applied or saved: the unticked
// sounds reach neither the machine nor the file.
TEST(SoundsDialog, AnEngineFailureWhileTurningTheVoiceOnAppliesAndSavesNothing) {
    Dialogs d(withsounds(false, true, -2500));
    TForm5* f5 = d.form5.get();
    f5->turnvoiceon = []() -> bool { throw std::runtime_error("the engine failed"); };
    d.steps().when([f5] { return active(f5); },
                   [f5] {
                       f5->voicecheckbox.setChecked(true);
                       f5->ulvorasoundschk.setChecked(false);
                       f5->okbitbtn.click();
                   });
    // The menu's handler is called directly so that EXPECT_THROW sees the exception.
    EXPECT_THROW(d.form1().soundssubmenuClick(), std::runtime_error);
    EXPECT_FALSE(d.machine().voiceallowed);
    EXPECT_TRUE(d.machine().ulvorasounds);
    EXPECT_TRUE(d.settings().readBool("sounds", "ulvorasounds", false)) << "nothing saved";
}

// A settings file that cannot be written costs the user only its keeping:
// every choice of the dialog takes effect, and the failure is said once.
TEST(SoundsDialog, ASettingsFileThatCannotBeWrittenStillAppliesEveryChoice) {
    // The settings folder becomes a plain file before the dialog opens, so the save at OK fails.
    Dialogs d(withsounds(true, true, -2500));
    blocksettings(d.form1().settingspath());
    TForm5* f5 = d.form5.get();
    // Catches every box, so a second failure box would show up in texts.
    MessageBoxes boxes;
    d.steps().when([f5] { return active(f5); },
                   [f5] {
                       f5->ulvorasoundschk.setChecked(false);
                       f5->screenreaderchk.setChecked(true);
                       // The echo items are indexed by the EchoMode value.
                       f5->echoitems[static_cast<std::size_t>(EchoMode::words)].setChecked(true);
                       f5->okbitbtn.click();
                   });
    EXPECT_NO_THROW(d.form1().soundssubmenuClick());

    EXPECT_FALSE(d.machine().ulvorasounds);
    EXPECT_EQ(d.form1().keyboard.echomode, EchoMode::words);
    EXPECT_TRUE(d.machine().interfacespeech.screenreader);
    EXPECT_TRUE(d.form1().leavetoscreenreader()) << "the Braille display is left to the reader";
    ASSERT_EQ(boxes.texts.size(), 1u);
    // The one box names the path that failed, which lies under the default executable's folder
    // my.dir.
    EXPECT_NE(boxes.texts[0].find("my.dir"), std::string::npos) << boxes.texts[0];

    // Said once: the same failure at the next change is not said again.
    d.form1().braillekeyboarditem.trigger();
    EXPECT_TRUE(d.form1().braillekeys);
    EXPECT_EQ(boxes.texts.size(), 1u);
}

// Pins the Tab order, the label's buddy, and the slider's 0 to 100 range that positionfor and
// volumefor map onto.
TEST(SoundsDialog, ControlsInTabOrderAndTheLabelLeadsToTheSlider) {
    Dialogs d;
    const TForm5& f5 = *d.form5;
    EXPECT_EQ(nexttabstop(f5.voicecheckbox), &f5.ulvorasoundschk);
    EXPECT_EQ(nexttabstop(f5.ulvorasoundschk), &f5.sndvoltrackbar);
    EXPECT_EQ(nexttabstop(f5.sndvoltrackbar), &f5.screenreaderchk);
    // The echo's choices after the present controls.
    EXPECT_EQ(nexttabstop(f5.screenreaderchk), &f5.echoitems.front());
    EXPECT_EQ(nexttabstop(f5.echoitems.back()), &f5.okbitbtn);
    EXPECT_EQ(nexttabstop(f5.okbitbtn), &f5.cancelbitbtn);
    EXPECT_EQ(f5.sndvolstatic.buddy(), &f5.sndvoltrackbar);
    // The label takes no focus itself; its mnemonic leads to the slider as its buddy.
    EXPECT_EQ(f5.sndvolstatic.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(f5.sndvoltrackbar.minimum(), 0);
    EXPECT_EQ(f5.sndvoltrackbar.maximum(), 100);
    EXPECT_TRUE(f5.okbitbtn.isDefault());
}

}  // namespace
}  // namespace ulvora::testing
