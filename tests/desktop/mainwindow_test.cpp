// The main window on the real widgets: start-up, the menu, the program run
// and the ways of ending.
#include <qpa/qwindowsysteminterface.h>

#include <QFontMetrics>
#include <QMenuBar>
#include <QTest>
#include <csignal>

#include "desktop/desktop.h"
#include "platform/terminationsignals.h"
#include "speech/espeakengine.h"

namespace ulvora::testing {
namespace {

// --- Start-up --------------------------------------------------------------

TEST(MainWindowStartup, TheScreenHoldsTwentyFourEmptyLines) {
    // A default setup builds the whole window; start-up must leave the memo and the machine's own
    // copy of the screen in step, both 24 rows.
    Desktop d;
    const QTextDocument& document = *d.form1->printmemo.document();
    // Asserted first so the loop below never reads past the document's end when the block count is
    // wrong.
    ASSERT_EQ(document.blockCount(), 24);
    for (int n = 0; n < 24; ++n) EXPECT_EQ(d.row(n), "") << "row " << n;
    // The machine keeps the screen as 24 strings; a vector of 24 default strings, each empty, must
    // match it.
    EXPECT_EQ(d.machine().printmemo, std::vector<std::string>(24));
    EXPECT_EQ(d.machine().cursor.row(), 0);
    EXPECT_EQ(d.machine().cursor.column(), 0);
}

TEST(MainWindowStartup, ThePrintmemoIsAReadOnlyUnwrappedMonospacedView) {
    Desktop d;
    const QPlainTextEdit& memo = d.form1->printmemo;
    EXPECT_TRUE(memo.isReadOnly());
    EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::NoWrap);
    const QFontMetrics metrics(memo.font());
    // The sample has a narrow letter, a wide letter, a point, a letter with a caron and a space;
    // each must advance as far as 'M', so every column lines up.
    for (const QChar c : QString::fromUtf8("iW.Ž ")) {
        EXPECT_EQ(metrics.horizontalAdvance(c), metrics.horizontalAdvance('M'))
            << "every column as wide";
    }
    // The memo fills the window as its central widget, with nothing else around it.
    EXPECT_EQ(d.form1->centralWidget(), &memo);
}

// One row of the title table: the executable path given to the setup, the language code and the
// window title expected for both.
struct TitleCase {
    const char* executable;
    int language;
    const char* title;
};

TEST(MainWindowStartup, TheTitleIsTheExecutableNameWithoutItsExtension) {
    // "my.dir/game.exe" gives "game": the dot in the folder name is not taken as an extension.
    // "bin/ulvora" has none and stays whole. The suffix follows the language code.
    const TitleCase cases[] = {
        {"my.dir/game.exe", 2000, "game - Ulvora Basic Interpreter"},
        {"bin/ulvora", 1000, "ulvora - Překladač Ulvora Basicu"},
        {"basic.exe", 3000, "basic - Prekladač Ulvora Basicu"},
    };
    for (const TitleCase& c : cases) {
        // A fresh setup and Desktop for each case, since the title is set once, at start-up.
        DesktopSetup setup;
        setup.executable = c.executable;
        setup.language = c.language;
        Desktop d(std::move(setup));
        EXPECT_EQ(d.form1->windowTitle().toStdString(), c.title) << c.executable;
    }
}

// The expected caption of each menu and item for one language code; '&' marks the letter Qt
// underlines and uses as the mnemonic.
struct LanguageMenus {
    int language;
    const char* program;
    const char* start;
    const char* exit;
    const char* settings;
    const char* braille;
    const char* sounds;
    const char* voice;
    const char* sapi5;
    const char* environment;
    const char* help;
    const char* about;
};

// gtest calls this to name a failing parameter, so a failure shows its language code instead of
// the struct's raw bytes.
void PrintTo(const LanguageMenus& m, std::ostream* out) {
    *out << "language " << m.language;
}

class MenuCaptions : public ::testing::TestWithParam<LanguageMenus> {};

// Menus are compared through title() and items through text(), both with the '&' left in.
TEST_P(MenuCaptions, FollowTheStringTableWithTheirSuffixes) {
    const LanguageMenus& m = GetParam();
    DesktopSetup setup;
    setup.language = m.language;
    Desktop d(std::move(setup));
    TForm1& f = *d.form1;
    EXPECT_EQ(f.Programmenu.title().toStdString(), m.program);
    EXPECT_EQ(f.Startsubmenu.text().toStdString(), m.start);
    EXPECT_EQ(f.exitsubmenu.text().toStdString(), m.exit);
    EXPECT_EQ(f.settingsmenu.title().toStdString(), m.settings);
    EXPECT_EQ(f.braillekeyboarditem.text().toStdString(), m.braille);
    EXPECT_EQ(f.soundssubmenu.text().toStdString(), m.sounds);
    EXPECT_EQ(f.Voicesubmenu.text().toStdString(), m.voice);
    EXPECT_EQ(f.usesapi5submenu.text().toStdString(), m.sapi5);
    EXPECT_EQ(f.environmentsubmenu.text().toStdString(), m.environment);
    EXPECT_EQ(f.helpmenu.title().toStdString(), m.help);
    EXPECT_EQ(f.aboutsubmenu.text().toStdString(), m.about);
}

// One parameter per language code; in each, items that open a dialog keep their "..." suffix and
// the SAPI5 item keeps its mnemonic on the P.
INSTANTIATE_TEST_SUITE_P(
    Languages, MenuCaptions,
    ::testing::Values(LanguageMenus{1000, "&Program", "&Spustit", "Kon&ec", "Na&stavení",
                                    "&Braillská klávesnice", "&Zvuky...", "&Hlas...",
                                    "Používat hlas SA&PI5", "Prostř&edí...", "Ná&pověda",
                                    "O progr&amu"},
                      LanguageMenus{2000, "&Program", "&Start", "&Exit", "&Settings",
                                    "&Braille keyboard", "&Sounds...", "&Voice...",
                                    "Use SA&PI5 voice", "&Environment...", "Hel&p", "&About"},
                      LanguageMenus{3000, "&Program", "&Spustiť", "Koni&ec", "Na&stavenia",
                                    "&Braillská klávesnica", "&Zvuky...", "&Hlas...",
                                    "Používať hlas SA&PI5", "Prostr&edie...", "&Pomoc",
                                    "O progr&ame"}),
    [](const ::testing::TestParamInfo<LanguageMenus>& param) {
        // The generated test name ends in the language number, for example ".../2000".
        return std::to_string(param.param.language);
    });

TEST(MainWindowMenu, ItemsSitInTheirMenusWithFixedShortcutsAndMarks) {
    Desktop d;
    TForm1& f = *d.form1;
    // The menu that must hold the item, the item, its expected shortcut in Qt's portable text, and
    // whether it is a checkable item in a group.
    struct Item {
        QMenu* menu;
        QAction* item;
        const char* shortcut;
        bool radio;
    };
    // Listed in the order each menu shows them; an empty shortcut text gives an empty
    // QKeySequence, so Exit and About must have none.
    const Item items[] = {
        {&f.Programmenu, &f.Startsubmenu, "Ctrl+S", false},
        {&f.Programmenu, &f.exitsubmenu, "", false},
        {&f.settingsmenu, &f.braillekeyboarditem, "Ctrl+B", true},
        {&f.settingsmenu, &f.soundssubmenu, "Ctrl+D", false},
        {&f.settingsmenu, &f.Voicesubmenu, "Ctrl+H", false},
        {&f.settingsmenu, &f.usesapi5submenu, "Ctrl+P", true},
        {&f.settingsmenu, &f.environmentsubmenu, "Ctrl+E", false},
        {&f.settingsmenu, &f.largertextitem, "Ctrl++", false},
        {&f.settingsmenu, &f.smallertextitem, "Ctrl+-", false},
        {&f.settingsmenu, &f.defaulttextitem, "Ctrl+0", false},
        {&f.helpmenu, &f.aboutsubmenu, "", false},
    };
    // One expected list per menu (0 Program, 1 Settings, 2 Help), filled in table order.
    QList<QAction*> expectedOrder[3];
    for (const Item& i : items) {
        SCOPED_TRACE(i.item->objectName().toStdString());
        EXPECT_EQ(i.item->shortcut(), QKeySequence(QString::fromLatin1(i.shortcut)));
        // Only the Braille keyboard and SAPI5 items are checkable; every other item must not be.
        EXPECT_EQ(i.item->isCheckable(), i.radio);
        if (i.radio) {
            // Asserted so the next line never dereferences a null group.
            ASSERT_NE(i.item->actionGroup(), nullptr);
            EXPECT_TRUE(i.item->actionGroup()->isExclusive()) << "drawn with a radio mark";
        }
        // Any menu that is neither Program nor Settings lands at index 2, Help.
        const int menu = i.menu == &f.Programmenu ? 0 : i.menu == &f.settingsmenu ? 1 : 2;
        expectedOrder[menu].push_back(i.item);
    }
    // The Program menu is compared whole, so it must hold no separator.
    EXPECT_EQ(f.Programmenu.actions(), expectedOrder[0]);
    // A separator sets the text size items apart.
    QList<QAction*> settingsitems;
    // Separators are dropped before comparing, so only the order of the real items is checked.
    for (QAction* item : f.settingsmenu.actions())
        if (!item->isSeparator()) settingsitems.push_back(item);
    EXPECT_EQ(settingsitems, expectedOrder[1]);
    // The key list (F1) before About.
    EXPECT_EQ(f.helpmenu.actions(), QList<QAction*>{&f.keysitem} + expectedOrder[2]);
    // The menu bar holds exactly these three menus, in this order.
    EXPECT_EQ(f.menuBar()->actions(),
              (QList<QAction*>{f.Programmenu.menuAction(), f.settingsmenu.menuAction(),
                               f.helpmenu.menuAction()}));
}

// engine says whether the factory yields a speech engine, and file whether a settings file is
// written before start. The next three are the values written and read back. voiceEnabled is the
// expected state of the Voice item.
struct SettingsCase {
    const char* name;
    bool engine;
    bool file;
    bool voiceallowed;
    bool sapi5;
    bool braillekeys;
    bool voiceEnabled;
};

TEST(MainWindowStartup, SettingsSetTheValuesTheMarksAndTheVoiceItem) {
    // The second row shows that without a file, speech is allowed once the engine starts. The
    // fourth shows that choosing the system voice leaves the Voice item disabled though speech is
    // allowed.
    const SettingsCase cases[] = {
        {"first start: no engine, speech not allowed", false, false, false, false, false, false},
        {"first start: the engine starts, speech allowed", true, false, true, false, false, true},
        {"speech allowed, older engine", true, true, true, false, false, true},
        {"speech allowed, system voice", true, true, true, true, false, false},
        {"speech not allowed, Braille keys on", true, true, false, false, true, false},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopSetup setup;
        if (!c.engine) {
            // A factory that returns null leaves the window with no speech engine, so speech stays
            // off in the first row.
            setup.createengine = [](Host&, std::function<Mixer*()>) -> std::unique_ptr<ITTSEnum> {
                return nullptr;
            };
        }
        // prepare runs before the window starts; with file false it writes nothing and start-up
        // falls back on its defaults.
        setup.prepare = [&c](const std::filesystem::path&, SettingsFile& settings) {
            if (!c.file) return;
            // The -2500 written here comes back below as sndvolume.
            savesettings(settings, c.voiceallowed, false, -2500, c.braillekeys);
            writesapi5(settings, c.sapi5);
        };
        Desktop d(std::move(setup));
        TForm1& f = *d.form1;
        EXPECT_EQ(d.machine().voiceallowed, c.voiceallowed);
        EXPECT_EQ(f.usesapi5submenu.isChecked(), c.sapi5);
        // The SAPI5 mark, sapi5inuse and voiceready all follow the one saved SAPI5 flag.
        EXPECT_EQ(f.speechengines.sapi5inuse, c.sapi5);
        EXPECT_EQ(f.speechengines.voiceready, c.sapi5);
        EXPECT_EQ(f.braillekeyboarditem.isChecked(), c.braillekeys);
        EXPECT_EQ(f.braillekeys, c.braillekeys);
        EXPECT_EQ(f.Voicesubmenu.isEnabled(), c.voiceEnabled);
        EXPECT_FALSE(f.runstarted);
        // Without a file, the program's own sounds are on at volume 0; with one, both come from
        // what prepare wrote.
        EXPECT_EQ(d.machine().ulvorasounds, !c.file);
        EXPECT_EQ(d.machine().sndvolume, c.file ? -2500 : 0);
        // Start-up writes the settings back beside the default executable. The read defaults to
        // true, so a missing key passes only in rows where speech is allowed.
        const SettingsFile written(settingsPathFor(d.folder / "my.dir/game.exe"));
        ASSERT_TRUE(written.exists());
        EXPECT_EQ(written.readBool("voice", "voiceallowed", true), c.voiceallowed);
    }
}

TEST(MainWindowStartup, TheMemoryImageComesFromRamDat) {
    // A full image with its first, a middle and its last byte set, so a short or offset read fails
    // one of the checks.
    std::string image(kRamSize, '\0');
    image[0] = 1;
    image[300] = 77;
    image[kRamSize - 1] = 9;
    DesktopSetup setup;
    setup.prepare = [&](const std::filesystem::path& folder, SettingsFile&) {
        writefile(folder / "ram.dat", image);
    };
    Desktop d(std::move(setup));
    EXPECT_EQ(d.machine().peek(0), 1);
    EXPECT_EQ(d.machine().peek(300), 77);
    // peek takes a double, hence the cast of the last address.
    EXPECT_EQ(d.machine().peek(static_cast<double>(kRamSize - 1)), 9);
    // A byte left zero must read zero, so the image is not only filled at its ends.
    EXPECT_EQ(d.machine().peek(1), 0);
}

TEST(MainWindowStartupDeathTest, AMissingWaveBankIsReportedAndEndsTheProcess) {
    DesktopSetup setup;
    setup.language = 2000;
    setup.opensounds = nullptr;  // the program's own sound output
    // The process ends before the desktop could remove its folder.
    const std::filesystem::path folder = freshfolder();
    setup.folder = folder;
    // The body runs in a forked child; only what it writes to stderr and its exit code reach the
    // parent.
    EXPECT_EXIT(
        {
            Steps steps;
            steps.when(
                [] {
                    // Waits until a message box is the modal widget, which is how start-up reports
                    // the missing bank.
                    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
                },
                [] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    // The box text goes to stderr so the death test's pattern can match it; after
                    // accept, start-up ends the child with code 1.
                    std::fprintf(stderr, "message: %s\n", box->text().toStdString().c_str());
                    box->accept();
                });
            Desktop d(std::move(setup));
        },
        ::testing::ExitedWithCode(1), "message: Can't find the file sounds\\.dat");
    // Checked in the parent: the child ended before any memory image was written.
    EXPECT_FALSE(std::filesystem::exists(folder / "ram.dat")) << "nothing is saved";
    std::filesystem::remove_all(folder);
}

