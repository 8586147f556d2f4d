// The voice dialog on the real widgets, with the real speech layer over a
// fake voice engine: what it says and in which order, the tags its sliders
// send, what OK and Close keep, and the saved voice that is not installed.
#include "dialogs/voicedialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/settingsfile.h"
#include "desktop/desktop.h"
#include "dialogs/announcer.h"
#include "l10n/cp1250.h"
#include "l10n/owntexts.h"
#include "platform/qthost.h"
#include "speech/speech.h"
#include "speech/sentences.h"
#include "support/fakettsengine.h"
#include "support/scriptedhost.h"

namespace ulvora::testing {
namespace {

// Qt's event loop, as the desktop runs it, with the messages and the end of
// the process kept for the test.
class DialogHost final : public Host {
  public:
    // Each text given to showMessage, converted with toUtf8, plus each reason a failed save
    // reports (see the saver), so tests can compare both against UTF-8 literals.
    std::vector<std::string> messages;  // UTF-8

    // Waiting, timers, posted tasks, sleeping, the date and waking all go to the wrapped QtHost,
    // so they run on Qt's real event loop.
    void waitUntil(const std::function<bool()>& done) override { qt_.waitUntil(done); }
    void processPendingEvents() override { qt_.processPendingEvents(); }
    // Any path that asks the user for a line fails at once rather than waiting for input nobody
    // will type.
    bool askLine(std::string&) override { throw std::logic_error("no input dialog here"); }
    // Records the text instead of putting up a box, so a message never blocks the test in a modal
    // loop.
    void showMessage(const std::string& text) override { messages.push_back(toUtf8(text)); }
    void startTimer(int ms, std::function<void()> onTimeout) override {
        qt_.startTimer(ms, std::move(onTimeout));
    }
    void stopTimer() override { qt_.stopTimer(); }
    void sleepBlocking(int ms) override { qt_.sleepBlocking(ms); }
    Date today() override { return qt_.today(); }
    // Throwing ProcessEnded with the exit code lets a test catch the end with EXPECT_THROW and
    // then check what was saved and shown before it.
    [[noreturn]] void endProcess(int exitCode) override { throw ProcessEnded{exitCode}; }
    void post(std::function<void()> task) override { qt_.post(std::move(task)); }
    void wake() override { qt_.wake(); }

  private:
    QtHost qt_;
};

// The system voice: records what it is asked to say ("<flags> <text>") and
// starts and ends each stream in events of their own, as a server would.
class PostingSystemVoice final : public SpeechVoice {
  public:
    // Both references must outlive the voice; in VoiceRig they are the rig's host and its
    // voicecalls.
    PostingSystemVoice(Host& host, std::vector<std::string>& calls) : host_(host), calls_(calls) {}
    // Queued tasks hold their own copy of the shared flag, so clearing it here makes any
    // still-pending start or end event do nothing once the voice is gone.
    ~PostingSystemVoice() override { *alive_ = false; }
    PostingSystemVoice(const PostingSystemVoice&) = delete;
    PostingSystemVoice& operator=(const PostingSystemVoice&) = delete;

    void Speak(const std::string& text, int flags) override {
        // For example, flags 1 and "Voice settings" are recorded as "1 Voice settings".
        calls_.push_back(std::to_string(flags) + " " + text);
        // A purge is recorded but starts no stream, so it raises neither StartStream nor
        // EndStream.
        if ((flags & SVSFPurgeBeforeSpeak) != 0) return;
        // A stream still under way when the voice goes reaches nobody.
        host_.post([this, alive = alive_] {
            if (!*alive) return;
            // Either callback may be unset, so each is checked before it is called.
            if (StartStream) StartStream();
            host_.post([this, alive] {
                if (*alive && EndStream) EndStream();
            });
        });
    }

  private:
    Host& host_;
    std::vector<std::string>& calls_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Set as the main window's title; after the dialog closes, the tests expect this caption to be the
// last thing said.
const std::string kMainCaption = "game - Ulvora Basic Interpreter";

struct RigSetup {
    // Jakub is second, so the default highlight in these tests is row 1.
    std::vector<std::string> voices = {"Adam", "Jakub", "Eva"};
    bool engine = true;  // false: no voice engine can be opened
    // Written both to the settings file and to the machine's flag.
    bool voiceallowed = true;
    // When set, written to the settings file before the dialog exists; when empty, the file holds
    // no voice.
    std::optional<VoiceSettings> saved;
    // Runs on the fake engine before the speech objects are created, so the ranges it sets are the
    // ones the speech layer reads.
    std::function<void(FakeTTSEngine&)> configure;
    bool sapi5 = false;  // speech goes through the system voice
};

// The start-up as the program entry does it, for the voice dialog: the
// machine, the speech layer over the fake engine, the settings file, a main
// window, and the dialog created hidden after it.
class VoiceRig {
  public:
    // Members are built in their declaration order: folder, host, voicecalls, sound, slot,
    // machine, engine, speech, settingspath, saver. That order puts folder, host and engine in
    // place before the members that use them.
    explicit VoiceRig(RigSetup setup = {})
        : folder(freshfolder()),
          machine(host, slot, sound, folder),
          engine(host, setup.voices),
          speech(
              machine,
              [this, withengine = setup.engine]() -> std::unique_ptr<ITTSEnum> {
                  // A null enumerator stands for a machine where no voice engine can be opened.
                  return withengine ? engine.makeenum() : nullptr;
              },
              [this, withvoice = setup.sapi5]() -> std::unique_ptr<SpeechVoice> {
                  // Without a system voice the speech layer gets none, and everything is spoken
                  // through the fake engine.
                  if (!withvoice) return nullptr;
                  return std::make_unique<PostingSystemVoice>(host, voicecalls);
              }),
          settingspath(folder / "game.ini"),
          saver(settingspath,
                [this](const std::string& reason) { host.messages.push_back(reason); }) {
        // A one-shot 60-second timer. If a modal loop hangs, it records a failure, flushes output
        // and leaves through _Exit, which runs no destructors.
        watchdog_.setSingleShot(true);
        QObject::connect(&watchdog_, &QTimer::timeout, [] {
            ADD_FAILURE() << "the voice dialog test hung";
            std::fflush(nullptr);
            std::_Exit(2);
        });
        watchdog_.start(60000);

        // Must come before createspeechobjects, so the engine already has the test's ranges.
        if (setup.configure) setup.configure(engine);
        // Cleared again in the destructor before speech, a later member, is destroyed.
        slot.set(&speech);
        machine.languagebase = 2000;
        // The file is written before the dialog is built, so the dialog and saved() read these
        // values.
        SettingsFile settings(settingspath);
        settings.writeBool("voice", "voiceallowed", setup.voiceallowed);
        if (setup.saved) writevoicesettings(settings, *setup.saved);
        machine.voiceallowed = setup.voiceallowed;
        // With the system voice, speech counts as ready from the start. With the engine alone, it
        // is not ready until a voice is selected (as the start-up test asserts).
        speech.sapi5inuse = setup.sapi5;
        speech.voiceready = setup.sapi5;
        speech.createspeechobjects();
        // Built after the speech objects and parented to the main window; it starts hidden.
        form4 = std::make_unique<TForm4>(machine, speech, saver, &mainwindow);
        mainwindow.setWindowTitle(QString::fromStdString(kMainCaption));
        // The main window must be active so that focus returns to it, and its caption is said,
        // when the dialog closes.
        mainwindow.show();
        mainwindow.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&mainwindow));
    }

