// The main window's keys on the real widgets: the codes the running program
// finds in keybuffer, Braille chords, the virtual screen's keys, and what
// every press does to speech and sounds.
#include "desktop/keys.h"

#include <QTest>

#include "input/keymap.h"
#include "input/keystate.h"
#include "review/virtualscreen.h"

namespace ulvora::testing {
namespace {

// Returns a one-byte string holding the code as the keybuffer does. The cast keeps only the low
// byte, so code(136) is a single byte of that value, and EXPECT_EQ against keybuffer compares byte
// for byte.
std::string code(int c) {
    return std::string(1, static_cast<char>(c));
}

// Key tokens typed, then the keybuffer expected.
struct Step {
    // Tokens in KeyTyper's syntax, typed in one call. The keybuffer is checked after each step, so
    // a step can stop between a press and its release.
    const char* keys;
    std::string keybuffer;
};

// One named key sequence run on a fresh desktop, with braillekeys and runstarted set on the form
// before any key is typed.
struct KeyCase {
    // Also serves as the gtest parameter name, so it must be a unique identifier. The test's
    // screen check also reads it, so renaming a case can change what that case expects.
    const char* name;
    bool braillekeys;
    bool runstarted;
    std::vector<Step> steps;
};

// gtest prints a failing parameter through this, so it shows the case name instead of the struct's
// raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

// clang-format off
const KeyCase kKeyCases[] = {
    {"LetterAtItsRelease", false, false, {{"+a", ""}, {"-a", "a"}}},
    {"ShiftedLetter", false, false, {{"+shift +a", ""}, {"-a", "A"}, {"-shift", "A"}}},
    {"OverlappingKeysDeliverTheLastCharacter", false, false,
     {{"+a +b", ""}, {"-a", "b"}, {"-b", ""}}},
    {"DigitAndSpace", false, false, {{"7", "7"}, {"space", " "}}},
    {"RightAndUp", false, false, {{"+right", code(136)}, {"+up", code(137)}}},
    {"RightAndUpWithShift", false, false, {{"+shift +right +up", code(153)}}},
    {"RightAndUpWithSpace", false, false, {{"+space +right +up", code(169)}}},
    {"RightAndUpWithShiftAndSpace", false, false, {{"+shift +space +right +up", code(185)}}},
    {"LeftAndRight", false, false, {{"+left +right", code(140)}}},
    {"AllFourArrows", false, false, {{"+up +down +left +right", code(143)}}},
    {"EachArrowAlone", false, false,
     {{"+up", code(129)}, {"-up +down", code(130)}, {"-down +left", code(132)},
      {"-left +right", code(136)}, {"-right", ""}}},
    {"ArrowCodeLastsWhileHeld", false, false, {{"+left", code(132)}, {"-left", ""}}},
    {"BackspaceStaysAfterRelease", false, false, {{"+bs", code(8)}, {"-bs", code(8)}}},
    {"ShiftBackspace", false, false, {{"+shift bs", code(25)}}},
    {"F6LikeBackspaceUntilReleased", false, false, {{"+f6", code(8)}, {"-f6", ""}}},
    {"ShiftF6", false, false, {{"+shift +f6", code(25)}}},
    {"EnterAndF8", false, false, {{"enter", code(13)}, {"+f8", code(13)}, {"-f8", ""}}},
    {"Escape", false, false, {{"esc", code(27)}}},
    {"F7", false, false, {{"+f7", code(7)}, {"-f7", ""}}},
    {"ShiftAloneEmptiesTheBuffer", false, false, {{"a", "a"}, {"+shift", ""}}},
    {"CtrlAndAltEmptyTheBuffer", false, false, {{"a", "a"}, {"+ctrl", ""}, {"-ctrl b", "b"}, {"alt", ""}}},
    {"TabDeliversNothing", false, false, {{"a", "a"}, {"tab", "a"}}},
    {"RepeatsOfAHeldLetterDeliverOnceAtTheRealRelease", false, false,
     {{"+a *a *a", ""}, {"-a", "a"}}},
    {"UpBeforeTheFirstRun", false, false, {{"+up", code(129)}, {"-up", ""}}},
    {"UpDuringARunOpensTheScreenWhichEmptiesTheBuffer", false, true, {{"+up", ""}}},
    {"DownDuringARun", false, true, {{"+down", ""}}},
    {"ShiftUpDuringARun", false, true, {{"+shift +up", code(145)}}},
    {"SpaceUpDuringARun", false, true, {{"+space +up", code(161)}}},
    {"UpAndDownTogetherDuringARun", false, true, {{"+up +down", code(131)}}},
    {"BrailleChordOnceAtTheFirstRelease", true, false,
     {{"+f +d +l", ""}, {"-d", fromUtf8("ě")}, {"-f", ""}, {"-l", ""}}},
    {"BrailleOtherLetterDeliversNothing", true, false, {{"+a", ""}, {"-a", ""}}},
    {"BrailleSpaceAlone", true, false, {{"+space", ""}, {"-space", " "}}},
    {"BrailleSpaceEndsTheNumberSign", true, false,
     {{"+s +j +k +l -l -k -j -s", ""}, {"space", " "}, {"f", "a"}}},
    {"BrailleOtherKeyEndsTheNumberSign", true, false,
     {{"+s +j +k +l -l -k -j -s", ""}, {"q", ""}, {"f", "a"}}},
    {"BrailleCapitalSign", true, false, {{"+l -l", ""}, {"+f -f", "A"}, {"f", "a"}}},
    {"BrailleNumberSignUntilTheSpaceChord", true, false,
     {{"+s +j +k +l -s -j -k -l", ""}, {"+f -f", "1"}, {"+f +d -d", "2"}, {"-f", ""},
      {"space", " "}, {"f", "a"}}},
    {"BrailleArrowsStillGiveCursorCodes", true, false, {{"+up", code(129)}, {"-up", ""}}},
    {"BrailleBackspace", true, false, {{"bs", code(8)}}},
};
// clang-format on

class MainWindowKeyCodes : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MainWindowKeyCodes, PutTheirCodesIntoTheKeyBuffer) {
    const KeyCase& c = GetParam();
    LoggedDesktop logged;
    TForm1& form = *logged.d.form1;
    // Set straight on the form, not through the settings file.
    form.braillekeys = c.braillekeys;
    form.runstarted = c.runstarted;
    int screens = 0;
    // Only run cases get this callback. Like the real screen it empties keybuffer, which is why
    // cases such as DownDuringARun expect an empty buffer.
    if (c.runstarted) {
        form.showvirtualscreen = [&] {
            ++screens;
            form.machine.keybuffer.clear();
        };
    }
    KeyTyper typer(form.windowHandle());
    // For example, LetterAtItsRelease expects "" after "+a" and "a" after "-a", because a letter
    // reaches the buffer only when it is released.
    for (const Step& step : c.steps) {
        typer.type(step.keys);
        EXPECT_EQ(form.machine.keybuffer, step.keybuffer) << "after " << step.keys;
    }
    // Every press cuts the speech; nothing is said or played.
    EXPECT_GE(logged.log.stops, 1);
    // stopspeech is counted in stops, not in events, so an empty list here still allows the cuts
    // checked above.
    EXPECT_EQ(logged.log.events, std::vector<std::string>{});
    // rfind with position 0 is a prefix test. UpDuringARun… matches, but ShiftUpDuringARun and
    // SpaceUpDuringARun do not; they expect no opening and leave code(145) and code(161) in the
    // buffer.
    const bool opens = std::string(c.name).rfind("UpDuringARun", 0) == 0 ||
                       std::string(c.name) == "DownDuringARun" ||
                       std::string(c.name) == "UpAndDownTogetherDuringARun";
    EXPECT_EQ(screens, opens ? 1 : 0) << "the virtual screen";
}

// The fourth argument turns each case's name into its test name, for example
// Sequences/MainWindowKeyCodes.LetterAtItsRelease/….
INSTANTIATE_TEST_SUITE_P(Sequences, MainWindowKeyCodes, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& param) {
                             return std::string(param.param.name);
                         });

