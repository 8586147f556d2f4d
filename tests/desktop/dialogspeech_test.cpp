// What the environment, sounds and About dialogs and the message boxes say,
// in the three languages: on opening, on each Tab, on each change, with the
// keys typed into the real windows and the speech recorded in order, each
// stopspeech in its place.
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/heard.h"
#include "desktop/keys.h"
#include "desktop/speechtrace.h"
#include "dialogs/aboutbox.h"
#include "dialogs/announcer.h"
#include "dialogs/environmentdialog.h"
#include "dialogs/soundsdialog.h"
#include "l10n/owntexts.h"

namespace ulvora::testing {
namespace {

// One window's share: its opening, then what each key sequence brought.
using Heard = std::vector<std::vector<std::string>>;

// A window to listen to: found once it is shown and active, then typed into.
struct Listen {
    // Called by the step's condition only once every earlier window is done, so it may return
    // nullptr or a window that is not yet shown; the action calls it again to get the same window.
    std::function<QWidget*()> find;
    // Each string is one key sequence typed in one go; each adds one entry to the window's Heard
    // after its opening, so a window with n sequences yields n + 1 entries.
    std::vector<std::string> keys;
};

// Message boxes carry the program's name.
std::string boxtitle() {
    // completeBaseName drops only the last suffix, so a program file "ulvora.exe" gives "ulvora";
    // the message box tests expect this as the first thing each box says.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

QWidget* messagebox() {
    // qobject_cast gives nullptr when the active modal widget is no message box (a dialog, or none
    // at all), so a message box Listen waits until a box is really up.
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// The desktop with the menu's dialogs and the message boxes speaking into
// one log.
struct Rig {
    // Order matters: the sound hook is set before the setup is moved into the desktop, the speech
    // output and dialogs are wired to form1 after, and the log is cleared last so nothing said
    // while building counts.
    explicit Rig(DesktopSetup setup = {}) {
        // Replaces any sound hook the caller gave; whatever sound path the desktop asks for, the
        // device writes into this same log, so tones and speech interleave in one order.
        setup.opensounds = [this](const std::filesystem::path&) {
            OpenedSounds opened;
            opened.device = std::make_unique<HeardSound>(log);
            return opened;
        };
        desktop = std::make_unique<Desktop>(std::move(setup));
        TForm1& form1 = *desktop->form1;
        // From here on, the menu's dialogs and the message boxes speak into log.events through the
        // trace.
        form1.speechoutput.set(&speech);
        // Kept only for its lifetime: it announces the message boxes for this machine while the
        // Rig lives.
        boxes = std::make_unique<MessageBoxAnnouncer>(form1.machine);
        form3 = std::make_unique<TForm3>(form1.machine, form1.settingssaver(), &form1);
        form5 = std::make_unique<TForm5>(form1.machine, &form1);
        aboutbox = std::make_unique<TAboutbox>(form1.machine, &form1);
        // form1 holds plain pointers; the Rig owns the dialogs, and the menu items open them
        // through these pointers.
        form1.environmentdialog = form3.get();
        form1.soundsdialog = form5.get();
        form1.aboutbox = aboutbox.get();
        log.events.clear();
    }

    // Members are destroyed in reverse order, so the dialogs go before the desktop; clearing
    // form1's pointers first keeps it from pointing at dialogs already gone.
    ~Rig() {
        TForm1& form1 = *desktop->form1;
        form1.environmentdialog = nullptr;
        form1.soundsdialog = nullptr;
        form1.aboutbox = nullptr;
        form1.speechoutput.set(nullptr);
    }

    // The sound hook captures this, so a copy would log into the wrong Rig.
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    Machine& machine() { return desktop->machine(); }
    TForm1& form1() { return *desktop->form1; }

    std::vector<std::string> since(std::size_t mark) const {
        // mark must not exceed the log's size; the copy holds every event logged after it.
        return {log.events.begin() + static_cast<std::ptrdiff_t>(mark), log.events.end()};
    }

    // Runs `open` (which returns when the last window has closed); each
    // window in turn, once it is active, is heard opening and then typed
    // into, and closed with reject() if the keys left it open. `speaking`
    // false: the windows are expected to say nothing when they open.
    std::vector<Heard> hear(const std::function<void()>& open, const std::vector<Listen>& windows,
                            bool speaking = true) {
        // heard, mark and done are captured by reference in the steps, so they must outlive
        // open(); they do because open() returns only when the last window has closed.
        std::vector<Heard> heard(windows.size());
        std::size_t mark = log.events.size();
        std::size_t done = 0;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            // One step per window; the condition opens the gate for window i only when done == i,
            // so the windows are heard strictly in the order listed.
            desktop->steps.when(
                [&done, i, find = windows[i].find] {
                    // Skipping find() for windows not yet due keeps, for example, a message box
                    // Listen from firing while an earlier window is still being typed into.
                    QWidget* window = done == i ? find() : nullptr;
                    return window != nullptr && window->isVisible() && window->isActiveWindow();
                },
                [&, i] {
                    QWidget* window = windows[i].find();
                    // With speaking, waits up to 2000 ms for the first opening word; with speaking
                    // false, the opening is taken at once and is expected to be empty.
                    if (speaking) {
                        EXPECT_TRUE(QTest::qWaitFor([&] { return log.events.size() > mark; }, 2000))
                            << "the window said something on opening";
                    }
                    settle();
                    // The opening is everything since mark: for a second window this also includes
                    // what was said while the previous one closed, since mark is taken before it
                    // closes.
                    heard[i].push_back(since(mark));
                    KeyTyper typer(window->windowHandle());
                    for (const std::string& keys : windows[i].keys) {
                        // Each sequence's share starts at a fresh mark, so entry k + 1 holds
                        // exactly what sequence k brought.
                        mark = log.events.size();
                        typer.type(keys);
                        settle();
                        heard[i].push_back(since(mark));
                    }
                    mark = log.events.size();
                    // Raising done before closing lets the next window's condition match as soon
                    // as it becomes active.
                    ++done;
                    // Keys such as "esc" or "enter" may already have closed the dialog; reject()
                    // only closes what is still open, and a message box is no QDialog here, so it
                    // is left to its keys.
                    if (auto* dialog = qobject_cast<QDialog*>(window);
                        dialog && dialog->isVisible())
                        dialog->reject();
                });
        }
        open();
        // A window that never became active leaves done short and fails here, after open() has
        // returned.
        EXPECT_EQ(done, windows.size()) << "every window opened";
        return heard;
    }

    HeardLog log;
    // Declared after log because it is built from log.events; member order sets the order of
    // construction.
    SpeechTrace speech{log.events};
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<MessageBoxAnnouncer> boxes;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm5> form5;
    std::unique_ptr<TAboutbox> aboutbox;
};

// The defaults give voice off, Ulvora sounds on and a volume of -2000; the prepare hook writes
// these into the settings file before the desktop reads it.
DesktopSetup inlanguage(int language, bool voiceallowed = false, bool ulvorasounds = true,
                        int sndvolume = -2000) {
    DesktopSetup setup;
    setup.language = language;
    // Captured by value, so the setup stays valid after inlanguage returns.
    setup.prepare = [=](const std::filesystem::path&, SettingsFile& settings) {
        savesettings(settings, voiceallowed, ulvorasounds, sndvolume, false);
    };
    return setup;
}

// Everything said is handed over without waiting, and no accelerator
// marker is read out.
void expectspokenwell(const std::vector<Heard>& windows) {
    for (const Heard& heard : windows)
        for (const auto& step : heard)
            for (const std::string& event : step) {
                // rfind at position 0 tests only the prefix: an event starting with "say:" came
                // from speakandwait, which waits.
                EXPECT_EQ(event.rfind("say:", 0), std::string::npos) << event;
                // Any '&' left in a spoken text is a mnemonic marker that was not stripped.
                EXPECT_EQ(event.find('&'), std::string::npos) << event;
            }
}

std::vector<std::string> now(std::initializer_list<std::string> texts) {
    std::vector<std::string> events;
    for (const std::string& text : texts) events.push_back("now:" + text);
    return events;
}

std::vector<std::string> afterkey(std::initializer_list<std::string> texts) {
    // A key press first cuts the speech, so every answer to a key opens with "stop" before its new
    // words.
    std::vector<std::string> events{"stop"};
    for (const std::string& text : texts) events.push_back("now:" + text);
    return events;
}

// --- The words of each language --------------------------------------------------

struct Words {
    // The language base, as the machine uses it (1000, 2000, 3000); also the suffix of each test's
    // name.
    int language;
    std::string button, checkbox, radio, slider, checked, notchecked, selected, notselected;
    std::string environment, group, ownitem, ok, cancel;
    std::string sounds, voice, ulvorasounds, volume;
    std::string about, product, version, aboutline;
    std::string changesapplied;  // string 6
    std::string contrast, desktopcolours, lightonblack;
    std::string screenreader;
    std::string transcript;                       // the environment dialog's box
    std::string echo, echocharacters, echowords;  // the echo of typed keys
};

// Makes gtest print a failing parameter as its language alone instead of every string in it.
void PrintTo(const Words& w, std::ostream* out) {
    *out << "language " << w.language;
}

// Positional aggregate initialisation: the strings must follow the order of the Words fields
// exactly, or each lands in the wrong field.
const Words kCzech{1000,
                   "tlačítko",
                   "zaškrtávací políčko",
                   "přepínač",
                   "posuvník",
                   "zaškrtnuto",
                   "nezaškrtnuto",
                   "vybráno",
                   "nevybráno",
                   "Nastavení prostředí",
                   "jazyk",
                   "Čeština",
                   "Ok",
                   "Zrušit",
                   "Nastavení zvuků",
                   "Povolit hlas",
                   "Zvuky Ulvory",
                   "Hlasitost zvuků",
                   "O programu",
                   "Překladač Ulvora Basicu",
                   "verze 1.7",
                   "Mluvící počítač s Basicem a textovou hrou, pro nevidomé a slabozraké.",
                   "Provedené změny se projeví až poté, co znovu spustíte program.",
                   "Kontrast",
                   "Barvy pracovní plochy",
                   "Světlé písmo na černé",
                   "Běží odečítač obrazovky",
                   "Ukládat záznam hry do textového souboru",
                   "Ozvěna psaní",
                   "Znaky",
                   "Slova"};
const Words kEnglish{
    2000,
    "button",
    "check box",
    "radio button",
    "slider",
    "checked",
    "not checked",
    "selected",
    "not selected",
    "environment settings",
    "Language",
    "English",
    "OK",
    "Cancel",
    "Sounds settings",
    "Use the voice",
    "Ulvora sounds",
    "Sound volume",
    "About",
    "Ulvora Basic Interpreter",
    "version 1.7",
    "A talking BASIC computer with a text adventure, for blind and partially sighted people.",
    "Your changes will be applied after you restart the program.",
    "Contrast",
    "Colours of the desktop",
    "Light text on black",
    "A screen reader is running",
    "Keep a transcript of each day's play in a text file",
    "Echo of typed keys",
    "Characters",
    "Words"};
const Words kSlovak{3000,
                    "tlačidlo",
                    "začiarkavacie políčko",
                    "prepínač",
                    "posúvač",
                    "začiarknuté",
                    "nezačiarknuté",
                    "vybraté",
                    "nevybraté",
                    "Nastavenie prostredia",
                    "jazyk",
                    "Slovenčina",
                    "Ok",
                    "Zrušiť",
                    "Nastavenie zvukov",
                    "Povoliť hlas",
                    "Zvuky Ulvory",
                    "Hlasitosť zvukov",
                    "O programe",
                    "Prekladač Ulvora Basicu",
                    "verzia 1.7",
                    "Hovoriaci počítač s Basicom a textovou hrou, pre nevidiacich a slabozrakých.",
                    "Vykonané zmeny sa prejavia až po najbližšom spustení programu.",
                    "Kontrast",
                    "Farby pracovnej plochy",
                    "Svetlé písmo na čiernej",
                    "Beží čítač obrazovky",
                    "Ukladať záznam hry do textového súboru",
                    "Ozvena písania",
                    "Znaky",
                    "Slová"};

class DialogSpeech : public ::testing::TestWithParam<Words> {};

// The name generator turns the language base into the test suffix, giving .../1000, .../2000 and
// .../3000.
INSTANTIATE_TEST_SUITE_P(Languages, DialogSpeech, ::testing::Values(kCzech, kEnglish, kSlovak),
                         [](const ::testing::TestParamInfo<Words>& param) {
                             return std::to_string(param.param.language);
                         });

// A button is said as its caption and its role, e.g. "OK, button".
std::string button(const Words& w, const std::string& caption) {
    return caption + ", " + w.button;
}

// --- One control ----------------------------------------------------------------------

TEST(ControlAnnouncement, NameRoleAndValueWithTheMarkerReadAsTheCaptionShowsIt) {
    QWidget window;
    QGroupBox group("&jazyk", &window);
    QRadioButton radio(QString::fromUtf8("Čeština"), &group);
    radio.setChecked(true);
    // "&&" shows a single '&' and "&p" marks the accelerator, so the caption reads "Salt & pepper"
    // and the spoken text must do the same.
    QCheckBox box("Salt && &pepper", &window);
    QLabel label("Vo&lume", &window);
    QSlider slider(&window);
    slider.setRange(0, 10);
    slider.setValue(7);
    // The slider has no text of its own; through the buddy it takes the label's "Volume" with the
    // marker removed.
    label.setBuddy(&slider);
    QPushButton ok("&OK", &window);
    QPushButton plain("Close", &window);

    const struct {
        const QWidget* control;
        int languagebase;
        std::string focus;  // UTF-8
        std::string change;
    } cases[] = {
        {&radio, 1000, "jazyk, Čeština, přepínač, vybráno", "vybráno"},
        {&box, 2000, "Salt & pepper, check box, not checked", "not checked"},
        {&slider, 3000, "Volume, posúvač, 7", "7"},
        {&ok, 2000, "OK, button", ""},
        {&plain, 4000, "Close, button", ""},  // a language without words: English
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        EXPECT_EQ(toUtf8(controlannouncement(*c.control, c.languagebase)), c.focus);
        EXPECT_EQ(toUtf8(changeannouncement(*c.control, c.languagebase)), c.change);
    }
}

// --- The environment dialog -------------------------------------------------------

TEST_P(DialogSpeech, TheEnvironmentDialogSaysItsTitleAndEachControlWithItsRoleAndValue) {
    const Words& w = GetParam();
    Rig rig(inlanguage(w.language));
    TForm3* f3 = rig.form3.get();
    // The language radio that has the focus when the dialog opens; the last Tab comes back round
    // to it.
    const std::string item = w.group + ", " + w.ownitem + ", " + w.radio + ", " + w.selected;
    const std::string colours =
        w.contrast + ", " + w.desktopcolours + ", " + w.radio + ", " + w.selected;
    const auto heard =
        rig.hear([&rig] { rig.form1().environmentsubmenu.trigger(); },
                 {{[f3] { return f3; }, {"tab", "tab", "tab", "tab", "tab", "esc"}}});

    // Opening plus six keys gives seven entries: Tab walks language, colours, transcript, OK,
    // Cancel and back to the language; Esc only cuts the speech and closes the dialog.
    EXPECT_EQ(heard, (std::vector<Heard>{{
                         now({w.environment, item}),
                         afterkey({colours}),
                         afterkey({w.transcript + ", " + w.checkbox + ", " + w.checked}),
                         afterkey({button(w, w.ok)}),
                         afterkey({button(w, w.cancel)}),
                         afterkey({item}),
                         {"stop"},
                     }}));
    expectspokenwell(heard);
}

// The second group of radio buttons speaks as the first: an arrow key moves
// to the next colours and chooses them, and the choice is said as a radio
// button's; the colours are kept only at OK.
TEST_P(DialogSpeech, ChoosingColoursIsSaidAsARadioButtonChoice) {
    const Words& w = GetParam();
    Rig rig(inlanguage(w.language));
    TForm3* f3 = rig.form3.get();
    // Tab reaches the colours group, Down both moves and chooses, Enter presses OK.
    const auto heard = rig.hear([&rig] { rig.form1().environmentsubmenu.trigger(); },
                                {{[f3] { return f3; }, {"tab", "down", "enter"}}});
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_EQ(heard[0].size(), 4u);
    EXPECT_EQ(heard[0][1], afterkey({w.contrast + ", " + w.desktopcolours + ", " + w.radio + ", " +
                                     w.selected}));
    EXPECT_EQ(heard[0][2],
              afterkey({w.contrast + ", " + w.lightonblack + ", " + w.radio + ", " + w.selected}));
    EXPECT_EQ(heard[0][3], (std::vector<std::string>{"stop"})) << "OK closes without a word";
    // Read back from the settings file: the choice is stored only because OK was pressed.
    EXPECT_EQ(readcontrast(SettingsFile(rig.form1().settingspath())), Contrast::lightonblack);
    expectspokenwell(heard);
}

// An arrow key both moves to the next language and chooses it: the dialog
// takes the new language at once, and so do the words that say the choice.
TEST(DialogSpeechEnvironment, ChoosingALanguageSaysItInTheLanguageChosen) {
    const struct {
        int from;
        const char* key;
        // The words expected after the change are those of the language chosen, not of the one the
        // dialog opened in.
        const Words& to;
        std::string item;
    } cases[] = {
        {1000, "down", kEnglish, "English"},
        {2000, "down", kSlovak, "Slovenčina"},
        {3000, "up", kEnglish, "English"},
        {2000, "up", kCzech, "Čeština"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + c.key);
        // A fresh Rig per case, so a language chosen in one case never carries into the next.
        Rig rig(inlanguage(c.from));
        TForm3* f3 = rig.form3.get();
        const Words& w = c.to;
        const auto heard =
            rig.hear([&rig] { rig.form1().environmentsubmenu.trigger(); },
                     {{[f3] { return f3; }, {c.key, "enter"}}, {messagebox, {"tab", "enter"}}});
        ASSERT_EQ(heard.size(), 2u);
        ASSERT_EQ(heard[0].size(), 3u);
        EXPECT_EQ(heard[0][1],
                  afterkey({w.group + ", " + c.item + ", " + w.radio + ", " + w.selected}));
        EXPECT_EQ(heard[0][2], (std::vector<std::string>{"stop"}));
        // Its OK button is Qt's own, the same in every language.
        EXPECT_EQ(
            heard[1],
            (Heard{now({boxtitle(), w.changesapplied, button(w, "OK")}), {"stop"}, {"stop"}}));
        expectspokenwell(heard);
    }
}

TEST(DialogSpeechEnvironment, WithNoLanguageChosenTheFirstIsNotSelectedUntilSpaceChoosesIt) {
    Rig rig(inlanguage(2000));
    // Set after the desktop has started, so the dialog opens with no radio button matching the
    // base.
    rig.machine().languagebase = 500;  // below every language: none is chosen
    TForm3* f3 = rig.form3.get();
    const auto heard = rig.hear([&rig] { rig.form1().environmentsubmenu.trigger(); },
                                {{[f3] { return f3; }, {"space"}}});
    // The words follow the language base: English for one the table lacks,
    // Czech once Čeština is chosen.
    EXPECT_EQ(heard,
              (std::vector<Heard>{{
                  now({"environment settings", "Language, Čeština, radio button, not selected"}),
                  afterkey({"vybráno"}),
              }}));
    expectspokenwell(heard);
}

// --- The sounds dialog -----------------------------------------------------------------

TEST_P(DialogSpeech, TheSoundsDialogSaysEachControlAndEachChangeAtOnce) {
    const Words& w = GetParam();
    // Voice off, Ulvora sounds on, volume -2000, which the slider shows as 80.
    Rig rig(inlanguage(w.language, false, true, -2000));
    TForm5* f5 = rig.form5.get();
    const auto heard = rig.hear([&rig] { rig.form1().soundssubmenu.trigger(); },
                                {{[f5] { return f5; },
                                  {"space", "tab", "tab", "left", "+shift tab -shift", "space",
                                   "tab", "tab", "down", "tab", "tab", "esc"}}});

    const std::string ulvorasounds = w.ulvorasounds + ", " + w.checkbox + ", ";
    // One step left on the slider: it says 79, and the tone is played at -2100 just before, so
    // each slider step is 100 in volume here.
    const std::string tone = "tone 1000 oct1 100ms vol-2100";
    EXPECT_EQ(heard,
              (std::vector<Heard>{{
                  now({w.sounds, w.voice + ", " + w.checkbox + ", " + w.notchecked}),
                  afterkey({w.checked}),
                  afterkey({ulvorasounds + w.checked}),
                  afterkey({w.volume + ", " + w.slider + ", 80"}),
                  {"stop", tone, "now:79"},
                  {"stop", "stop", "now:" + ulvorasounds + w.checked},
                  // Off: the slider is disabled and Tab passes it by.
                  afterkey({w.notchecked}),
                  afterkey({w.screenreader + ", " + w.checkbox + ", " + w.notchecked}),
                  // The echo's choices: the chosen one, then the next.
                  afterkey({w.echo + ", " + w.echocharacters + ", " + w.radio + ", " + w.selected}),
                  afterkey({w.echo + ", " + w.echowords + ", " + w.radio + ", " + w.selected}),
                  afterkey({button(w, w.ok)}),
                  afterkey({button(w, w.cancel)}),
                  {"stop"},
              }}));
    expectspokenwell(heard);
}

TEST(DialogSpeechSounds, AValueTheProgramSetsBeforeOpeningIsSaidOnlyAsPartOfTheOpening) {
    // Voice on, Ulvora sounds off, volume 0: both values come from the settings and are said only
    // in the opening; with sounds off the slider is skipped.
    Rig rig(inlanguage(2000, true, false, 0));
    TForm5* f5 = rig.form5.get();
    const auto heard = rig.hear([&rig] { rig.form1().soundssubmenu.trigger(); },
                                {{[f5] { return f5; }, {"tab", "tab"}}});
    EXPECT_EQ(heard, (std::vector<Heard>{{
                         now({"Sounds settings", "Use the voice, check box, checked"}),
                         afterkey({"Ulvora sounds, check box, not checked"}),
                         afterkey({"A screen reader is running, check box, not checked"}),
                     }}));
}

TEST(DialogSpeechSounds, EachOpeningSaysTheFocusedControlAgain) {
    // With sounds on the slider is in the round, so seven Tabs pass every control once and come
    // back to the voice checkbox.
    Rig rig(inlanguage(2000, false, true, 0));
    TForm5* f5 = rig.form5.get();
    const auto open = [&rig] { rig.form1().soundssubmenu.trigger(); };
    const auto first =
        rig.hear(open, {{[f5] { return f5; }, {"tab", "tab", "tab", "tab", "tab", "tab", "tab"}}});
    // No keys: only the opening is recorded, and it must be the first opening word for word.
    const auto second = rig.hear(open, {{[f5] { return f5; }, {}}});
    const auto opening = now({"Sounds settings", "Use the voice, check box, not checked"});
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(first[0].size(), 8u);
    EXPECT_EQ(first[0][0], opening);
    EXPECT_EQ(first[0][4], afterkey({"Echo of typed keys, Characters, radio button, selected"}));
    EXPECT_EQ(first[0][7], afterkey({"Use the voice, check box, not checked"})) << "round again";
    EXPECT_EQ(second, (std::vector<Heard>{{opening}}));
}

// --- With a screen reader running -------------------------------------------------------

// The screen reader says the dialogs; the program's voice keeps quiet, and
// a key still silences whatever it was saying.
TEST(DialogSpeechScreenReader, NoDialogNorMessageBoxSpeaksAndKeysStillCut) {
    DesktopSetup setup = inlanguage(2000, false, true, 0);
    // Replaces the prepare hook from inlanguage but keeps its language; the settings also mark a
    // screen reader as running.
    setup.prepare = [](const std::filesystem::path&, SettingsFile& settings) {
        savesettings(settings, false, true, 0, false);
        writescreenreader(settings, true);
    };
    Rig rig(std::move(setup));
    ASSERT_TRUE(rig.machine().interfacespeech.screenreader) << "read at start-up";
    TForm3* f3 = rig.form3.get();
    TForm5* f5 = rig.form5.get();
    TAboutbox* about = rig.aboutbox.get();
    // With the program's voice quiet, each key press leaves just the cut.
    const std::vector<std::string> stop{"stop"};
    const struct {
        const char* name;
        std::function<void()> open;
        Listen window;
        Heard heard;
    } cases[] = {
        {"environment",
         [&rig] { rig.form1().environmentsubmenu.trigger(); },
         {[f3] { return f3; }, {"tab", "tab", "tab"}},
         {{}, stop, stop, stop}},
        {"sounds",
         [&rig] { rig.form1().soundssubmenu.trigger(); },
         {[f5] { return f5; }, {"space", "tab", "tab", "left", "tab"}},
         {{}, stop, stop, stop, {"stop", "tone 1000 oct1 100ms vol-100"}, stop}},
        {"about",
         [&rig] { rig.form1().aboutsubmenu.trigger(); },
         {[about] { return about; }, {"tab"}},
         {{}, stop}},
        {"message",
         [&rig] { rig.desktop->host.showMessage("Cannot read data.dta"); },
         {messagebox, {"tab"}},
         {{}, stop}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run in turn on one Rig; speaking false tells hear not to wait for an opening
        // word.
        EXPECT_EQ(rig.hear(c.open, {c.window}, false), std::vector<Heard>{c.heard});
    }
}

// --- The About box -----------------------------------------------------------------------

TEST_P(DialogSpeech, TheAboutBoxReadsWhatItShowsThenItsButton) {
    const Words& w = GetParam();
    Rig rig(inlanguage(w.language));
    TAboutbox* about = rig.aboutbox.get();
    const auto heard = rig.hear([&rig] { rig.form1().aboutsubmenu.trigger(); },
                                {{[about] { return about; }, {"tab", "enter"}}});
    // The opening reads the title, the three lines shown and then the button, with nothing
    // between.
    EXPECT_EQ(heard, (std::vector<Heard>{{
                         now({w.about, w.product, w.version, w.aboutline, button(w, w.ok)}),
                         // The only control: Tab stays on it and says nothing new.
                         {"stop"},
                         {"stop"},
                     }}));
    // Enter pressed the OK button, so the box was accepted and not rejected by hear.
    EXPECT_EQ(about->result(), QDialog::Accepted);
    expectspokenwell(heard);
}

// --- Message boxes ------------------------------------------------------------------------

TEST_P(DialogSpeech, EveryMessageBoxReadsItsTitleItsTextAndItsButton) {
    const Words& w = GetParam();
    Rig rig(inlanguage(w.language));
    Machine& machine = rig.machine();
    const struct {
        std::string text;  // Windows-1250
        bool error;
    } cases[] = {
        {machine.getstring(6), false},
        {machine.getstring(18), false},
        {machine.getstring(40), false},
        {machine.getstring(43) + " Eva", false},
        {owntext(OwnText::SystemVoiceFailed, w.language) + "\nno answer", false},
        {"Cannot write ram.dat: Permission denied", true},
    };
    for (const auto& c : cases) {
        // The texts are in the program's encoding; toUtf8 turns them into what the log holds.
        SCOPED_TRACE(toUtf8(c.text));
        const auto heard = rig.hear(
            [&] {
                // An error takes a QString, so the text is converted with qtext; a message takes
                // the string as it is.
                if (c.error)
                    rig.desktop->host.showerror(qtext(c.text));
                else
                    rig.desktop->host.showMessage(c.text);
            },
            {{messagebox, {"tab", "enter"}}});
        EXPECT_EQ(heard, (std::vector<Heard>{{
                             now({boxtitle(), toUtf8(c.text), button(w, "OK")}),
                             {"stop"},
                             {"stop"},
                         }}));
        expectspokenwell(heard);
    }
}

TEST(DialogSpeechMessages, TurningTheVoiceOnWithoutVoicesSaysWhyInTheBoxThatFollows) {
    Rig rig(inlanguage(2000, false, true, 0));
    TForm5* f5 = rig.form5.get();
    // The hook reports that the voice could not be turned on, so checking the voice and pressing
    // OK leads to a message box.
    f5->turnvoiceon = [] { return false; };
    const auto heard =
        rig.hear([&rig] { rig.form1().soundssubmenu.trigger(); },
                 {{[f5] { return f5; }, {"space", "enter"}}, {messagebox, {"enter"}}});
    ASSERT_EQ(heard.size(), 2u);
    ASSERT_FALSE(heard[1].empty());
    // The box's opening is its title, the reason and its button, three entries in all.
    ASSERT_EQ(heard[1][0].size(), 3u);
    EXPECT_EQ(heard[1][0][1], "now:Can't allow voice, no voices are available");
    EXPECT_EQ(heard[1][0][2], "now:OK, button");
}

}  // namespace
}  // namespace ulvora::testing
