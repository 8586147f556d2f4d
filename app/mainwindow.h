// The main window: the 24-line text screen, the menu, the start-up sequence,
// the program run and every way of ending.
//
// The built-in program runs inside StartsubmenuClick. Its waits handle the
// window's events, so the menu and the key handlers stay live during a run;
// the items that must not run meanwhile are disabled for the run.
//
// The window's work is kept in rooms, one file each: mainwindow.cpp (the
// window, its menu and its events), startup.cpp, programrun.cpp (the run
// and every way of ending), settingsmenu.cpp (the settings menu's
// handlers), textsizemenu.cpp (the text size and the screen's fit),
// windowkeys.cpp (F1, F3, the voice's speed and volume, the shortcuts) and
// braillescreen.cpp (the screen as the Braille display reads it).
#pragma once

#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/settingssaver.h"
#include "app/soundsteps.h"
#include "app/textlook.h"
#include "app/voicesteps.h"
#include "braille/brailleoutput.h"
#include "dialogs/menuspeech.h"
#include "input/keystate.h"
#include "input/mainwindowkeys.h"
#include "l10n/owntexts.h"
#include "platform/inputclock.h"
#include "runtime/machine.h"
#include "runtime/sounddevice.h"
#include "speech/sentencereader.h"
#include "speech/speech.h"
#include "speech/speechoutput.h"

namespace ulvora {

class QtHost;
class Mixer;
class TForm2;
class TForm3;
class TForm5;
class TForm6;
class TAboutbox;

// The windows that take F1 and the voice's speed and volume keys for
// themselves: each says its own keys.
enum class KeyPlace { main, input, review };

// What opening the sound output and its wave bank gave (start-up).
struct OpenedSounds {
    std::unique_ptr<SoundDevice> device;  // nullptr: the bank file does not exist
    Mixer* mixer = nullptr;               // where the voice engine speaks (owned by device)
    bool silent = false;                  // only the silent device could be opened
    std::string silentreason;             // why, in English
};

// The parts of the process a main window is built from. The program entry
// takes the defaults; tests give a folder, a program and sounds of their own.
struct TForm1Options {
    std::filesystem::path executable;       // the window title and the settings file follow it
    std::filesystem::path folder = ".";     // where data.dta, sounds.dat and the maps are
    std::filesystem::path ramfolder;        // where ram.dat is; empty: in `folder`
    std::filesystem::path settingsfile;     // empty: beside the executable
    std::function<void(Machine&)> program;  // empty: the built-in program
    std::function<OpenedSounds(const std::filesystem::path& bankfile)> opensounds;  // empty: SDL2
    // The voice engine, given where it speaks; empty: espeak-ng.
    std::function<std::unique_ptr<ITTSEnum>(Host&, std::function<Mixer*()>)> createengine;
    // The system voice; empty: speech-dispatcher.
    std::function<std::unique_ptr<SpeechVoice>(Host&)> createvoice5;
};

class TForm1 : public QMainWindow, public BrailleView {
    Q_OBJECT

  public:
    // Runs the first part of the start-up sequence: what the window's first
    // frame needs (the language, the title, the menu and the empty screen).
    TForm1(QtHost& host, TForm1Options options);
    ~TForm1() override;

    // The rest of the start-up sequence: the voice engine, the settings, the
    // memory image, the sounds and the keyboard tables. Run once, before the
    // window handles any input; the program shows the window first, so that
    // it is on the screen while these start. A missing sounds.dat ends the
    // process here.
    void finishstart();

    // --- Components -----------------------------------------------------
    QPlainTextEdit printmemo;  // the 24 x 80 text screen
    QMenu Programmenu;
    QMenu settingsmenu;
    QMenu helpmenu;
    QAction Startsubmenu;
    QAction exitsubmenu;
    QAction braillekeyboarditem;
    QAction soundssubmenu;
    QAction Voicesubmenu;
    QAction usesapi5submenu;
    QAction environmentsubmenu;
    QAction aboutsubmenu;
    // The text size, at the end of the settings menu; their keys are taken
    // by the windows, never given to the running program.
    QAction largertextitem;
    QAction smallertextitem;
    QAction defaulttextitem;
    // F3: says again what was spoken since the last answer. Taken by the
    // window (and the input dialog) like the text size keys, so the key
    // buffer, a sound's wait and the screen-full pause never see it.
    QAction repeatitem;
    // The Help menu's key list (F1), before About.
    QAction keysitem;
    // The size and colours of the screen, the input dialog and the screen review.
    TextLook textlook{printmemo};

    // --- The machine and the process-wide values of the shell -------------
    SoundSlot sounddev;
    // What the machine, and through machine.interfacespeech the interface,
    // speak through: `speechengines`, or a test's own.
    SpeechSlot speechoutput;
    // Dates each utterance in the window system's clock: a key older than
    // the speech does not cut it.
    InputClock inputclock;
    Machine machine;
    Speech speechengines;  // the speech operations over the two engine paths
    // Between the machine and the engines: hands them a sentence at a time,
    // so that F4 and F5 go back and on by sentences.
    SentenceReader sentencereader{speechengines, [this] { return machine.history.spoken(); }};
    bool runstarted = false;  // a run has been started since the process began
    // The keys held, the Braille entry state and the chord translation,
    // shared with the input dialog.
    Keyboard keyboard;
    bool& braillekeys = keyboard.braillekeys;
    // The Braille display, when a BrlAPI server is there: this window and
    // the dialogs attached to it show their line on it.
    BrailleOutput brailleoutput;
    // Opens the virtual screen (Up or Down alone during a run). Until it is
    // set, those keys only empty keybuffer, as the screen does on opening.
    std::function<void()> showvirtualscreen;
    // Opens it with the caret on a row and column of the screen.
    std::function<void(int row, int column)> showvirtualscreenat;

