#include "app/mainwindow.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <string_view>

#include "app/settings.h"
#include "app/settingsfile.h"
#include "audio/banksounddevice.h"
#include "dialogs/aboutbox.h"
#include "dialogs/environmentdialog.h"
#include "dialogs/keyhelp.h"
#include "dialogs/soundsdialog.h"
#include "input/brailletable.h"
#include "input/inputdialog.h"
#include "input/keymap.h"
#include "input/qtkeys.h"
#include "l10n/cp1250.h"
#include "l10n/owntexts.h"
#include "platform/accessiblenames.h"
#include "platform/accessibleswitch.h"
#include "platform/qthost.h"
#include "program/ulvprog.h"
#include "review/virtualscreen.h"
#include "speech/espeakengine.h"
#include "speech/speechdvoice.h"

namespace ulvora {
namespace {

// The menu, item by item in menu order: caption string, "..." after it,
// fixed shortcut, radio-style check mark, handler.
struct MenuItem {
    QMenu TForm1::*menu;
    QAction TForm1::*item;
    const char* name;
    int caption;
    bool ellipsis;
    const char* shortcut;
    bool radio;
    void (TForm1::*handler)();
};

// clang-format off
const std::array<MenuItem, 8> kMenuItems = {{
    {&TForm1::Programmenu,  &TForm1::Startsubmenu,        "Startsubmenu",        3,  false, "Ctrl+S", false, &TForm1::StartsubmenuClick},
    {&TForm1::Programmenu,  &TForm1::exitsubmenu,         "exitsubmenu",         33, false, "",       false, &TForm1::exitsubmenuClick},
    {&TForm1::settingsmenu, &TForm1::braillekeyboarditem, "braillekeyboarditem", 46, false, "Ctrl+B", true,  &TForm1::braillekeyboarditemClick},
    {&TForm1::settingsmenu, &TForm1::soundssubmenu,       "soundssubmenu",       20, true,  "Ctrl+D", false, &TForm1::soundssubmenuClick},
    {&TForm1::settingsmenu, &TForm1::Voicesubmenu,        "Voicesubmenu",        38, true,  "Ctrl+H", false, &TForm1::VoicesubmenuClick},
    {&TForm1::settingsmenu, &TForm1::usesapi5submenu,     "usesapi5submenu",     27, false, "Ctrl+P", true,  &TForm1::usesapi5submenuClick},
    {&TForm1::settingsmenu, &TForm1::environmentsubmenu,  "environmentsubmenu",  5,  true,  "Ctrl+E", false, &TForm1::environmentsubmenuClick},
    {&TForm1::helpmenu,     &TForm1::aboutsubmenu,        "aboutsubmenu",        35, false, "",       false, &TForm1::aboutsubmenuClick},
}};

struct MenuCaption {
    QMenu TForm1::*menu;
    const char* name;
    int caption;
};

const std::array<MenuCaption, 3> kMenus = {{
    {&TForm1::Programmenu,  "Programmenu",  2},
    {&TForm1::settingsmenu, "settingsmenu", 4},
    {&TForm1::helpmenu,     "helpmenu",     34},
}};
// clang-format on

OpenedSounds opensdlsounds(const std::filesystem::path& bankfile) {
    OpenedSounds opened;
    std::unique_ptr<BankSoundDevice> device = openBankSoundDevice(bankfile);
    if (device) {
        opened.mixer = &device->mixer();
        opened.silent = device->isSilent();
        opened.silentreason = device->silentReason();
        opened.device = std::move(device);
    }
    return opened;
}

}  // namespace

TForm1::TForm1(QtHost& host, TForm1Options options)
    : Programmenu(this),
      settingsmenu(this),
      helpmenu(this),
      machine(host, speech, sounddev, options.folder, options.ramfolder),
      speaker(
          machine,
          [this] {
              auto audiodest = [this] { return mixer_; };
              return options_.createengine ? options_.createengine(host_, audiodest)
                                           : openEspeakEngine(host_, audiodest);
          },
          [this]() -> std::unique_ptr<SpeechVoice> {
              if (options_.createvoice5) return options_.createvoice5(host_);
              return std::make_unique<SpeechDispatcherVoice>(host_);
          }),
      host_(host),
      options_(std::move(options)),
      braillegroup_(this),
      sapi5group_(this),
      keys_(machine, keyboard) {
    speech.set(&speaker);
    speech.onutterance = [this] { inputclock.utterancestarted(); };
    speaker.onpathchanged = [this] { showpathmark(); };
    if (!options_.program) options_.program = runprogram;
    keys_.runstarted = [this] { return runstarted; };
    keys_.showvirtualscreen = [this] {
        if (showvirtualscreen) {
            showvirtualscreen();
        } else {
            machine.keybuffer.clear();
        }
    };
    keys_.altf4 = [this] { endsaving(); };
    if (!options_.opensounds) options_.opensounds = opensdlsounds;

    printmemo.setObjectName("printmemo");
    printmemo.setReadOnly(true);
    printmemo.setLineWrapMode(QPlainTextEdit::NoWrap);
    printmemo.setWordWrapMode(QTextOption::NoWrap);
    printmemo.setTabChangesFocus(true);
    // Read-only, but the caret still moves, so a screen reader can follow it.
    printmemo.setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    printmemo.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Key preview: the window's key handlers see every key before the memo.
    printmemo.installEventFilter(this);
    setCentralWidget(&printmemo);

    buildmenu();
    buildtextsizeitems();
    repeatitem.setObjectName("repeatitem");
    repeatitem.setShortcut(QKeySequence(Qt::Key_F3));
    addAction(&repeatitem);
    connect(&repeatitem, &QAction::triggered, this, [this] { repeatClick(); });
    host_.onscreenchanged = [this] { showscreen(); };
    FormCreate();
    buildkeysitem();
    loadtextlook();
    fitscreen();
    brailleoutput.attach(*this, *this);
    // Past the screen's first line the display reads on into the history of
    // turns, which the program's switch of the review turns off with it.
    brailleoutput.setearlierturns([this](std::size_t back, std::size_t onscreen) {
        if (!machine.reviewallowed()) return std::vector<PrintedLine>();
        return earlierturnlines(machine.history, back, onscreen);
    });
    nameaccessibly(*this);
}

TForm1::~TForm1() {
    host_.onscreenchanged = nullptr;
    speech.onutterance = nullptr;
    printmemo.removeEventFilter(this);
}

void TForm1::buildmenu() {
    for (const MenuCaption& row : kMenus) {
        QMenu& menu = this->*row.menu;
        menu.setObjectName(row.name);
        menuBar()->addMenu(&menu);
    }
    for (const MenuItem& row : kMenuItems) {
        QAction& item = this->*row.item;
        item.setObjectName(row.name);
        item.setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        (this->*row.menu).addAction(&item);
        const auto handler = row.handler;
        if (!row.radio) {
            connect(&item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
            continue;
        }
        // A radio-style mark on an item of its own. The click handler decides
        // the mark, so Qt's own toggle on a click is undone before it runs.
        item.setCheckable(true);
        exposeasswitch(item);
        QActionGroup& group = &item == &braillekeyboarditem ? braillegroup_ : sapi5group_;
        group.setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        group.addAction(&item);
        connect(&item, &QAction::triggered, this, [this, &item, handler](bool checked) {
            item.setChecked(!checked);
            (this->*handler)();
        });
    }
    // Enabled by the start-up sequence when speech is allowed.
    Voicesubmenu.setEnabled(false);
}

void TForm1::FormCreate() {
    // The order matters: every later string is of the language read first,
    // the settings decide what the engine's absence means, and the sounds
    // come before the keyboard tables, whose errors are shown in a box.
    // The language: every string from here on is of this language.
    SettingsFile settings(settingspath());
    machine.languagebase = readlanguage(settings);

    // The title: the program's file name without its extension.
    setWindowTitle(QString::fromStdString(options_.executable.stem().string()) + " - " +
                   qtext(machine.getstring(1)));

    // The menu's captions.
    for (const MenuCaption& row : kMenus)
        (this->*row.menu).setTitle(qtext(machine.getstring(row.caption)));
    for (const MenuItem& row : kMenuItems) {
        const QString caption = qtext(machine.getstring(row.caption));
        (this->*row.item).setText(row.ellipsis ? caption + "..." : caption);
    }

    // The screen's own name for a screen reader, not the window's title.
    printmemo.setAccessibleName(qtext(machine.getstring(26)));

    // An empty screen of 24 lines; the cursor is at its home.
    machine.printmemo.assign(kScreenRows, std::string());
    showscreen();

    // Defaults, before the settings.
    speaker.sapi5inuse = false;
    speaker.voiceready = false;
    runstarted = false;
    machine.voiceallowed = false;
    machine.ulvorasounds = true;
    machine.sndvolume = 0;
    braillekeys = false;
}

void TForm1::finishstart() {
    // The voice engine; when it cannot start, the voice enumerator stays
    // empty (a first start then turns speech off) and the reason is said
    // once the sounds are open.
    speaker.createspeechobjects();

    // Settings, then the speech flags and the Voice item that follow them.
    loadthesettings();
    speaker.sapi5inuse = usesapi5submenu.isChecked();
    speaker.voiceready = usesapi5submenu.isChecked();
    Voicesubmenu.setEnabled(machine.voiceallowed && !usesapi5submenu.isChecked());

    // The memory image.
    machine.loadram();

    // The sound output and the wave bank (a missing bank ends the process).
    opensounds();
    if (!speaker.ttsenum && machine.voiceallowed && !speaker.sapi5inuse) {
        host_.showMessage(owntext(OwnText::NoVoiceEngine, machine.languagebase) + "\n" +
                          fromUtf8(speaker.enginefailure));
    }

    // The Braille table and the keyboard map of the language.
    loadkeyboardtables();
    started_ = true;
}

void TForm1::loadkeyboardtables() {
    try {
        // A table with faulty lines still loads; the user hears of them once.
        const std::string faults = keyboard.braille.loadbrailletable(
            machine.folder / brailletablefile(machine.languagebase));
        if (!faults.empty()) host_.showerror(QString::fromUtf8(faults));
    } catch (const BrailleTableError& error) {
        // The window still opens; chords then type nothing but the space.
        host_.showerror(QString::fromUtf8(error.what()));
        return;
    }
    keyboard.braille.brailleprefix.clear();
    try {
        loadkeymap(machine.folder / (machine.getstring(24) + ".eky"), machine.keymap);
    } catch (const KeyMapError& error) {
        host_.showerror(QString::fromUtf8(error.what()));
    }
}

void TForm1::loadthesettings() {
    const bool ttsenumexists = speaker.ttsenum != nullptr;
    SettingsFile settings(settingspath());
    try {
        const StartupSettings loaded = loadsettings(settings, ttsenumexists);
        machine.voiceallowed = loaded.voiceallowed;
        machine.ulvorasounds = loaded.ulvorasounds;
        machine.sndvolume = loaded.sndvolume;
        braillekeys = loaded.braillekeys;
        usesapi5submenu.setChecked(loaded.sapi5);
        braillekeyboarditem.setChecked(loaded.braillekeys);
        machine.interfacespeech.screenreader = loaded.screenreader;
        machine.transcript.setenabled(readtranscript(settings));
        keyboard.echomode = readechomode(settings);
        systemvoice_ = readsystemvoice(settings);
        // A screen reader with Braille drives the display itself.
        if (loaded.screenreader) setleavetoscreenreader(true);
    } catch (const std::exception& error) {
        // A first start in a folder that cannot be written: the defaults hold.
        host_.showerror(QString::fromUtf8(error.what()));
    }
}

void TForm1::opensounds() {
    OpenedSounds opened;
    try {
        opened = options_.opensounds(machine.folder / "sounds.dat");
    } catch (const std::exception& error) {
        // A damaged bank, or no output at all, not even the silent one: the
        // program goes on without the machine's sounds.
        host_.showerror(QString::fromUtf8(error.what()));
        return;
    }
    if (!opened.device) {
        // The process ends here: what start-up held is shown first, and this
        // cannot wait for a voice.
        host_.showheldmessages();
        host_.showMessage(machine.getstring(42) + " sounds.dat");
        host_.endProcess(1);
    }
    sounddev.open(std::move(opened.device));
    mixer_ = opened.mixer;
    if (opened.silent) {
        std::string text = owntext(OwnText::SoundsOff, machine.languagebase);
        // The reason comes from the sound output, in English, on a line of its own.
        if (!opened.silentreason.empty()) text += "\n" + fromUtf8(opened.silentreason);
        host_.showMessage(text);
    }
}

void TForm1::showscreen() {
    QStringList lines;
    for (const std::string& line : machine.printmemo) lines << qtext(line);
    printmemo.setPlainText(lines.join(QChar('\n')));
    // The caret stands where the machine's cursor is.
    const QTextBlock block = printmemo.document()->findBlockByNumber(machine.cursor.row());
    if (!block.isValid()) return;
    QTextCursor caret(block);
    caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                       std::min<int>(machine.cursor.column(), block.length() - 1));
    printmemo.setTextCursor(caret);
    braillechanged();
}

int TForm1::lastprintedrow() const {
    const std::vector<std::string>& screen = machine.printmemo;
    const int cursorrow = std::min<int>(machine.cursor.row(), static_cast<int>(screen.size()) - 1);
    for (int row = cursorrow; row >= 0; --row)
        if (screen[static_cast<std::size_t>(row)].find_first_not_of(' ') != std::string::npos)
            return row;
    return -1;
}

BrailleLine TForm1::brailleline() const {
    BrailleLine line;
    if (machine.keywait) {
        // The screen-full pause: its text, with the cursor after it, until a
        // key (the display's Enter among them) ends it.
        line.text = cp1250ToU32(machine.getstring(41));
        line.cursor = static_cast<int>(line.text.size());
        return line;
    }
    const int row = lastprintedrow();
    if (row < 0) return line;
    std::string text = machine.printmemo[static_cast<std::size_t>(row)];
    while (!text.empty() && text.back() == ' ') text.pop_back();
    line.text = cp1250ToU32(text);
    // Below the line (after its line end) the cursor is shown after its text.
    line.cursor =
        row == machine.cursor.row() ? machine.cursor.column() : static_cast<int>(text.size());
    return line;
}

PrintedLines TForm1::brailleprinted() const {
    // In the pause the whole full screen is above the pause's text.
    const int last = machine.keywait ? kScreenRows - 1 : lastprintedrow() - 1;
    PrintedLines printed = printedlines(machine.printmemo, last, machine.turnrow());
    // The line printed last is on the screen too, below the ones read.
    if (!machine.keywait && lastprintedrow() >= 0) ++printed.onscreen;
    return printed;
}

void TForm1::braillereview(int row, int column) {
    if (runstarted && showvirtualscreenat) showvirtualscreenat(row, column);
}

void TForm1::setrunitems(bool enabled) {
    Startsubmenu.setEnabled(enabled);
    soundssubmenu.setEnabled(enabled);
    environmentsubmenu.setEnabled(enabled);
    Voicesubmenu.setEnabled(enabled);
    usesapi5submenu.setEnabled(enabled);
    helpmenu.menuAction()->setEnabled(enabled);
    // F1 itself still works during a run: the window takes it (windowkey).
    keysitem.setEnabled(enabled);
}

void TForm1::StartsubmenuClick() {
    // The item is disabled during a run; a trigger already queued must not
    // start a second run inside the first.
    if (running_) return;
    running_ = true;
    setrunitems(false);
    // The run goes on long after the key that started it: its waits take
    // keys as every wait of the machine does.
    const InputOrder::Detached detached(QtApplication::inputorder());
    std::optional<std::string> failure;
    try {
        if (!usesapi5submenu.isChecked()) preparevoice();
        machine.opendatafile();
        runstarted = true;
        machine.resetrun();
        machine.beginturn();
        options_.program(machine);
        machine.print(machine.getstring(25), 0);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    machine.closedatafile();
    setrunitems(true);
    running_ = false;
    // An error that ended the run is reported with the window usable again.
    if (failure) host_.showerror(QString::fromStdString(*failure));
}

void TForm1::preparevoice() {
    // The saved voice, or at the first run the one the voice list offers,
    // which is then saved.
    if (machine.voiceallowed && readvoicesettings) readvoicesettings();
    // A voice selected at start-up only to speak the dialogs is saved here
    // as the first run's.
    const bool nonesaved = ::ulvora::readvoicesettings(SettingsFile(settingspath())).person.empty();
    if (machine.voiceallowed && (!speaker.voiceready || nonesaved)) {
        speaker.selectvoice();
        if (writevoicesettings) writevoicesettings();
        if (readvoicesettings) readvoicesettings();
    }
}

void TForm1::freesounds() {
    // The voice engine speaks into the sound output: it goes first.
    speaker.release();
    mixer_ = nullptr;
    sounddev.free();
}

void TForm1::saveramreporting() {
    try {
        machine.saveram();
    } catch (const std::exception& error) {
        // Reported, and the program still ends: a folder that cannot be
        // written must not keep the user from leaving.
        host_.showerror(QString::fromUtf8(error.what()));
    }
}

void TForm1::exitsubmenuClick() {
    saveramreporting();
    if (!running_) {
        close();  // FormClose saves once more and frees the sounds
        return;
    }
    // The run is not unwound: it ends where it waits.
    freesounds();
    host_.endProcess(0);
}

void TForm1::endsaving() {
    try {
        if (started_) machine.saveram();
    } catch (const std::exception&) {
        // Nobody is left to read a message: the system is ending the program.
    }
    freesounds();
    host_.endProcess(0);
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TForm1::FormClose() {
    // Closed before the memory image was read: there is nothing to save,
    // and the file must not be replaced by an empty image.
    if (!started_) return;
    saveramreporting();
    freesounds();
    // Closed during a run: the run must not go on with the window gone and
    // the sounds freed. Closed while a key's handler waits (a tone, its
    // speech): that wait may be for the sounds just freed, and the keys it
    // holds back would be handled by a window that is gone.
    const InputOrder* order = QtApplication::inputorder();
    if (running_ || (order != nullptr && order->waiting())) host_.endProcess(0);
}

bool TForm1::menushortcut(const QKeyEvent& event) {
    // Qt matches the menu's shortcuts in the active window only, and only
    // for keys it sees come in. A key that came while the window was shown
    // but not active yet (just mapped, the window manager about to give it
    // the keyboard), or one handed over later from start-up's held keys,
    // reaches it as a plain key: it is matched here, so that a user who
    // presses Ctrl+S the moment the program starts is not ignored. A key Qt
    // matched never gets here.
    const QKeySequence pressed(event.keyCombination());
    for (const MenuItem& row : kMenuItems) {
        QAction& item = this->*row.item;
        if (item.isEnabled() && !item.shortcut().isEmpty() && item.shortcut() == pressed) {
            item.trigger();
            return true;
        }
    }
    if (repeatitem.shortcut() == pressed) {
        repeatitem.trigger();
        return true;
    }
    return textsizeshortcut(event);
}

void TForm1::FormKeyDown(QKeyEvent* event) {
    if (windowkey(*event, KeyPlace::main)) return;
    if (menushortcut(*event)) return;
    const KeyStroke stroke = keystroke(*event);
    keyboard.keystate.press(stroke, KeyWindow::main);
    keys_.FormKeyDown(stroke, !inputclock.olderthanspeech(*event));
    // The characters the key types follow its press, as each key's own event.
    for (const char c : stroke.chars) FormKeyPress(c);
}

void TForm1::FormKeyPress(char c) {
    keys_.FormKeyPress(c);
}

void TForm1::FormKeyUp(QKeyEvent* event) {
    const KeyStroke stroke = keystroke(*event);
    // Automatic repeats and the releases of keys pressed elsewhere (the
    // Enter that closed the input dialog) are not this window's releases.
    if (!keyboard.keystate.release(stroke, KeyWindow::main)) return;
    keys_.FormKeyUp(stroke);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &printmemo) {
        if (event->type() == QEvent::KeyPress) FormKeyDown(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyRelease) FormKeyUp(static_cast<QKeyEvent*>(event));
    }
    return QMainWindow::eventFilter(watched, event);  // never consumes a key
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Keys that the memo passed on upwards were seen by the filter already.
    if (focusWidget() != &printmemo) FormKeyDown(event);
    QMainWindow::keyPressEvent(event);
}

void TForm1::keyReleaseEvent(QKeyEvent* event) {
    if (focusWidget() != &printmemo) FormKeyUp(event);
    QMainWindow::keyReleaseEvent(event);
}

void TForm1::changeEvent(QEvent* event) {
    // Keys held when the window loses the keyboard are released elsewhere.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) keyboard.keystate.forget();
    QMainWindow::changeEvent(event);
}

std::filesystem::path TForm1::settingspath() const {
    return options_.settingsfile.empty() ? settingsPathFor(options_.executable)
                                         : options_.settingsfile;
}

void TForm1::soundssubmenuClick() {
    const bool screenreader = machine.interfacespeech.screenreader;
    const EchoMode echomode = keyboard.echomode;
    if (soundsdialog == nullptr) return;
    soundsdialog->echomode = echomode;
    if (!soundsdialog->soundssubmenuClick()) return;
    Voicesubmenu.setEnabled(machine.voiceallowed);
    SettingsFile settings(settingspath());
    savesettings(settings, machine.voiceallowed, machine.ulvorasounds, machine.sndvolume,
                 braillekeys);
    // Written once it has been changed: a file that never had it keeps its lines.
    if (machine.interfacespeech.screenreader != screenreader) {
        writescreenreader(settings, machine.interfacespeech.screenreader);
        setleavetoscreenreader(machine.interfacespeech.screenreader);
    }
    keyboard.echomode = soundsdialog->echomode;
    if (keyboard.echomode != echomode) writeechomode(settings, keyboard.echomode);
}

void TForm1::environmentsubmenuClick() {
    if (environmentdialog != nullptr) environmentdialog->environmentsubmenuClick();
}

void TForm1::aboutsubmenuClick() {
    if (aboutbox == nullptr) return;
    aboutbox->exec();
    activateWindow();
}

void TForm1::VoicesubmenuClick() {
    if (showvoicedialog) showvoicedialog();
}

void TForm1::usesapi5submenuClick() {
    const bool on = !usesapi5submenu.isChecked();
    usesapi5submenu.setChecked(on);
    Voicesubmenu.setEnabled(!on);
    SettingsFile settings(settingspath());
    writesapi5(settings, on);
    // Heard confirmation: rising when the system voice is on, falling when off.
    const double first = on ? 400 : 600;
    const double second = on ? 600 : 400;
    machine.cuesound({first}, 50, 3);
    machine.cuesound({second}, 50, 3);
    // Last, so that a system voice that failed before says so after the tones.
    speaker.switchpath(on);
    // The tones cannot be heard: the new voice says what happened.
    if (!machine.ulvorasounds)
        speech.speaknowait(
            owntext(on ? OwnText::SystemVoiceOn : OwnText::SystemVoiceOff, machine.languagebase));
}

void TForm1::showpathmark() {
    // A failing system voice handed the speech to the engine: the menu says so.
    usesapi5submenu.setChecked(speaker.sapi5inuse);
    if (!running_) Voicesubmenu.setEnabled(machine.voiceallowed && !speaker.sapi5inuse);
}

void TForm1::braillekeyboarditemClick() {
    // A falling pair of notes switches off, a rising pair on.
    constexpr double kLow = 400;
    constexpr double kHigh = 600;
    constexpr double kDuration = 50;
    constexpr double kOctave = 3;
    if (braillekeyboarditem.isChecked()) {
        braillekeyboarditem.setChecked(false);
        machine.cuesound({kHigh}, kDuration, kOctave);
        machine.cuesound({kLow}, kDuration, kOctave);
    } else {
        machine.cuesound({kLow}, kDuration, kOctave);
        machine.cuesound({kHigh}, kDuration, kOctave);
        braillekeyboarditem.setChecked(true);
    }
    braillekeys = braillekeyboarditem.isChecked();
    if (!machine.ulvorasounds)
        speech.speaknowait(owntext(braillekeys ? OwnText::BrailleKeysOn : OwnText::BrailleKeysOff,
                                   machine.languagebase));
    SettingsFile settings(settingspath());
    savesettings(settings, machine.voiceallowed, machine.ulvorasounds, machine.sndvolume,
                 braillekeys);
}

// --- The text size --------------------------------------------------------------

namespace {

// The text size items, after the table's items of the settings menu. Ctrl
// with the keypad's plus, minus or 0 matches as Ctrl with the key itself.
struct TextSizeItem {
    QAction TForm1::*item;
    const char* name;
    OwnText caption;
    std::array<const char*, 2> shortcuts;  // the first is shown in the menu
    void (TForm1::*handler)();
};

// clang-format off
const std::array<TextSizeItem, 3> kTextSizeItems = {{
    {&TForm1::largertextitem,  "largertextitem",  OwnText::LargerText,      {"Ctrl++", "Ctrl+="}, &TForm1::largertextClick},
    {&TForm1::smallertextitem, "smallertextitem", OwnText::SmallerText,     {"Ctrl+-", ""},       &TForm1::smallertextClick},
    {&TForm1::defaulttextitem, "defaulttextitem", OwnText::DefaultTextSize, {"Ctrl+0", ""},       &TForm1::defaulttextClick},
}};
// clang-format on

constexpr double kEdgeClick = 16;  // the screen review's click at an edge

}  // namespace

void TForm1::buildtextsizeitems() {
    settingsmenu.addSeparator();
    for (const TextSizeItem& row : kTextSizeItems) {
        QAction& item = this->*row.item;
        item.setObjectName(row.name);
        QList<QKeySequence> keys;
        for (const char* shortcut : row.shortcuts)
            if (*shortcut != '\0') keys << QKeySequence(QString::fromLatin1(shortcut));
        item.setShortcuts(keys);
        settingsmenu.addAction(&item);
        connect(&item, &QAction::triggered, this,
                [this, handler = row.handler] { (this->*handler)(); });
    }
    textlook.followscreen(printmemo, [this] { fitscreen(); });
}

void TForm1::loadtextlook() {
    for (const TextSizeItem& row : kTextSizeItems)
        (this->*row.item).setText(qtext(owntext(row.caption, machine.languagebase)));
    const SettingsFile settings(settingspath());
    textlook.setpercent(readtextsize(settings));
    textlook.setcontrast(readcontrast(settings));
}

void TForm1::followtext(TForm2& inputdialog, TForm6& virtualscreen) {
    textlook.followwindow(inputdialog, [&inputdialog] { inputdialog.adjustSize(); });
    textlook.followwindow(virtualscreen);
    textlook.followscreen(virtualscreen.virtualscrmemo,
                          [&virtualscreen] { virtualscreen.fitscreen(); });
    // The repeat key works while an answer is typed, too.
    inputdialog.addAction(&repeatitem);
    // A user reading in either window changes the size there too.
    for (QWidget* window :
         {static_cast<QWidget*>(&inputdialog), static_cast<QWidget*>(&virtualscreen)})
        for (const TextSizeItem& row : kTextSizeItems) window->addAction(&(this->*row.item));
    inputdialog.windowkeys = [this](const QKeyEvent& event) {
        return windowkey(event, KeyPlace::input);
    };
    virtualscreen.windowkeys = [this](const QKeyEvent& event) {
        return windowkey(event, KeyPlace::review);
    };
}

void TForm1::fitscreen() {
    // A window the user has made as large as the desktop stays so.
    if (isMaximized() || isFullScreen()) return;
    // Room for the whole screen: 80 columns and 24 rows of the fixed font.
    const QFontMetrics metrics(printmemo.font());
    const int margins =
        2 * (printmemo.frameWidth() + static_cast<int>(printmemo.document()->documentMargin()));
    const int scrollbar = printmemo.verticalScrollBar()->sizeHint().width();
    QSize wanted(
        metrics.horizontalAdvance(QString(kScreenColumns, QChar('M'))) + margins + scrollbar,
        metrics.lineSpacing() * kScreenRows + margins + scrollbar + menuBar()->sizeHint().height());
    const QScreen* shown = screen();
    if (shown == nullptr) {
        resize(wanted);
        return;
    }
    // Never beyond the desktop: the screen then scrolls within the window.
    const QRect room = shown->availableGeometry();
    const QSize frame = frameGeometry().size() - geometry().size();
    wanted = wanted.boundedTo(room.size() - frame);
    resize(wanted);
    if (!isVisible()) return;
    // Grown past the desktop's right or lower edge: moved back onto it.
    QRect placed = frameGeometry();
    placed.moveRight(std::min(placed.right(), room.right()));
    placed.moveBottom(std::min(placed.bottom(), room.bottom()));
    placed.moveLeft(std::max(placed.left(), room.left()));
    placed.moveTop(std::max(placed.top(), room.top()));
    if (placed.topLeft() != frameGeometry().topLeft()) move(placed.topLeft());
}

void TForm1::largertextClick() {
    changetextsize(textlook.step() + 1, false);
}

void TForm1::smallertextClick() {
    changetextsize(textlook.step() - 1, false);
}

void TForm1::defaulttextClick() {
    changetextsize(0, true);
}

void TForm1::repeatClick() {
    if (!machine.reviewallowed()) return;
    speech.stopspeech();
    const std::string spoken = machine.history.spoken();
    // Nothing was said since the last answer (it was dark): the click tells
    // the key was taken.
    if (spoken.empty()) {
        machine.cueclick(kEdgeClick);
        return;
    }
    // The machine's own output said again: its voice, not the interface's.
    speech.speaknowait(spoken);
}

void TForm1::changetextsize(int step, bool todefault) {
    // Held down, the key repeats: each new size cuts the last one's words.
    speech.stopspeech();
    const int before = textlook.percent();
    if (!textlook.setstep(step)) {
        // Past the smallest or the largest: nothing changes.
        machine.cueclick(kEdgeClick);
    } else if (textlook.percent() != before) {
        try {
            SettingsFile settings(settingspath());
            writetextsize(settings, textlook.percent());
        } catch (const std::exception& error) {
            host_.showerror(QString::fromUtf8(error.what()));
        }
    }
    speech.speaknowait(textsizewords(todefault));
}

std::string TForm1::textsizewords(bool todefault) const {
    const int step = textlook.step();
    const int last = static_cast<int>(textlook.steps().size()) - 1;
    OwnText which = OwnText::TextSizeNow;
    if (todefault) {
        which = OwnText::TextSizeDefault;
    } else if (step == last) {
        which = OwnText::TextSizeLargest;
    } else if (step == 0) {
        which = OwnText::TextSizeSmallest;
    }
    return owntext(
        which, machine.languagebase,
        {std::to_string(textlook.percent()), std::to_string(step + 1), std::to_string(last + 1)});
}

bool TForm1::textsizeshortcut(const QKeyEvent& event) {
    // The keypad's keys count as the keys themselves, as Qt's own matching
    // counts them.
    const QKeySequence pressed(
        QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
    for (const TextSizeItem& row : kTextSizeItems) {
        QAction& item = this->*row.item;
        if (item.isEnabled() && item.shortcuts().contains(pressed)) {
            item.trigger();
            return true;
        }
    }
    return false;
}

// --- The keys of every window ---------------------------------------------------

namespace {

// The key list F1 says in each place.
struct PlaceKeys {
    KeyPlace place;
    OwnText keys;
};

constexpr std::array<PlaceKeys, 3> kPlaceKeys = {{
    {KeyPlace::main, OwnText::KeysMainWindow},
    {KeyPlace::input, OwnText::KeysInputDialog},
    {KeyPlace::review, OwnText::KeysScreenReview},
}};

// The voice's keys, pressed without a modifier: free in the menus, in the
// running program's keys and among a screen reader's usual bindings.
struct VoiceKey {
    Qt::Key key;
    VoiceValue value;
    int direction;
};

// clang-format off
constexpr std::array<VoiceKey, 4> kVoiceKeys = {{
    {Qt::Key_F9,  VoiceValue::speed,  -1},
    {Qt::Key_F10, VoiceValue::speed,  +1},
    {Qt::Key_F11, VoiceValue::volume, -1},
    {Qt::Key_F12, VoiceValue::volume, +1},
}};
// clang-format on

}  // namespace

void TForm1::buildkeysitem() {
    keysitem.setObjectName("keysitem");
    keysitem.setShortcut(QKeySequence(Qt::Key_F1));
    keysitem.setText(qtext(owntext(OwnText::KeysItem, machine.languagebase)));
    helpmenu.insertAction(&aboutsubmenu, &keysitem);
    connect(&keysitem, &QAction::triggered, this, [this] { keysitemClick(); });
}

void TForm1::keysitemClick() {
    saykeys(machine, OwnText::KeysMainWindow);
}

bool TForm1::windowkey(const QKeyEvent& event, KeyPlace place) {
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (event.key() == Qt::Key_F1) {
        for (const PlaceKeys& row : kPlaceKeys)
            if (row.place == place) saykeys(machine, row.keys);
        return true;
    }
    for (const VoiceKey& row : kVoiceKeys) {
        if (event.key() == row.key) {
            stepvoice(row.value, row.direction);
            return true;
        }
    }
    return false;
}

void TForm1::stepvoice(VoiceValue value, int direction) {
    // Held down, the key repeats: each new value cuts the last one's words.
    speech.stopspeech();
    std::optional<VoiceStep> step;
    try {
        if (speaker.sapi5inuse) {
            step = stepsystemvoice(systemvoice_, value, direction, machine.languagebase);
            if (!step->atedge) {
                applysystemvoice();
                SettingsFile settings(settingspath());
                writesystemvoice(settings, systemvoice_);
            }
        } else if (stepenginevoice) {
            step = stepenginevoice(value, direction);
        }
    } catch (const std::exception& error) {
        // The voice has changed; only saving it failed.
        host_.showerror(QString::fromUtf8(error.what()));
    }
    if (!step) {
        // No voice to change (speech is off): the key is still heard.
        machine.cuebeep();
        return;
    }
    if (step->atedge) machine.cueclick(kEdgeClick);
    // Said in the changed voice, also with a screen reader running: it is
    // this voice the user is setting.
    speech.speaknowait(step->said);
}

void TForm1::applysystemvoice() {
    if (speaker.voice5) speaker.voice5->setrateandvolume(systemvoice_.rate, systemvoice_.volume);
}

void TForm1::greet() {
    // Started from a key pressed at once: the run speaks for itself, and a
    // dialog opened so says its own name.
    if (runstarted || running_ || QApplication::activeModalWidget() != nullptr) return;
    const std::string hint = owntext(OwnText::StartHint, machine.languagebase);
    setAccessibleDescription(qtext(hint));
    machine.interfacespeech.speaknowait(hint);
}

}  // namespace ulvora