TEST(MainWindowStartup, TheWaveBankPlaysThroughTheSoundOutputAndSilenceIsSaidOnce) {
    // The bank comes from the build's run folder and is copied into the test folder in prepare.
    const auto bank = std::filesystem::path(ULVORA_RUN_DIR) / "sounds.dat";
    ASSERT_TRUE(std::filesystem::exists(bank)) << "the build generates " << bank;
    Steps steps;
    std::vector<std::string> messages;
    // From here on, each message box is accepted and its text collected in messages.
    steps.acceptmessage(messages);
    DesktopSetup setup;
    setup.language = 2000;
    setup.opensounds = nullptr;
    setup.prepare = [&](const std::filesystem::path& folder, SettingsFile&) {
        std::filesystem::copy_file(bank, folder / "sounds.dat");
    };
    bool played = false;
    // The program plays a tone and a click; the flag shows it ran through both without blocking.
    setup.program = [&](Machine& m) {
        m.sound({1000}, 20, 1);
        m.click(1);
        played = true;
    };
    Desktop d(std::move(setup));
    // The tests run the silent driver: nothing is heard, and the user is told.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("sounds will not be heard"), std::string::npos) << messages[0];
    EXPECT_TRUE(d.form1->sounddev.isOpen());
    // The bank was loaded by name: snd11 is found, snd99 is not.
    EXPECT_TRUE(d.form1->sounddev.hasWave("snd11"));
    EXPECT_FALSE(d.form1->sounddev.hasWave("snd99"));
    d.form1->Startsubmenu.trigger();
    EXPECT_TRUE(played);
    // Playing sounds during the run adds no message: silence is said once, at start-up.
    EXPECT_EQ(messages.size(), 1u);
}