    // The dialog goes first while the speech it refers to still lives, and the slot is emptied
    // before its members are destroyed in reverse order.
    ~VoiceRig() {
        form4.reset();
        slot.set(nullptr);
        std::filesystem::remove_all(folder);
    }

    VoiceRig(const VoiceRig&) = delete;
    VoiceRig& operator=(const VoiceRig&) = delete;

    // Reads the file afresh each time, so it shows only what has reached disk.
    VoiceSettings saved() const { return readvoicesettings(SettingsFile(settingspath)); }

    // Lets the speech run until the engine has had `count` more calls since
    // `mark` and is quiet again; then gives every call since `mark`.
    std::vector<std::string> callsafter(std::size_t mark, std::size_t count) {
        // Waits for the expected number of calls and an idle engine. A timeout after 5 seconds
        // fails the check but still returns what was heard.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return engine.calls.size() >= mark + count && engine.idle() &&
                       !speech.sapi4speaking;
            },
            5000));
        QTest::qWait(20);  // anything said beyond the expected calls arrives too
        return engine.callssince(mark);
    }

    // Opens the dialog through the Voice menu item and runs `act` in it once
    // it has announced itself; closes it with Cancel if `act` left it open.
    void withdialog(std::function<void(TForm4&)> act) {
        // The action runs once the dialog is visible, has announced itself, and both the engine
        // and the system voice are silent. This way, marks taken inside act start from quiet.
        steps.when(
            [this] {
                return form4->isVisible() && form4->voiceannounced && engine.idle() &&
                       !speech.sapi4speaking && !speech.sapi5speaking;
            },
            [this, act] {
                act(*form4);
                // Closing here lets the menu click below return even when act left the dialog
                // open.
                if (form4->isVisible()) form4->reject();
            });
        // Opens the dialog the way the Voice menu item does.
        form4->VoicesubmenuClick(mainwindow);
    }

    std::filesystem::path folder;
    DialogHost host;
    std::vector<std::string> voicecalls;  // of the system voice
    RecordingSoundDevice sound;
    SpeechSlot slot;
    Machine machine;
    FakeTTSEngine engine;
    Speech speech;
    std::filesystem::path settingspath;
    SettingsSaver saver;  // a failure is kept among the messages
    QWidget mainwindow;
    std::unique_ptr<TForm4> form4;
    // Runs each registered action once its condition holds, while the dialog's loop runs.
    Steps steps;

  private:
    // Declared last, so it is destroyed first and cannot fire during teardown.
    QTimer watchdog_;
};

void press(TForm4& f, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Sent to the dialog's window, so Qt routes the key to the focused control as real typing
    // would.
    QTest::keyClick(f.windowHandle(), key, modifiers);
}

// Gathers the five slider properties the tests compare in one equality check; the operator<< below
// lets gtest print a mismatch readably.
struct SliderShape {
    int minimum, maximum, value, tick;
    bool enabled;
    bool operator==(const SliderShape&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SliderShape& s) {
    return out << "[" << s.minimum << ".." << s.maximum << " at " << s.value << ", ticks " << s.tick
               << (s.enabled ? ", enabled]" : ", disabled]");
}

SliderShape shape(const QSlider& slider) {
    return {slider.minimum(), slider.maximum(), slider.value(), slider.tickInterval(),
            slider.isEnabled()};
}

TEST(VoiceDialog, HasItsControlsInTabOrderWithLabelsCaptionsAndInitialSliders) {
    VoiceRig rig;
    TForm4& f = *rig.form4;
    EXPECT_FALSE(f.isVisible()) << "created hidden";
    EXPECT_EQ(f.windowTitle().toStdString(), "Voice settings");

    struct Label {
        QLabel* label;
        QWidget* control;
        const char* caption;
    };
    // Each label is the buddy of its control, so the label's & letter moves focus to that control.
    // Labels take no focus, so Tab goes from control to control.
    for (const Label& l :
         {Label{&f.voicestatic, &f.voicelist, "&Voices"},
          Label{&f.pitchstatic, &f.pitchtb, "&Pitch"}, Label{&f.speedstatic, &f.speedtb, "&Speed"},
          Label{&f.volumestatic, &f.volumetb, "Vo&lume"}}) {
        EXPECT_EQ(l.label->text().toStdString(), l.caption);
        EXPECT_EQ(l.label->buddy(), l.control) << l.caption;
        EXPECT_EQ(l.label->focusPolicy(), Qt::NoFocus) << l.caption << " is no tab stop";
    }
    // The slider labels stay disabled until a selected voice gives the sliders ranges (see the
    // selection test, where they become enabled).
    EXPECT_TRUE(f.voicestatic.isEnabled());
    EXPECT_FALSE(f.pitchstatic.isEnabled());

    for (QSlider* slider : {&f.pitchtb, &f.speedtb, &f.volumetb}) {
        // Before any voice is selected, each slider shows a placeholder range of 0 to 10 at 0 and
        // is disabled.
        EXPECT_EQ(shape(*slider), (SliderShape{0, 10, 0, 1, false}));
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(slider->singleStep(), 1);
        // A page step of 2 is what takes speed from 175 to 177 in the PageUp case.
        EXPECT_EQ(slider->pageStep(), 2);
    }
    EXPECT_EQ(f.vyberhlasbitbtn.text().toStdString(), "&Choose voice");
    // As the default button, it is what Return triggers in the OK test.
    EXPECT_TRUE(f.vyberhlasbitbtn.isDefault());
    EXPECT_EQ(f.closebitbtn.text().toStdString(), "&Close");
}

struct ListCase {
    const char* name;
    std::vector<std::string> voices;
    int highlighted;  // -1: nothing
};

// Makes gtest show the case name instead of the struct's bytes.
void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.name;
}