// KeyTyper sends "*a" as a release and a press, both marked as repeats. The cuts come from +a, the
// repeated press, +shift and +up, which makes four; none of the three releases cuts, nor does the
// repeat's release half.
TEST(MainWindowKeysSpeech, EveryPressAndRepeatCutsTheSpeechReleasesDoNot) {
    LoggedDesktop logged;
    KeyTyper typer(logged.d.form1->windowHandle());
    typer.type("+a *a -a +shift +up -up -shift");
    EXPECT_EQ(logged.log.stops, 4);
}

// No showvirtualscreen callback is installed here, yet the preloaded "q" must still be gone after
// Up is pressed during the run.
TEST(MainWindowKeysSpeech, UpDuringARunWithoutAScreenOnlyEmptiesTheBuffer) {
    LoggedDesktop logged;
    TForm1& form = *logged.d.form1;
    form.runstarted = true;
    form.machine.keybuffer = "q";
    KeyTyper(form.windowHandle()).type("+up");
    EXPECT_EQ(form.machine.keybuffer, "");
}

// This callback records the buffer and does not clear it, so both checks see code(130), the same
// code Down gives alone, with no trace of Shift.
TEST(MainWindowKeysSpeech, TheScreenOpensWithTheCodeInTheBufferAndShiftIsNotAdded) {
    LoggedDesktop logged;
    TForm1& form = *logged.d.form1;
    form.runstarted = true;
    std::string seen;
    // A screen disabled by the memory image leaves the buffer as it is.
    form.showvirtualscreen = [&] { seen = form.machine.keybuffer; };
    KeyTyper(form.windowHandle()).type("+down");
    EXPECT_EQ(seen, code(130));
    EXPECT_EQ(form.machine.keybuffer, code(130));
}