TEST(MainWindowStartup, AVoiceEngineWhoseLibraryCannotBeOpenedIsSaidOnceAndTheProgramRunsOn) {
    Steps steps;
    std::vector<std::string> messages;
    steps.acceptmessage(messages);
    DesktopSetup setup;
    setup.language = 2000;
    setup.prepare = [](const std::filesystem::path&, SettingsFile& settings) {
        // Speech is allowed, so start-up tries to open the engine and must report the failure.
        savesettings(settings, true, false, 0, false);  // speech allowed
    };
    setup.createengine = [](Host& host, std::function<Mixer*()> audiodest) {
        // A library file name that cannot be loaded, so opening the engine fails and its reason
        // reaches the message.
        return openEspeakEngine(host, std::move(audiodest), "libespeak-ng-missing.so.1");
    };
    bool ran = false;
    setup.program = [&ran](Machine&) { ran = true; };
    Desktop d(std::move(setup));
    ASSERT_EQ(messages.size(), 1u);
    // rfind from position 0 returning 0 means the message starts with this text.
    EXPECT_EQ(messages[0].rfind("Ulvora cannot speak", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("cannot open libespeak-ng-missing.so.1"), std::string::npos)
        << messages[0];
    // The failed engine is not kept; the program then runs without one.
    EXPECT_EQ(d.form1->speechengines.ttsenum, nullptr);
    d.form1->Startsubmenu.trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(messages.size(), 1u);
}

// --- The program run -----------------------------------------------------

struct ItemState {
    // What the item is called in failure output, the item itself, and whether it stays enabled
    // while a program runs.
    const char* name;
    QAction* item;
    bool enabledDuringRun;
};

// Built anew on each call, always in the same order, so indices line up across the snapshots
// below. Help is its menu action, which covers the whole menu.
std::vector<ItemState> runitems(TForm1& f) {
    return {
        {"Start", &f.Startsubmenu, false},
        {"Exit", &f.exitsubmenu, true},
        {"Braille keyboard", &f.braillekeyboarditem, true},
        {"Sounds", &f.soundssubmenu, false},
        {"Voice", &f.Voicesubmenu, false},
        {"Use SAPI5 voice", &f.usesapi5submenu, false},
        {"Environment", &f.environmentsubmenu, false},
        {"Help menu", f.helpmenu.menuAction(), false},
    };
}

TEST(ProgramRun, SixItemsAreDisabledWhileTheProgramRunsAndEnabledAfter) {
    std::string answer;
    std::vector<std::pair<std::string, bool>> seenInProgram;
    std::vector<std::pair<std::string, bool>> seenAtInput;
    // Set only after construction, because the program lambda needs the window; the program first
    // runs at the trigger below, after it is set.
    Desktop* desktop = nullptr;
    DesktopSetup setup;
    setup.prepare = [](const std::filesystem::path&, SettingsFile& settings) {
        // Speech is not allowed, so the Voice item starts disabled, as checked below.
        savesettings(settings, false, true, 0, false);
    };
    setup.program = [&](Machine& m) {
        for (const ItemState& s : runitems(*desktop->form1))
            seenInProgram.emplace_back(s.name, s.item->isEnabled());
        // Blocks the run until the input window is answered; the step below answers it.
        m.inputstr(answer, 0);
    };
    Desktop d(std::move(setup));
    desktop = &d;
    ASSERT_FALSE(d.form1->Voicesubmenu.isEnabled()) << "speech is not allowed";
    // While the input window is open, the items are read a second time and then "abc" and Return
    // are typed into the field.
    d.steps.when([&] { return d.form2->isVisible(); },
                 [&] {
                     for (const ItemState& s : runitems(*d.form1))
                         seenAtInput.emplace_back(s.name, s.item->isEnabled());
                     QTest::keyClicks(&d.form2->inputedit, "abc");
                     QTest::keyClick(&d.form2->inputedit, Qt::Key_Return);
                 });
    // trigger returns only after the run ends, so everything below sees the finished run.
    d.form1->Startsubmenu.trigger();

    const std::vector<ItemState> items = runitems(*d.form1);
    ASSERT_EQ(seenInProgram.size(), items.size());
    ASSERT_EQ(seenAtInput.size(), items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
        EXPECT_EQ(seenInProgram[k].second, items[k].enabledDuringRun) << items[k].name;
        EXPECT_EQ(seenAtInput[k].second, items[k].enabledDuringRun) << items[k].name;
        EXPECT_TRUE(items[k].item->isEnabled()) << items[k].name << " after the run";
    }
    EXPECT_EQ(answer, "abc");
    EXPECT_TRUE(d.form1->runstarted);
    // runstarted stays true after the run, while running() turns false again.
    EXPECT_FALSE(d.form1->running());
}

// mode is the print mode the program uses; rows are the first three rows expected after the run.
struct ReadyCase {
    const char* name;
    int language;
    std::uint8_t mode;
    std::vector<std::string> rows;
};

TEST(ProgramRun, ReadyIsPrintedWhereTheOutputEnded) {
    // With mode 0 the line ends, so the ready word takes the next row. With mode 1 it stays open
    // and the word is appended to it. Code 1000 prints "hotovo", 2000 prints "ready".
    const ReadyCase cases[] = {
        {"line ended", 1000, 0, {"Příliš žluťoučký kůň", "hotovo", ""}},
        {"line left open", 1000, 1, {"Příliš žluťoučký kůňhotovo", "", ""}},
        {"English", 2000, 0, {"Příliš žluťoučký kůň", "ready", ""}},
    };
    for (const ReadyCase& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopSetup setup;
        setup.language = c.language;
        // Letters outside ASCII check that text survives conversion into the machine and back
        // through row().
        setup.program = [&c](Machine& m) { m.print(fromUtf8("Příliš žluťoučký kůň"), c.mode); };
        Desktop d(std::move(setup));
        d.form1->Startsubmenu.trigger();
        for (std::size_t n = 0; n < c.rows.size(); ++n) {
            EXPECT_EQ(d.row(static_cast<int>(n)), c.rows[n]) << "row " << n;
        }
        EXPECT_EQ(d.form1->printmemo.document()->blockCount(), 24);
        // The caret must be on the row the machine's cursor is on.
        EXPECT_EQ(d.form1->printmemo.textCursor().blockNumber(), d.machine().cursor.row())
            << "the caret follows the cursor";
    }
}

TEST(ProgramRun, ASecondRunKeepsTheFirstRunsText) {
    DesktopSetup setup;
    setup.program = [](Machine& m) { m.print("AHOJ", 0); };
    Desktop d(std::move(setup));
    d.form1->Startsubmenu.trigger();
    d.form1->Startsubmenu.trigger();
    // The second run prints below the first: rows 0-1 are the first run, rows 2-3 the second.
    EXPECT_EQ(d.row(0), "AHOJ");
    EXPECT_EQ(d.row(1), "hotovo");
    EXPECT_EQ(d.row(2), "AHOJ");
    EXPECT_EQ(d.row(3), "hotovo");
}

TEST(ProgramRun, CtrlSStartsTheProgramAndAStartDuringTheRunIsIgnored) {
    int runs = 0;
    Desktop* desktop = nullptr;
    DesktopSetup setup;
    setup.program = [&](Machine& m) {
        ++runs;
        // During the run, both Ctrl+S and a direct call to the Start handler are tried;
        // processPendingEvents lets the key be handled while the run is in progress.
        QTest::keyClick(desktop->form1->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        desktop->form1->StartsubmenuClick();
        m.host.processPendingEvents();
    };
    Desktop d(std::move(setup));
    desktop = &d;
    QTest::keyClick(d.form1->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    // Neither attempt inside the run started another, so the program ran once.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(d.row(0), "hotovo");
    // The program printed nothing, so ready sits on row 0 and row 1 stays empty.
    EXPECT_EQ(d.row(1), "");
}

TEST(ProgramRun, CtrlSThatComesBeforeTheWindowIsActiveStartsTheProgram) {
    int runs = 0;
    DesktopSetup setup;
    setup.program = [&](Machine&) { ++runs; };
    Desktop d(std::move(setup));
    // Just mapped: the window manager has not given it the keyboard yet.
    QWindowSystemInterface::handleWindowActivated(nullptr);
    QCoreApplication::processEvents();
    ASSERT_FALSE(d.form1->isActiveWindow());
    QTest::keyClick(d.form1->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(d.row(0), "hotovo");
    // Other keys still go to the window's own handlers.
    QTest::keyClick(d.form1->windowHandle(), Qt::Key_A);
    EXPECT_EQ(runs, 1);
}

TEST(ProgramRun, AMalformedDataFileIsReportedAndLeavesTheWindowUsable) {
    double last = 0;
    DesktopSetup setup;
    setup.prepare = [](const std::filesystem::path& folder, SettingsFile&) {
        // The second field is not a number, so the second read fails.
        writefile(folder / "data.dta", "12,zz,3\r\n");
    };
    setup.program = [&](Machine& m) {
        double value = 0;
        // The loop never reaches its third read; last keeps 12 from the first.
        for (int k = 0; k < 3; ++k) {
            m.readnum(value);
            last = value;
        }
        m.print("KONEC", 0);
    };
    Desktop d(std::move(setup));
    std::vector<std::string> messages;
    d.steps.acceptmessage(messages);
    d.form1->Startsubmenu.trigger();

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("zz"), std::string::npos) << messages[0];
    EXPECT_EQ(last, 12);
    // The run stopped at the error, so nothing was printed.
    EXPECT_EQ(d.row(0), "") << "neither the program's end nor ready was printed";
    EXPECT_TRUE(d.form1->isVisible());
    EXPECT_FALSE(d.form1->running());
    for (const ItemState& s : runitems(*d.form1)) EXPECT_TRUE(s.item->isEnabled()) << s.name;

    // Mended, the program runs again from the menu's shortcut.
    writefile(d.folder / "data.dta", "12,13,3\r\n");
    // The error box took the focus; the shortcut is sent only once the window is active again.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.form1.get())) << "the window has the keys again";
    QTest::keyClick(d.form1->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    // All three values are read this time, so last ends at 3.
    EXPECT_EQ(last, 3);
    EXPECT_EQ(d.row(0), "KONEC");
    EXPECT_EQ(d.row(1), "hotovo");
}

TEST(ProgramRun, AnyKeyOnTheMainWindowEndsASoundsWait) {
    DesktopSetup setup;
    setup.program = [](Machine& m) {
        m.sound({1000}, 3'600'000, 1);  // an hour: only the key can end it here
        m.print("PO", 0);
    };
    Desktop d(std::move(setup));
    // As soon as the sound is playing, a plain letter is sent to the window.
    d.steps.when([&] { return d.machine().soundplaying; },
                 [&] { QTest::keyClick(d.form1->windowHandle(), Qt::Key_A); });
    d.form1->Startsubmenu.trigger();
    EXPECT_FALSE(d.machine().soundplaying);
    // The program went on after the wait and printed its text.
    EXPECT_EQ(d.row(0), "PO");
}

TEST(ProgramRun, TheTimerEndsASoundsWait) {
    int sounds = 0;
    DesktopSetup setup;
    setup.program = [&](Machine& m) {
        for (int k = 0; k < 3; ++k) {
            // Each short sound ends on the timer with no key sent; all three are waited out in
            // turn.
            m.sound({700}, 10, 1);
            ++sounds;
        }
    };
    Desktop d(std::move(setup));
    d.form1->Startsubmenu.trigger();
    EXPECT_EQ(sounds, 3);
    EXPECT_FALSE(d.machine().soundplaying);
}

// --- Ending ----------------------------------------------------------------

std::string imagewith(std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
    // A zero image of kRamSize bytes with the given bytes set; a later pair for the same address
    // overwrites an earlier one. Addresses must be below kRamSize.
    std::string image(kRamSize, '\0');
    for (const auto& [address, value] : bytes) image[address] = static_cast<char>(value);
    return image;
}

// A ram.dat that cannot be read (here a real read error: a process's own
// memory read at address 0) is said once at start-up, with where the image
// will go; leaving saves there and leaves ram.dat alone.
TEST(MainWindowStartup, AnUnreadableRamDatIsSaidOnceAndTheImageSavedBesideIt) {
    Steps steps;
    std::vector<std::string> messages;
    steps.acceptmessage(messages);
    DesktopSetup setup;
    setup.prepare = [](const std::filesystem::path& folder, SettingsFile&) {
        // ram.dat is a link to the process's own memory, whose read at offset 0 fails.
        std::filesystem::create_symlink("/proc/self/mem", folder / "ram.dat");
    };
    Desktop d(std::move(setup));
    const std::filesystem::path ram = d.folder / "ram.dat";
    ASSERT_EQ(messages.size(), 1u);
    // The whole message is compared: the file path, the reason from the system, and where this
    // session's image will go.
    EXPECT_EQ(messages[0], ram.string() +
                               ": cannot be read: Input/output error. It is left as it is; this "
                               "session's memory image will be saved as " +
                               ram.string() + ".saved.");
    d.machine().poke(7, 42);
    d.form1->exitsubmenu.trigger();
    // Leaving did not replace the link.
    EXPECT_EQ(std::filesystem::read_symlink(ram), "/proc/self/mem");
    // The image went to ram.dat.saved and holds the byte poked here.
    EXPECT_EQ(readfile(d.folder / "ram.dat.saved"), imagewith({{7, 42}}));
    // Leaving adds no second message.
    EXPECT_EQ(messages.size(), 1u);
}

TEST(Ending, ExitWhenIdleSavesTheMemoryImageAndClosesTheWindow) {
    Desktop d;
    d.machine().poke(10, 200);
    d.machine().poke(65535, 1);
    d.form1->exitsubmenu.trigger();
    // The saved image holds exactly the two poked bytes and zeros elsewhere.
    EXPECT_EQ(readfile(d.folder / "ram.dat"), imagewith({{10, 200}, {65535, 1}}));
    EXPECT_FALSE(d.form1->isVisible());
    // Leaving also closes the sound output.
    EXPECT_FALSE(d.form1->sounddev.isOpen());
}

TEST(Ending, ClosingTheWindowWhenIdleSavesTheMemoryImage) {
    Desktop d;
    d.machine().poke(7, 42);
    // close returns true because the window accepted its close event.
    EXPECT_TRUE(d.form1->close());
    EXPECT_EQ(readfile(d.folder / "ram.dat"), imagewith({{7, 42}}));
    EXPECT_FALSE(d.form1->sounddev.isOpen());
}

// The window is on the screen before the rest of its start-up has read the
// memory image: closed in that moment, it must not save an empty image over
// the user's.
TEST(Ending, ClosingTheWindowBeforeItsStartUpIsCompleteLeavesRamDatAlone) {
    DesktopSetup setup;
    setup.prepare = [](const std::filesystem::path& folder, SettingsFile&) {
        writefile(folder / "ram.dat", imagewith({{7, 42}}));
    };
    Desktop d(std::move(setup));
    // A second window over the same folder, with silent sounds and no SAPI5 voice, is shown and
    // closed before its start-up has read ram.dat.
    TForm1Options options;
    options.executable = d.folder / "my.dir/game.exe";
    options.folder = d.folder;
    options.opensounds = silentsounds;
    options.createvoice5 = [](Host&) -> std::unique_ptr<SpeechVoice> { return nullptr; };
    TForm1 starting(d.host, std::move(options));
    starting.show();
    EXPECT_TRUE(starting.close());
    // ram.dat still holds the 42 written in prepare.
    EXPECT_EQ(readfile(d.folder / "ram.dat"), imagewith({{7, 42}}));
}

// The process really ends here (forked by the death test): the parent then
// finds the memory image the run had when it ended.
void endduringsound(const std::function<void(TForm1&)>& end) {
    DesktopSetup setup;
    // 33 is stored, then an hour's sound holds the run until end is called.
    setup.program = [](Machine& m) {
        m.poke(1000, 33);
        m.sound({1000}, 3'600'000, 1);
        m.poke(1000, 99);  // never reached
    };
    Desktop d(std::move(setup));
    const std::filesystem::path ram = d.folder / "ram.dat";
    // The child must end with code 0 while the sound plays; the parent then reads what the child
    // saved.
    EXPECT_EXIT(
        {
            d.steps.when([&] { return d.machine().soundplaying; }, [&] { end(*d.form1); });
            d.form1->Startsubmenu.trigger();
        },
        ::testing::ExitedWithCode(0), "");
    // The image holds 33, so it was saved in the middle of the run, before the 99.
    EXPECT_EQ(readfile(ram), imagewith({{1000, 33}}));
}

TEST(EndingDeathTest, ExitDuringARunSavesTheMemoryImageAndEndsTheProcess) {
    endduringsound([](TForm1& f) { f.exitsubmenu.trigger(); });
}

TEST(EndingDeathTest, ClosingTheWindowDuringARunSavesTheMemoryImageAndEndsTheProcess) {
    endduringsound([](TForm1& f) { f.close(); });
}

TEST(EndingDeathTest, ATerminationSignalDuringARunSavesTheMemoryImageAndEndsTheProcess) {
    // Held in the test's scope so the handler stays installed after the lambda returns; its
    // callback saves through endsaving.
    std::unique_ptr<TerminationSignals> termination;
    endduringsound([&termination](TForm1& f) {
        termination = std::make_unique<TerminationSignals>([&f] { f.endsaving(); });
        ::raise(SIGTERM);
    });
}

}  // namespace
}  // namespace ulvora::testing