class VoiceListHighlight : public ::testing::TestWithParam<ListCase> {};

// Only an exact "Jakub" is highlighted; otherwise the first voice is, and nothing is highlighted
// in an empty list. "jakub" therefore falls back to row 0, while a saved voice's name is matched
// in any letter case.
TEST_P(VoiceListHighlight, IsJakubElseTheFirstVoiceAndStoredAsTheMode) {
    const ListCase& c = GetParam();
    RigSetup setup;
    setup.voices = c.voices;
    VoiceRig rig(setup);
    TForm4& f = *rig.form4;
    // The list keeps the engine's enumeration order, unsorted.
    ASSERT_EQ(f.voicelist.count(), static_cast<int>(c.voices.size()));
    for (int i = 0; i < f.voicelist.count(); ++i)
        EXPECT_EQ(f.voicelist.item(i)->text().toStdString(), c.voices[i]) << "enumeration order";
    EXPECT_EQ(f.voicelist.currentRow(), c.highlighted);
    // The highlighted voice's mode is stored as voicemode; with nothing highlighted, no mode is
    // stored.
    if (c.highlighted < 0) {
        EXPECT_FALSE(rig.speech.voicemode.has_value());
    } else {
        ASSERT_TRUE(rig.speech.voicemode.has_value());
        EXPECT_EQ(rig.speech.voicemode->szModeName, c.voices[c.highlighted]);
    }
    EXPECT_TRUE(rig.engine.calls.empty()) << "nothing is said while the dialog is hidden";
    EXPECT_TRUE(rig.engine.selected.empty()) << "highlighting selects no voice";
}

// The name lambda makes each case's name the test's suffix, so names must be valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Voices, VoiceListHighlight,
    ::testing::Values(ListCase{"Jakub", {"Adam", "Jakub", "Eva"}, 1},
                      ListCase{"LetterCaseCounts", {"Adam", "jakub", "Eva"}, 0},
                      ListCase{"NoJakub", {"Eva", "Zuzana"}, 0}, ListCase{"NoVoices", {}, -1}),
    [](const ::testing::TestParamInfo<ListCase>& param) { return param.param.name; });

TEST(VoiceDialog, ListsNoVoicesWithoutAnEngineOrWhenSpeechIsOff) {
    RigSetup noengine;
    noengine.engine = false;
    VoiceRig without(noengine);
    EXPECT_EQ(without.form4->voicelist.count(), 0);
    // With no engine, both calls must work on an empty list without reaching the engine.
    without.form4->voicelistClick();  // nothing to call into
    without.form4->readvoicesettings();

    RigSetup off;
    off.voiceallowed = false;
    VoiceRig silent(off);
    EXPECT_EQ(silent.form4->voicelist.count(), 0);
    EXPECT_FALSE(silent.machine.voiceallowed);
}

TEST(VoiceDialog, VoiceMenuItemWithSpeechOffSaysSoAndOpensNothing) {
    RigSetup off;
    off.voiceallowed = false;
    VoiceRig rig(off);
    // With speech off, the item only shows the message; no dialog opens, so no step is needed to
    // close one.
    rig.form4->VoicesubmenuClick(rig.mainwindow);
    EXPECT_EQ(rig.host.messages,
              std::vector<std::string>{"The voice is turned off. You can turn it on in the "
                                       "Sounds dialog, menu Settings"});
    EXPECT_TRUE(rig.engine.selected.empty());
    EXPECT_TRUE(rig.engine.calls.empty());
}

TEST(VoiceDialog, SelectingAVoiceGivesTheSlidersTheEnginesRangesAndEnablesThem) {
    RigSetup setup;
    setup.configure = [](FakeTTSEngine& e) {
        // The fields are implemented, minimum, maximum and current, as the volume line and the
        // later volume.implemented show.
        e.speed = {true, 80, 450, 175};
        e.pitch = {true, 20, 119, 60};
        e.volume = {true, 0x0100, 0xFFFF, 0x8000};  // the slider holds bits 8 to 15
    };
    VoiceRig rig(setup);
    TForm4& f = *rig.form4;
    rig.speech.selectvoice();
    // Ticks are a tenth of the span, rounded down: (450 - 80) / 10 = 37.
    EXPECT_EQ(shape(f.speedtb), (SliderShape{80, 450, 175, 37, true}));
    // (119 - 20) / 10 = 9.9, so the tick is 9.
    EXPECT_EQ(shape(f.pitchtb), (SliderShape{20, 119, 60, 9, true}));
    // Volume shows bits 8 to 15: 0x0100 gives 1, 0xFFFF gives 255 and 0x8000 gives 128. Its tick
    // stays at 1 rather than a tenth of its span.
    EXPECT_EQ(shape(f.volumetb), (SliderShape{1, 255, 128, 1, true})) << "ticks unchanged";
    for (QLabel* label : {&f.pitchstatic, &f.speedstatic, &f.volumestatic})
        EXPECT_TRUE(label->isEnabled());
    // The engine heard where the sliders went, and nothing was spoken.
    EXPECT_EQ(rig.engine.lastspeed().current, 175U);
    EXPECT_EQ(rig.engine.lastpitch().current, 60U);
    // Slider 128 goes back to the engine as 128 * 256 = 0x8000.
    EXPECT_EQ(rig.engine.lastvolume().current, 0x8000U);
    EXPECT_TRUE(rig.engine.spoken().empty());
}