// A key Qt cannot name, carrying only its text. Like a letter, it adds nothing at the press and
// arrives at the release, converted by fromUtf8 into the single-byte form the buffer holds.
TEST(MainWindowKeysSpeech, CzechLettersReachTheBufferAsWindows1250) {
    LoggedDesktop logged;
    TForm1& form = *logged.d.form1;
    QWindow* window = form.windowHandle();
    QTest::simulateEvent(window, true, Qt::Key_unknown, {}, QString::fromUtf8("ř"), false);
    EXPECT_EQ(form.machine.keybuffer, "");
    QTest::simulateEvent(window, false, Qt::Key_unknown, {}, QString::fromUtf8("ř"), false);
    EXPECT_EQ(form.machine.keybuffer, fromUtf8("ř"));
}

TEST(MainWindowKeysSpeech, AKeyEndsTheWaitOfALongSound) {
    DesktopSetup setup;
    bool returned = false;
    setup.program = [&](Machine& m) {
        // The program blocks in this call. The assertions after trigger() expect the run to have
        // finished, which depends on the key ending the wait well before the sound's length.
        m.sound({100}, 600000, 1);  // ten minutes
        returned = true;
    };
    LoggedDesktop logged(std::move(setup));
    Desktop& d = logged.d;
    // The condition is checked while the run is in progress, so Shift is typed only once the sound
    // has really started.
    d.steps.when([&] { return d.machine().soundplaying; },
                 [&] { KeyTyper(d.form1->windowHandle()).type("+shift"); });
    d.form1->Startsubmenu.trigger();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(d.machine().soundplaying);
}