    // The voice dialog's operations, wired once it exists (empty: skipped).
    std::function<void()> readvoicesettings;
    std::function<void()> writevoicesettings;
    // The name of the voice saved, or kept since the file could not be
    // written (empty: none); unset: the settings file's.
    std::function<std::string()> keptvoice;
    std::function<void()> showvoicedialog;  // the Voice item's dialog
    // One step of the Ulvora voice's speed or volume, through the voice
    // dialog's sliders; empty, or an empty result: no voice to change.
    std::function<std::optional<VoiceStep>(VoiceValue, int direction)> stepenginevoice;

    bool running() const { return running_; }

    // True: the Braille display is left to a screen reader, which reads the
    // windows itself; false: the program shows its lines on it again.
    void setleavetoscreenreader(bool leave) { brailleoutput.setleavetoscreenreader(leave); }
    bool leavetoscreenreader() const { return brailleoutput.leavetoscreenreader(); }

    // The screen line printed last (the last one with text at or above the
    // cursor) and the cursor in it; in the screen-full pause, its text. The
    // display's reading keys go over the lines above it, and its routing
    // keys open the virtual screen there, once a run has been started (as
    // Up does).
    BrailleLine brailleline() const override;
    bool braillereadsprinted() const override { return true; }
    PrintedLines brailleprinted() const override;
    void braillereview(int row, int column) override;
    std::filesystem::path settingspath() const { return settingssaver_.path(); }
    // Writes the settings file for every handler, the dialogs' included.
    SettingsSaver& settingssaver() { return settingssaver_; }

    // The settings dialogs of the menu, created after this window.
    TForm3* environmentdialog = nullptr;
    TForm5* soundsdialog = nullptr;
    TAboutbox* aboutbox = nullptr;

    // --- Handlers -------------------------------------------------------
    void StartsubmenuClick();
    void exitsubmenuClick();
    void braillekeyboarditemClick();
    void soundssubmenuClick();
    void VoicesubmenuClick();
    void usesapi5submenuClick();
    void environmentsubmenuClick();
    void aboutsubmenuClick();
    void largertextClick();
    void smallertextClick();
    void defaulttextClick();
    void repeatClick();
    void keysitemClick();
    // The keys every window of the program takes for itself, during a run
    // too, so that they never reach the running program: F1 says the keys
    // of `place`, F9 and F10 make the voice slower and faster, F11 and F12
    // quieter and louder. True when the key was one of them.
    bool windowkey(const QKeyEvent& event, KeyPlace place);
    // The first meeting: the program's name and what to press, said once
    // the window is up; with a screen reader running, left to it as the
    // window's description.
    void greet();
    // The engine's voice is heard: a voice is selected and the sound output
    // is not the silent one.
    bool ownvoiceheard() const;
    // Gives the system voice the rate and volume saved for it.
    void applysystemvoice();
    // The input dialog and the screen review take the text's look and the
    // text size keys from this window.
    void followtext(TForm2& inputdialog, TForm6& virtualscreen);
    void FormKeyDown(QKeyEvent* event);
    void FormKeyPress(char c);
    void FormKeyUp(QKeyEvent* event);

    // Saves ram.dat, frees the sounds and ends the process at once, whether
    // or not a run is in progress (a termination signal from the system).
    [[noreturn]] void endsaving();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The screen review's click: the key was taken, with nothing (more) to do.
    static constexpr double kEdgeClick = 16;

    // mainwindow.cpp
    void buildmenu();
    void captionmenu();
    void showscreen();
    // The items whose shortcuts the window matches itself (menushortcut).
    std::vector<QAction*> shortcutitems();
    // startup.cpp
    void FormCreate();
    void loadthesettings();
    void loadkeyboardtables();
    void opensounds();
    // programrun.cpp
    void FormClose();
    void setrunitems(bool enabled);
    void saveramreporting();
    void freesounds();
    void preparevoice();
    // settingsmenu.cpp
    void showpathmark();
    // The heard confirmation of an on/off item: a rising pair of notes for
    // on, a falling one for off; with the machine's sounds off, the words.
    // `beforewords` runs between the two (the voice that says them may change).
    void confirmswitch(bool on, OwnText onwords, OwnText offwords,
                       const std::function<void()>& beforewords = {});
    // textsizemenu.cpp
    void buildtextsizeitems();
    void loadtextlook();
    void fitscreen();
    void changetextsize(int step, bool todefault);
    std::string textsizewords(bool todefault) const;
    // windowkeys.cpp
    bool menushortcut(const QKeyEvent& event);
    void buildkeysitem();
    // F4 and F5: a sentence back or on.
    void sentencekey(bool forward);
    // Shift+F9, Shift+F11, Shift+F12: the machine's sounds; true when the
    // key was one of them.
    bool soundskey(const QKeyEvent& event);
    void stepvoice(VoiceValue value, int direction);
    // braillescreen.cpp: the row of the line printed last (-1: none).
    int lastprintedrow() const;

    QtHost& host_;
    TForm1Options options_;
    SettingsSaver settingssaver_;
    QActionGroup braillegroup_;
    QActionGroup sapi5group_;
    bool running_ = false;
    bool started_ = false;     // finishstart has run: the memory image is read
    Mixer* mixer_ = nullptr;   // of the sound output in sounddev
    bool soundheard_ = false;  // a sound output other than the silent one is open
    MainWindowKeys keys_;
    SystemVoiceSettings systemvoice_;         // the system voice's own rate and volume
    std::unique_ptr<MenuSpeech> menuspeech_;  // says the menus without a screen reader
};

}  // namespace ulvora