TEST(VoiceDialog, AnEngineWithoutVolumeLeavesThatSlidersRangeButEnablesIt) {
    RigSetup setup;
    setup.configure = [](FakeTTSEngine& e) { e.volume.implemented = false; };
    setup.saved = VoiceSettings{"Jakub", 50, 175, 255};
    VoiceRig rig(setup);
    TForm4& f = *rig.form4;
    rig.form4->readvoicesettings();
    // With no volume from the engine, the slider keeps its placeholder range of 0 to 10, so
    // setting the saved 255 clamps it to 10.
    EXPECT_EQ(shape(f.volumetb), (SliderShape{0, 10, 10, 1, true}))
        << "the saved 255 clamped to the old range";
    EXPECT_TRUE(f.volumestatic.isEnabled());
    // Pitch uses the fake engine's own range of 0 to 99 at 50; the tick is 99 / 10 = 9.
    EXPECT_EQ(shape(f.pitchtb), (SliderShape{0, 99, 50, 9, true}));
}

TEST(VoiceDialog, SavedVoiceIsFoundWhateverItsLetterCaseAndTheSavedPositionsAreApplied) {
    RigSetup setup;
    setup.saved = VoiceSettings{"eVA", 500, 200, 100};  // pitch beyond the voice's 99
    VoiceRig rig(setup);
    TForm4& f = *rig.form4;
    f.readvoicesettings();
    // "eVA" matches "Eva" regardless of letter case, at row 2.
    EXPECT_EQ(f.voicelist.currentRow(), 2);
    EXPECT_EQ(rig.engine.selected, std::vector<std::string>{"Eva"});
    // The saved pitch of 500 is clamped to the slider's maximum of 99, and 99 is what the engine
    // receives.
    EXPECT_EQ(f.pitchtb.value(), 99);
    EXPECT_EQ(f.speedtb.value(), 200);
    EXPECT_EQ(f.volumetb.value(), 100);
    EXPECT_EQ(rig.engine.lastpitch().current, 99U);
    EXPECT_EQ(rig.engine.lastspeed().current, 200U);
    // Volume 100 reaches the engine as 100 * 256 = 25600, both as the attribute and as the
    // injected tag checked below.
    EXPECT_EQ(rig.engine.lastvolume().current, 100U * 256);
    const auto& calls = rig.engine.calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Inject \\Vol=25600\\"), calls.end());
    EXPECT_TRUE(rig.engine.spoken().empty()) << "the dialog is not open";
}

TEST(VoiceDialog, SavedVoiceThatIsNotInstalledEndsTheProcessAfterSavingTheMemoryImage) {
    RigSetup setup;
    setup.saved = VoiceSettings{"Zuzana", 50, 175, 255};
    VoiceRig rig(setup);
    // A marked byte, to show that the memory image was written out before the process ended.
    rig.machine.ramimage[100] = 42;
    // The saved voice is not in the list, so preparing it reports the missing voice and ends the
    // process.
    EXPECT_THROW(rig.form4->readvoicesettings(), ProcessEnded);
    EXPECT_EQ(rig.host.messages,
              std::vector<std::string>{"Can't find the voice specified in the ini file: Zuzana"});
    const auto ram = readfile(rig.folder / "ram.dat");
    ASSERT_TRUE(ram.has_value()) << "ram.dat written before the end";
    // The whole image is written, kRamSize bytes, with the marked byte at its place.
    ASSERT_EQ(ram->size(), kRamSize);
    EXPECT_EQ(static_cast<unsigned char>((*ram)[100]), 42);
    EXPECT_TRUE(rig.engine.selected.empty());
}