TEST(MainWindowKeysSpeech, AKeyEndsAWaitForTheKeyBuffer) {
    // The screen-full pause's wait: a released letter ends it.
    DesktopSetup setup;
    std::string taken;
    setup.program = [&](Machine& m) {
        // The program waits until something is in the buffer, and the released "g" is what ends
        // the wait.
        m.host.waitUntil([&m] { return !m.keybuffer.empty(); });
        taken = m.takekeys();
    };
    LoggedDesktop logged(std::move(setup));
    Desktop& d = logged.d;
    d.steps.when([&] { return d.form1->running(); },
                 [&] { KeyTyper(d.form1->windowHandle()).type("g"); });
    d.form1->Startsubmenu.trigger();
    EXPECT_EQ(taken, "g");
}

TEST(MainWindowKeysSpeech, AReleaseThatAnotherWindowBeganDeliversNothing) {
    // A key still held when the input dialog closes is released on the main
    // window; it was not typed there.
    DesktopSetup setup;
    std::string answer;
    std::string after;
    setup.program = [&](Machine& m) {
        // "k" is put in the buffer before the dialog opens, to show that neither the dialog nor
        // the stray release changes it.
        m.keybuffer = "k";
        m.inputstr(answer, 0);
        after = m.keybuffer;
    };
    LoggedDesktop logged(std::move(setup));
    Desktop& d = logged.d;
    d.steps.when([&] { return d.form2->isVisible() && d.form2->isActiveWindow(); },
                 [&] {
                     // x is still held when Enter is clicked, so the dialog receives the press and
                     // the main window later receives only the release.
                     KeyTyper(d.form2->windowHandle()).type("o k +x");
                     d.form2->Enterbitbtn.click();
                 });
    d.form1->Startsubmenu.trigger();
    // This release is not delivered, because KeyState gives a release to the window that saw the
    // press (see AReleaseBelongsToTheWindowThatSawThePress below).
    KeyTyper(d.form1->windowHandle()).type("-x");
    EXPECT_EQ(answer, "okx");
    EXPECT_EQ(after, "k");
    EXPECT_EQ(d.machine().keybuffer, "k");
}

// before is the starting Braille state, sounds the events expected from one switch, and written
// the value expected after "braillekeys=" in game.ini.
struct SwitchCase {
    bool before;
    std::vector<std::string> sounds;
    const char* written;
};

TEST(BrailleKeyboardItem, SwitchesWithTonesAndWritesTheSettingAtOnce) {
    // Switching on and switching off play the same two notes in opposite order.
    const SwitchCase cases[] = {
        {false, {"sound:snd13@25600/50", "sound:snd13@38400/50"}, "1"},
        {true, {"sound:snd13@38400/50", "sound:snd13@25600/50"}, "0"},
    };
    for (const SwitchCase& c : cases) {
        DesktopSetup setup;
        setup.prepare = [&c](const std::filesystem::path&, SettingsFile& settings) {
            // The last argument sets the starting Braille state; the two ASSERTs below check that
            // it took effect.
            savesettings(settings, true, true, 0, c.before);
        };
        LoggedDesktop logged(std::move(setup));
        TForm1& form = *logged.d.form1;
        ASSERT_EQ(form.braillekeyboarditem.isChecked(), c.before);
        ASSERT_EQ(form.braillekeys, c.before);
        // Ctrl+B on the window, as the user gives it.
        KeyTyper(form.windowHandle()).type("+ctrl b -ctrl");
        EXPECT_EQ(logged.log.events, c.sounds) << "switching from " << c.before;
        EXPECT_EQ(form.braillekeyboarditem.isChecked(), !c.before);
        EXPECT_EQ(form.braillekeys, !c.before);
        // The test reads the file at once, without closing the desktop, to show the setting is
        // written on the switch itself.
        const auto settings = readfile(logged.d.folder / "my.dir" / "game.ini");
        ASSERT_TRUE(settings.has_value());
        EXPECT_NE(settings->find(std::string("braillekeys=") + c.written), std::string::npos)
            << *settings;
    }
}