// Start-up selects a voice so that the dialogs speak before the first run,
// but saves nothing and ends nothing: the run saves the first voice and
// reports a saved voice the engine lacks.
TEST(VoiceDialog, StartUpMakesTheSavedOrTheHighlightedVoiceSpeakAndSavesNothing) {
    struct Case {
        const char* name;
        std::optional<VoiceSettings> saved;
        bool engine;
        bool voiceallowed;
        std::vector<std::string> selected;
    };
    // Five start-ups: nothing saved, a voice saved, a saved voice the engine lacks, speech off,
    // and no engine. Only the first three select a voice.
    const Case cases[] = {
        {"nothing saved: the highlighted voice", std::nullopt, true, true, {"Jakub"}},
        {"a voice saved", VoiceSettings{"Eva", 60, 200, 128}, true, true, {"Eva"}},
        {"a saved voice the engine lacks: the highlighted one stands in",
         VoiceSettings{"Zuzana", 50, 175, 255},
         true,
         true,
         {"Jakub"}},
        {"speech turned off", std::nullopt, true, false, {}},
        {"no voice engine", VoiceSettings{"Eva", 60, 200, 128}, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigSetup setup;
        setup.saved = c.saved;
        setup.engine = c.engine;
        setup.voiceallowed = c.voiceallowed;
        VoiceRig rig(setup);
        rig.form4->speakfromstart();
        EXPECT_EQ(rig.engine.selected, c.selected);
        // Speech counts as ready exactly when start-up selected some voice.
        EXPECT_EQ(rig.speech.voiceready, !c.selected.empty());
        EXPECT_TRUE(rig.host.messages.empty());
        // The file still holds what the rig wrote: the saved person, or an empty name when nothing
        // was saved.
        EXPECT_EQ(rig.saved().person, c.saved ? c.saved->person : "") << "nothing written";
        // The saved positions are checked only when the saved voice itself is the one that speaks.
        if (c.saved && c.selected == std::vector<std::string>{c.saved->person}) {
            EXPECT_EQ(rig.form4->speedtb.value(), c.saved->speed);
        }
    }
}

// The default voice speaks in place of a saved one the engine lacks, but
// only speaks: the speed and volume keys change and save nothing, and every
// way that applies the saved voice (the run, the Voice item) still says it
// is missing and ends, the file untouched.
TEST(VoiceDialog, AStandInForAMissingSavedVoiceIsNeverSavedAndTheMissingVoiceIsStillReported) {
    struct Case {
        const char* name;
        std::function<void(VoiceRig&)> apply;
    };
    const Case cases[] = {
        {"the run's preparation", [](VoiceRig& rig) { rig.form4->readvoicesettings(); }},
        {"the Voice item", [](VoiceRig& rig) { rig.form4->VoicesubmenuClick(rig.mainwindow); }},
        {"the dialog's own preparation", [](VoiceRig& rig) { rig.form4->preparevoice(); }},
    };
    const VoiceSettings missing{"Zuzana", 50, 175, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigSetup setup;
        setup.saved = missing;
        VoiceRig rig(setup);
        rig.form4->speakfromstart();
        // The highlighted Jakub stands in for the missing Zuzana.
        ASSERT_EQ(rig.engine.selected, std::vector<std::string>{"Jakub"});
        EXPECT_FALSE(rig.form4->stepvalue(VoiceValue::speed, 1).has_value());
        EXPECT_FALSE(rig.form4->stepvalue(VoiceValue::volume, -1).has_value());
        EXPECT_THROW(c.apply(rig), ProcessEnded);
        EXPECT_EQ(rig.host.messages, std::vector<std::string>{
                                         "Can't find the voice specified in the ini file: Zuzana"});
        // Person, speed and volume in the file are still the missing voice's values.
        const VoiceSettings saved = rig.saved();
        EXPECT_EQ(saved.person, missing.person);
        EXPECT_EQ(saved.speed, missing.speed);
        EXPECT_EQ(saved.volume, missing.volume);
    }
}

// The whole start-up with a saved voice the engine no longer has: the
// start's hint, F1's key list and a message box are said by the default
// voice before any run.
TEST(VoiceDialog, WithTheSavedVoiceGoneTheStartHintF1AndBoxesSpeakWithTheDefaultVoice) {
    std::unique_ptr<FakeTTSEngine> engine;
    DesktopSetup setup;
    setup.language = 2000;
    // The Desktop calls this when it opens the engine; the pointer is kept so the test can read
    // what the engine was asked to do.
    setup.createengine = [&engine](Host& host, std::function<Mixer*()>) {
        engine =
            std::make_unique<FakeTTSEngine>(host, std::vector<std::string>{"Adam", "Jakub", "Eva"});
        return engine->makeenum();
    };
    // Writes a saved voice the engine lacks before the desktop reads its settings.
    setup.prepare = [](const std::filesystem::path&, SettingsFile& settings) {
        writevoicesettings(settings, VoiceSettings{"Zuzana", 50, 175, 255});
    };
    Desktop d(std::move(setup));
    TForm1& f = *d.form1;
    // The test's own dialog shares the desktop's machine, speech and saver.
    TForm4 form4(f.machine, f.speechengines, f.settingssaver(), &f);
    const MessageBoxAnnouncer boxes(f.machine);
    // Polls for up to 5 seconds until the text appears anywhere in what the engine has spoken.
    const auto spokenonce = [&engine](const std::string& text) {
        return QTest::qWaitFor(
            [&] {
                const auto said = engine->spoken();
                return std::find(said.begin(), said.end(), text) != said.end();
            },
            5000);
    };

    form4.speakfromstart();
    EXPECT_EQ(engine->selected, std::vector<std::string>{"Jakub"});
    f.greet();
    // Read a sentence at a time: its first sentence is heard first.
    EXPECT_TRUE(spokenonce(splitsentences(owntext(OwnText::StartHint, 2000)).front()))
        << "the start's hint";

    const std::size_t beforekeys = engine->spoken().size();
    f.keysitem.trigger();
    // Only checks that something new was spoken after the key list item was triggered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine->spoken().size() > beforekeys; }, 5000))
        << "F1's key list";

    // Registered before showMessage because the step has to act inside the modal box that call
    // puts up: it waits until the box is said, then closes it.
    d.steps.when(
        [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
        [&] {
            if (!spokenonce("A box")) ADD_FAILURE() << "the box was not said";
            QApplication::activeModalWidget()->close();
        });
    d.host.showMessage("A box");
    EXPECT_EQ(engine->selected, std::vector<std::string>{"Jakub"}) << "no other voice spoke";
    EXPECT_EQ(readvoicesettings(SettingsFile(f.settingspath())).person, "Zuzana")
        << "the saved choice stays";
}

// The whole start-up: the voice chosen there speaks before any run, and the
// first run saves it as the voice of the program.
TEST(VoiceDialog, TheVoiceChosenAtStartUpSpeaksAtOnceAndTheFirstRunSavesIt) {
    std::unique_ptr<FakeTTSEngine> engine;
    DesktopSetup setup;
    setup.createengine = [&engine](Host& host, std::function<Mixer*()>) {
        engine = std::make_unique<FakeTTSEngine>(host, std::vector<std::string>{"Czech"});
        return engine->makeenum();
    };
    Desktop d(std::move(setup));
    TForm1& f = *d.form1;
    TForm4 form4(f.machine, f.speechengines, f.settingssaver(), &f);
    // Routes the desktop's voice hooks into this dialog, so the run started below reaches them.
    f.readvoicesettings = [&form4] { form4.readvoicesettings(); };
    f.writevoicesettings = [&form4] { form4.writevoicesettings(); };
    const auto savedperson = [&f] {
        return readvoicesettings(SettingsFile(f.settingspath())).person;
    };
    ASSERT_FALSE(f.speechengines.voiceready) << "no voice is chosen before start-up's end";

    form4.speakfromstart();
    // Spoken directly, as a dialog's opening would be, to show the start-up voice is heard before
    // any run.
    f.speechengines.speaknowait("Sounds settings");  // as a dialog's opening says it
    EXPECT_TRUE(QTest::qWaitFor([&engine] { return !engine->spoken().empty(); }, 5000));
    EXPECT_EQ(engine->spoken(), std::vector<std::string>{"Sounds settings"});
    EXPECT_EQ(savedperson(), "") << "start-up saves no voice";

    // The first run is where the voice gets saved; start-up wrote nothing.
    f.StartsubmenuClick();
    EXPECT_EQ(savedperson(), "Czech") << "the first run saves the voice it speaks with";
}

TEST(VoiceDialog, OpeningAnnouncesTheDialogAndTheHighlightedVoiceOnce) {
    VoiceRig rig;
    std::vector<std::string> heard;
    rig.withdialog([&](TForm4& f) {
        EXPECT_TRUE(f.voicelist.hasFocus());
        // A mark of 0 gives every engine call since the rig was built, including the first
        // opening's selection and its slider tags.
        heard = rig.callsafter(0, 0);
    });
    // The first opening selected the highlighted voice (nothing was ready)
    // and sent the sliders' tags while hidden; then only the announcement.
    const std::vector<std::string> spoken = {"Voice settings", "Voices Jakub"};
    EXPECT_EQ(rig.engine.spoken().front(), spoken.front());
    ASSERT_GE(heard.size(), 2U);
    // The last two calls are the dialog's title and then the list with its highlighted voice.
    EXPECT_EQ(std::vector<std::string>(heard.end() - 2, heard.end()),
              (std::vector<std::string>{"TextData Voice settings", "TextData Voices Jakub"}));
    // The highlighted voice is announced exactly once, not again when the list gets focus.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "TextData Voices Jakub"), 1);
    EXPECT_FALSE(rig.form4->voiceannounced) << "cleared when the dialog closed";
}

// One focus move inside the open dialog and what it says.
struct FocusStep {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::string said;
};

// Each focus move first silences the engine and then says the newly focused control's caption and
// value. Pitch 50, speed 175 and volume 255 are the engine's own values.
TEST(VoiceDialog, EveryControlAnnouncesItselfAfterSilencingTheVoice) {
    VoiceRig rig;
    const std::vector<FocusStep> steps = {
        {Qt::Key_Tab, Qt::NoModifier, "Pitch 50"},
        {Qt::Key_Tab, Qt::NoModifier, "Speed 175"},
        {Qt::Key_Tab, Qt::NoModifier, "Volume 255"},
        {Qt::Key_Tab, Qt::NoModifier, "Choose voice"},
        {Qt::Key_Tab, Qt::NoModifier, "Close"},
        {Qt::Key_V, Qt::AltModifier, "Voices Jakub"},  // the labels' accelerators
        {Qt::Key_S, Qt::AltModifier, "Speed 175"},
        {Qt::Key_P, Qt::AltModifier, "Pitch 50"},
        {Qt::Key_L, Qt::AltModifier, "Volume 255"},
    };
    rig.withdialog([&](TForm4& f) {
        for (const FocusStep& step : steps) {
            const std::size_t mark = rig.engine.calls.size();
            press(f, step.key, step.modifiers);
            // Exactly two calls, so any extra speech after a move fails the step.
            EXPECT_EQ(rig.callsafter(mark, 2),
                      (std::vector<std::string>{"AudioReset", "TextData " + step.said}))
                << step.said;
        }
    });
}

// One slider movement by a key inside the open dialog.
struct SliderCase {
    const char* name;
    int tabs;  // from the voice list to the slider
    Qt::Key key;
    std::string tag;  // empty: the slider does not move
    std::string said;
    bool atend;  // pressed again, the key cannot move the slider any further
};

void PrintTo(const SliderCase& c, std::ostream* out) {
    *out << c.name;
}

class SliderMoves : public ::testing::TestWithParam<SliderCase> {};

// Tabs to the slider, then one key press. A moving slider silences the voice, injects the engine
// tag and says the new value.
TEST_P(SliderMoves, SilenceTheVoiceSendTheTagAndSayTheNewValue) {
    const SliderCase& c = GetParam();
    VoiceRig rig;
    rig.withdialog([&](TForm4& f) {
        std::size_t mark = rig.engine.calls.size();
        for (int i = 0; i < c.tabs; ++i) press(f, Qt::Key_Tab);
        // Each tab is announced with two calls; waiting for them keeps those announcements out of
        // the measured calls.
        rig.callsafter(mark, 2 * static_cast<std::size_t>(c.tabs));
        mark = rig.engine.calls.size();
        press(f, c.key);
        const std::vector<std::string> moved =
            c.tag.empty()
                ? std::vector<std::string>{}
                : std::vector<std::string>{"AudioReset", "Inject " + c.tag, "TextData " + c.said};
        EXPECT_EQ(rig.callsafter(mark, moved.size()), moved);
        // At the slider's end, a second press changes nothing, so nothing is sent or said.
        if (c.atend) {
            mark = rig.engine.calls.size();
            press(f, c.key);
            EXPECT_EQ(rig.callsafter(mark, 0), std::vector<std::string>{})
                << "a key that leaves the position where it is sends and says nothing";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SliderMoves,
    ::testing::Values(SliderCase{"PitchArrowUp", 1, Qt::Key_Right, "\\Pit=51\\", "51", false},
                      SliderCase{"SpeedPageUp", 2, Qt::Key_PageUp, "\\Spd=177\\", "177", false},
                      SliderCase{"VolumeArrowDown", 3, Qt::Key_Left, "\\Vol=65024\\", "254", false},
                      SliderCase{"VolumeAlreadyAtItsTop", 3, Qt::Key_End, "", "", false},
                      SliderCase{"PitchToItsMaximum", 1, Qt::Key_End, "\\Pit=99\\", "99", true}),
    [](const ::testing::TestParamInfo<SliderCase>& param) { return param.param.name; });

TEST(VoiceDialog, OkSelectsAndSavesTheChosenVoiceAndSliders) {
    VoiceRig rig;
    rig.withdialog([&](TForm4& f) {
        std::size_t mark = rig.engine.calls.size();
        // Moving in the list only says the voice; the selection waits for OK.
        press(f, Qt::Key_Down);
        EXPECT_EQ(rig.callsafter(mark, 2),
                  (std::vector<std::string>{"AudioReset", "TextData Eva"}));
        EXPECT_EQ(rig.engine.selected.back(), "Jakub") << "only highlighted until OK";
        press(f, Qt::Key_Tab);
        mark = rig.engine.calls.size();
        press(f, Qt::Key_Right);
        rig.callsafter(mark, 3);
        // Return triggers the default Choose voice button, which selects, saves and confirms.
        press(f, Qt::Key_Return);
    });
    EXPECT_EQ(rig.engine.selected.back(), "Eva");
    const VoiceSettings saved = rig.saved();
    EXPECT_EQ(saved.person, "Eva");
    EXPECT_EQ(saved.pitch, 51);
    EXPECT_EQ(saved.speed, 175);
    EXPECT_EQ(saved.volume, 255);
    // The selected voice receives the pitch of 51 that was saved with it.
    EXPECT_EQ(rig.engine.lastpitch().current, 51U) << "the new voice got the saved pitch";
    EXPECT_EQ(rig.engine.spoken().back(), "Voice selected.");
}

TEST(VoiceDialog, CloseKeepsTheMovedValueOnTheVoiceButSavesNothing) {
    VoiceRig rig;
    rig.withdialog([&](TForm4& f) {
        press(f, Qt::Key_Down);  // Eva highlighted
        press(f, Qt::Key_Tab);
        const std::size_t mark = rig.engine.calls.size();
        press(f, Qt::Key_Right);
        rig.callsafter(mark, 3);
        // Escape closes like Close, without selecting or saving.
        press(f, Qt::Key_Escape);
    });
    // What the first opening saved (the engine's own values), untouched.
    const VoiceSettings saved = rig.saved();
    EXPECT_EQ(saved.person, "Jakub");
    EXPECT_EQ(saved.pitch, 50);
    EXPECT_EQ(saved.speed, 175);
    EXPECT_EQ(saved.volume, 255);
    EXPECT_EQ(rig.engine.selected.back(), "Jakub");
    // The moved slider already reached the engine, so the voice keeps pitch 51 after Close.
    EXPECT_EQ(rig.engine.lastpitch().current, 51U) << "the moved pitch stays in effect";
    EXPECT_EQ(rig.engine.spoken().back(), kMainCaption);

    // The next opening applies the saved values again.
    rig.withdialog([](TForm4& f) { EXPECT_EQ(f.pitchtb.value(), 50); });
    EXPECT_EQ(rig.engine.lastpitch().current, 50U);
}

TEST(VoiceDialog, FirstOpeningKeepsTheSavedVoiceAndTheCloseButtonSavesNothing) {
    RigSetup setup;
    setup.saved = VoiceSettings{"Adam", 40, 100, 200};
    VoiceRig rig(setup);
    rig.withdialog([&](TForm4& f) {
        // With a voice saved, the first opening highlights that voice instead of Jakub and applies
        // its saved positions.
        EXPECT_EQ(f.voicelist.currentRow(), 0) << "the saved voice is highlighted";
        EXPECT_EQ(f.pitchtb.value(), 40);
        press(f, Qt::Key_Down);
        // Clicking Close after moving to another voice saves nothing and selects nothing.
        QTest::mouseClick(&f.closebitbtn, Qt::LeftButton);
    });
    const VoiceSettings saved = rig.saved();
    EXPECT_EQ(saved.person, "Adam");
    EXPECT_EQ(saved.pitch, 40);
    EXPECT_EQ(saved.speed, 100);
    EXPECT_EQ(saved.volume, 200);
    EXPECT_EQ(std::count(rig.engine.selected.begin(), rig.engine.selected.end(), "Jakub"), 0)
        << "the list's default voice never replaced the saved one";
    EXPECT_EQ(rig.engine.selected.back(), "Adam");
    EXPECT_EQ(rig.engine.spoken().back(), kMainCaption);
}

TEST(VoiceDialog, RunPreparationSavesTheHighlightedVoiceWhenNoneIsSaved) {
    VoiceRig rig;
    // With nothing saved, preparing a run selects the highlighted voice and saves it with the
    // engine's values, silently.
    rig.form4->preparevoice();
    EXPECT_TRUE(rig.speech.voiceready);
    EXPECT_EQ(rig.engine.selected.back(), "Jakub");
    const VoiceSettings saved = rig.saved();
    EXPECT_EQ(saved.person, "Jakub");
    EXPECT_EQ(saved.pitch, 50) << "the engine's own values";
    EXPECT_EQ(saved.speed, 175);
    EXPECT_EQ(saved.volume, 255);
    EXPECT_TRUE(rig.engine.spoken().empty());
}

TEST(VoiceDialog, WithTheSystemVoiceItSpeaksThroughItAndStillSetsTheVoiceEngine) {
    RigSetup setup;
    setup.sapi5 = true;
    setup.saved = VoiceSettings{"Eva", 50, 175, 255};
    VoiceRig rig(setup);
    rig.withdialog([&](TForm4& f) {
        // With the system voice, both announcements go through it with flags 1 rather than to the
        // engine.
        EXPECT_EQ(rig.voicecalls, (std::vector<std::string>{"1 Voice settings", "1 Voices Eva"}));
        const std::size_t mark = rig.engine.calls.size();
        press(f, Qt::Key_Tab);
        press(f, Qt::Key_Right);
        EXPECT_TRUE(QTest::qWaitFor([&] { return rig.voicecalls.size() >= 4; }, 5000));
        EXPECT_EQ(std::vector<std::string>(rig.voicecalls.begin() + 2, rig.voicecalls.end()),
                  (std::vector<std::string>{"1 Pitch 50", "1 51"}));
        // Each announcement only silences the engine; the slider tag is the one thing that reaches
        // it.
        EXPECT_EQ(rig.callsafter(mark, 3),
                  (std::vector<std::string>{"AudioReset", "AudioReset", "Inject \\Pit=51\\"}))
            << "the engine is silenced for each, and only the tag reaches it";
    });
    EXPECT_EQ(rig.engine.selected, std::vector<std::string>{"Eva"}) << "the saved voice";
    EXPECT_TRUE(rig.engine.spoken().empty()) << "nothing is said with the engine's voice";
    // The main window's caption, said on closing, also goes through the system voice.
    EXPECT_EQ(rig.voicecalls.back(), "1 " + kMainCaption);
}

// A settings file written while the program had no voice holds speech off;
// the sounds dialog turns it on through the voice dialog.
TEST(VoiceDialog, TurningSpeechOnListsSelectsAndSavesTheDefaultVoice) {
    RigSetup setup;
    setup.voiceallowed = false;
    VoiceRig rig(std::move(setup));
    EXPECT_EQ(rig.form4->voicelist.count(), 0) << "speech off: no voices listed at start-up";
    // Stands in for the sounds dialog turning speech on.
    rig.machine.voiceallowed = true;  // the sounds dialog's check box
    // Turning speech on lists the voices, makes the speech objects ready, and selects and saves
    // the default voice.
    EXPECT_TRUE(rig.form4->turnvoiceon());
    EXPECT_EQ(rig.form4->voicelist.count(), 3);
    EXPECT_TRUE(rig.speech.voiceready);
    ASSERT_NE(rig.speech.ttscentral, nullptr);
    EXPECT_EQ(rig.saved().person, "Jakub");
    EXPECT_TRUE(rig.form4->pitchtb.isEnabled());
}

TEST(VoiceDialog, TurningSpeechOnWithoutAnEngineSaysSo) {
    RigSetup setup;
    setup.voiceallowed = false;
    setup.engine = false;
    VoiceRig rig(std::move(setup));
    rig.machine.voiceallowed = true;
    // Without an engine, turning speech on fails, leaves speech not ready and saves nothing.
    EXPECT_FALSE(rig.form4->turnvoiceon());
    EXPECT_FALSE(rig.speech.voiceready);
    EXPECT_EQ(rig.saved().person, "");
}

// Every way through the dialog leaves a voice that can be heard: the
// system voice on or off, a voice saved or none, closed with OK or Close.
TEST(VoiceDialog, NoPathSavesOrAppliesAMutedOrOutOfRangeVoice) {
    // All eight combinations of system voice, saved voice and the way of closing.
    for (const bool sapi5 : {false, true}) {
        for (const bool saved : {false, true}) {
            for (const bool ok : {false, true}) {
                SCOPED_TRACE(std::string(sapi5 ? "system voice" : "engine") +
                             (saved ? ", a voice saved" : ", none saved") +
                             (ok ? ", OK" : ", Close"));
                RigSetup setup;
                setup.sapi5 = sapi5;
                if (saved) setup.saved = VoiceSettings{"Eva", 60, 200, 128};
                VoiceRig rig(setup);
                rig.withdialog([ok](TForm4& f) {
                    EXPECT_TRUE(f.volumetb.isEnabled()) << "the sliders show the engine's values";
                    EXPECT_GT(f.volumetb.value(), 0);
                    // Clicking OK selects and saves; otherwise withdialog closes the dialog with
                    // Cancel.
                    if (ok) f.vyberhlasbitbtn.click();
                });
                const VoiceSettings after = rig.saved();
                const FakeAttribute volume = rig.engine.lastvolume();
                const FakeAttribute speed = rig.engine.lastspeed();
                EXPECT_GT(volume.current, 0u) << "the engine's voice can be heard";
                EXPECT_GE(speed.current, rig.engine.speed.minimum);
                EXPECT_GT(after.volume, 0);
                EXPECT_GE(after.speed, static_cast<int>(rig.engine.speed.minimum));
                EXPECT_LE(after.speed, static_cast<int>(rig.engine.speed.maximum));
                // A saved voice comes back unchanged whichever way the dialog closed; with nothing
                // saved and Close, only the engine's defaults are in the file.
                if (saved) {
                    EXPECT_EQ(after.person, "Eva");
                    EXPECT_EQ(after.pitch, 60);
                    EXPECT_EQ(after.speed, 200);
                    EXPECT_EQ(after.volume, 128) << "nothing the user did not change";
                } else if (!ok) {
                    EXPECT_EQ(after.speed, rig.engine.speed.current)
                        << "only the engine's own values are saved";
                }
            }
        }
    }
}

TEST(VoiceDialog, SpeechTurnedOffAndOnAgainKeepsTheSavedVoice) {
    RigSetup setup;
    setup.saved = VoiceSettings{"Eva", 60, 200, 128};
    VoiceRig rig(setup);
    // Turning speech on again keeps the saved voice and applies its speed, instead of saving the
    // default.
    ASSERT_TRUE(rig.form4->turnvoiceon());
    const VoiceSettings after = rig.saved();
    EXPECT_EQ(after.person, "Eva");
    EXPECT_EQ(after.pitch, 60);
    EXPECT_EQ(after.speed, 200);
    EXPECT_EQ(after.volume, 128);
    EXPECT_EQ(rig.engine.selected.back(), "Eva");
    EXPECT_EQ(rig.engine.lastspeed().current, 200u) << "applied to the voice too";
}

TEST(VoiceDialog, NoEngineWithAVoiceSavedGoesOnSilently) {
    RigSetup setup;
    setup.engine = false;
    setup.saved = VoiceSettings{"Eva", 60, 200, 128};
    VoiceRig rig(setup);
    // With no engine, neither preparing a run nor applying the saved voice reports it missing or
    // ends the process.
    rig.form4->preparevoice();  // the start of a run
    rig.form4->readvoicesettings();
    EXPECT_TRUE(rig.host.messages.empty()) << "no message that the voice is missing";
    EXPECT_EQ(rig.saved().person, "Eva") << "the saved voice is kept for when the engine is back";
}

}  // namespace
}  // namespace ulvora::testing