TEST(SwitchItems, SayTheirNewStateInWordsWithTheMachinesSoundsOff) {
    // No tone can be heard: the switch would give no feedback at all.
    DesktopSetup setup;
    setup.language = 2000;
    LoggedDesktop logged(std::move(setup));
    TForm1& form = *logged.d.form1;
    // Turning the machine's sounds off takes away the tones, so each switch reports its new state
    // in words instead.
    form.machine.ulvorasounds = false;
    // Each item is triggered twice, so both end where they began; the log shows the on message
    // followed by the off message.
    form.braillekeyboarditem.trigger();
    form.braillekeyboarditem.trigger();
    form.usesapi5submenu.trigger();
    form.usesapi5submenu.trigger();
    EXPECT_FALSE(form.braillekeys);
    EXPECT_EQ(logged.log.events,
              (std::vector<std::string>{"now:Braille keyboard on.", "now:Braille keyboard off.",
                                        "now:System voice on.", "now:System voice off."}));
}

// EXPECT_EXIT runs the block in a child process that must exit with code 0. The parent then reads
// the memory image the child left in d.folder.
TEST(MainWindowKeysDeathTest, AltF4DuringARunWritesTheMemoryImageAndEnds) {
    DesktopSetup setup;
    setup.program = [](Machine& m) {
        m.poke(7, 9);
        m.sound({100}, 600000, 1);
        // The program is still inside the ten-minute sound when Alt+F4 ends the process, so this
        // poke never runs.
        m.poke(7, 10);  // never reached
    };
    Desktop d(std::move(setup));
    EXPECT_EXIT(
        {
            d.steps.when([&] { return d.machine().soundplaying; },
                         [&] { KeyTyper(d.form1->windowHandle()).type("+alt +f4"); });
            d.form1->Startsubmenu.trigger();
        },
        ::testing::ExitedWithCode(0), "");
    // The image is kRamSize zero bytes except address 7, which holds the 9 from the first poke.
    std::string expected(kRamSize, '\0');
    expected[7] = 9;
    EXPECT_EQ(readfile(d.folder / "ram.dat"), expected);
}

// --- The key-state tracker --------------------------------------------------

KeyStroke stroke(int vk, int dot = 0, bool autorepeat = false) {
    KeyStroke s;
    s.vk = vk;
    s.dot = dot;
    s.key = static_cast<std::uint32_t>(vk);
    s.autorepeat = autorepeat;
    return s;
}

TEST(KeyState, ReadsDotsInAscendingOrderWhateverThePressOrder) {
    KeyState keys;
    keys.press(stroke('L', 6), KeyWindow::main);
    keys.press(stroke('F', 1), KeyWindow::main);
    keys.press(stroke('K', 5), KeyWindow::main);
    // Dots are held as 6, 1 and 5 in that press order, and the result is "156", in ascending
    // order.
    EXPECT_EQ(keys.dotsheld(), "156");
    keys.release(stroke('F', 1), KeyWindow::main);
    EXPECT_EQ(keys.chordnow(), "56");
}

// Space alone forms the chord " ". Once a dot is also held the chord is the dots only, so "2" with
// no space.
TEST(KeyState, TheSpaceChordOnlyWithoutDots) {
    KeyState keys;
    EXPECT_EQ(keys.chordnow(), "");
    keys.press(stroke(vk::space), KeyWindow::main);
    EXPECT_EQ(keys.chordnow(), " ");
    keys.press(stroke('D', 2), KeyWindow::main);
    EXPECT_EQ(keys.chordnow(), "2");
}

TEST(KeyState, RepeatsAreNeitherPressesNorReleases) {
    KeyState keys;
    keys.press(stroke('F', 1), KeyWindow::main);
    // A repeated release returns false and leaves dot 1 held. The repeated press that follows does
    // not add it again.
    EXPECT_FALSE(keys.release(stroke('F', 1, true), KeyWindow::main));
    keys.press(stroke('F', 1, true), KeyWindow::main);
    EXPECT_EQ(keys.dotsheld(), "1");
    EXPECT_TRUE(keys.release(stroke('F', 1), KeyWindow::main));
    EXPECT_EQ(keys.dotsheld(), "");
}

TEST(KeyState, AReleaseBelongsToTheWindowThatSawThePress) {
    KeyState keys;
    EXPECT_FALSE(keys.release(stroke(vk::enter), KeyWindow::main)) << "never pressed";
    keys.press(stroke(vk::enter), KeyWindow::dialog);
    // The press was seen by the dialog, so the main window's release is refused, yet the key is no
    // longer held afterwards.
    EXPECT_FALSE(keys.release(stroke(vk::enter), KeyWindow::main));
    EXPECT_FALSE(keys.held(vk::enter)) << "released all the same";
    keys.press(stroke(vk::up), KeyWindow::main);
    // forget() drops every held key; with no arrow held, arrowcode() gives 128.
    keys.forget();
    EXPECT_FALSE(keys.held(vk::up));
    EXPECT_EQ(keys.arrowcode(), 128);
}

}  // namespace
}  // namespace ulvora::testing

namespace ulvora::testing {
namespace {

// --- Start-up: the Braille table and the keyboard map ------------------------

struct TablesCase {
    const char* name;
    std::vector<const char*> files;  // of the run folder, copied beside the program
    int language;
    std::vector<std::string> messages;
    // When this is false, no map is read either (the "no table" case).
    bool braille;       // the Braille table was read
    const char* space;  // the keyboard map's name of " "; nullptr: no map read
};

TEST(MainWindowStartupKeyboard, ReadsTheBrailleTableThenTheMapOfTheLanguage) {
    const TablesCase cases[] = {
        {"both", {"czech.ebt", "english.eky"}, 2000, {}, true, "space"},
        {"no map", {"czech.ebt"}, 2000, {"english.eky: File not found"}, true, nullptr},
        // Without the table the rest of the start-up's keyboard steps is skipped.
        {"no table", {"english.eky"}, 2000, {"czech.ebt: File not found"}, false, nullptr},
    };
    for (const TablesCase& c : cases) {
        Steps steps;
        std::vector<std::string> messages;
        // Messages shown during start-up are collected here instead of waiting on the user.
        steps.acceptmessage(messages);
        DesktopSetup setup;
        setup.language = c.language;
        setup.keyboardfiles = false;
        setup.prepare = [&c](const std::filesystem::path& folder, SettingsFile&) {
            // The files come from the run folder named at build time. Only those listed are
            // copied, so a missing one produces a "File not found" message.
            for (const char* name : c.files)
                std::filesystem::copy_file(std::filesystem::path(ULVORA_RUN_DIR) / name,
                                           folder / name);
        };
        Desktop d(std::move(setup));
        // The messages name the files by their paths in the folder.
        for (std::string& m : messages) {
            // Removes the "<folder>/" prefix, so "<folder>/english.eky: File not found" compares
            // as "english.eky: File not found".
            if (m.rfind(d.folder.string() + "/", 0) == 0) m.erase(0, d.folder.string().size() + 1);
        }
        EXPECT_EQ(messages, c.messages) << c.name;
        EXPECT_EQ(!d.form1->keyboard.braille.brailletable.empty(), c.braille) << c.name;
        // keyname may return null or an empty name, and both count as no map having been read.
        const std::string* space = keyname(d.machine().keymap, ' ');
        if (c.space == nullptr) {
            EXPECT_TRUE(space == nullptr || space->empty()) << c.name;
        } else {
            ASSERT_NE(space, nullptr) << c.name;
            EXPECT_EQ(*space, c.space) << c.name;
        }
    }
}

TEST(MainWindowStartupKeyboard, WithoutATableTheSpaceChordStillTypesASpace) {
    DesktopSetup setup;
    setup.keyboardfiles = false;
    Steps steps;
    std::vector<std::string> messages;
    steps.acceptmessage(messages);
    Desktop d(std::move(setup));
    d.form1->braillekeys = true;
    // With no Braille table, the f and d chord adds nothing to the buffer, but the space chord
    // below still types " ".
    KeyTyper(d.form1->windowHandle()).type("+f +d -f -d");
    EXPECT_EQ(d.machine().keybuffer, "");
    KeyTyper(d.form1->windowHandle()).type("space");
    EXPECT_EQ(d.machine().keybuffer, " ");
}

}  // namespace
}  // namespace ulvora::testing

namespace ulvora::testing {
namespace {

// --- With the virtual screen itself -----------------------------------------

TEST(MainWindowKeysWithTheVirtualScreen, UpOpensItDuringARunAndTheWaitGoesOnAfter) {
    DesktopSetup setup;
    std::string taken;
    setup.program = [&](Machine& m) {
        // takekeys empties the buffer before the wait, so only a key typed during the wait can end
        // it.
        m.keybuffer = "old";
        m.takekeys();
        m.host.waitUntil([&m] { return !m.keybuffer.empty(); });
        taken = m.takekeys();
    };
    LoggedDesktop logged(std::move(setup));
    Desktop& d = logged.d;
    // The screen is built by the test and attached to the main window through the callback below.
    TForm6 screen(
        d.machine(), [] { return false; }, d.form1.get());
    d.form1->showvirtualscreen = [&screen] { screen.showvirtualscreen(); };
    bool opened = false;
    std::string bufferwhileopen = "not opened";
    d.steps.when([&] { return d.form1->running(); },
                 [&] {
                     // Registered before Up is typed, so it is already waiting when the screen
                     // appears and can close it from within.
                     d.steps.when([&] { return screen.isVisible(); },
                                  [&] {
                                      opened = true;
                                      bufferwhileopen = d.machine().keybuffer;
                                      screen.closebitbtn.click();
                                  });
                     KeyTyper(d.form1->windowHandle()).type("+up");
                     // Closed: the Up release and a letter go to the main window.
                     d.form1->activateWindow();
                     KeyTyper(d.form1->windowHandle()).type("-up g");
                 });
    d.form1->Startsubmenu.trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(bufferwhileopen, "") << "the screen empties keybuffer";
    // Up itself adds nothing, since the screen emptied the buffer, so the waiting program takes
    // only the "g" typed afterwards.
    EXPECT_EQ(taken, "g");
}

TEST(InputDialogKeysWithTheVirtualScreen, DownOpensItAndTheLineGoesOnAfter) {
    LoggedDesktop logged;
    Desktop& d = logged.d;
    TForm6 screen(
        d.machine(), [] { return false; }, d.form1.get());
    // Here the input dialog's callback is wired to the screen, not the main window's.
    d.form2->showvirtualscreen = [&screen] { screen.showvirtualscreen(); };
    bool opened = false;
    d.steps.when([&] { return d.form2->isVisible() && d.form2->isActiveWindow(); },
                 [&] {
                     d.steps.when([&] { return screen.isVisible(); },
                                  [&] {
                                      opened = true;
                                      screen.closebitbtn.click();
                                  });
                     // "a" is typed into the line, then Down opens the screen and adds no
                     // character of its own.
                     KeyTyper(d.form2->windowHandle()).type("a +down");
                     d.form2->activateWindow();
                     KeyTyper(d.form2->windowHandle()).type("-down b enter");
                 });
    std::string line;
    // askLine shows the input dialog and returns once Enter is pressed. The steps registered above
    // run while it waits, so the line holds "a" and "b" with nothing from Down.
    EXPECT_TRUE(d.host.askLine(line));
    EXPECT_TRUE(opened);
    EXPECT_EQ(line, "ab");
}

}  // namespace
}  // namespace ulvora::testing
