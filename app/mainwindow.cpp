/*
 * Builds the main window from its members: the speech chain, the text screen, the menu, the key
 * routing and the Braille display. The constructor wires callbacks between the machine, the
 * sentence reader, the speech engines and the input clock. The menu comes from two tables, kMenus
 * and kMenuItems, which serve three steps: buildmenu creates the items, captionmenu gives them
 * their texts in the machine's language, and shortcutitems lists them. showscreen copies the
 * machine's printed lines into printmemo and puts the caret at the machine's cursor. Keys reach
 * FormKeyDown and FormKeyUp either through the memo's event filter or through the window's own key
 * events, never both.
 */
#include "app/mainwindow.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <array>

#include "dialogs/aboutbox.h"
#include "l10n/cp1250.h"
#include "platform/accessiblenames.h"
#include "platform/accessibleswitch.h"
#include "platform/qthost.h"
#include "program/ulvprog.h"
#include "speech/espeakengine.h"
#include "speech/speechdvoice.h"

namespace ulvora {
namespace {

// The menu, item by item in menu order: caption string, "..." after it,
// fixed shortcut, radio-style check mark, handler.
struct MenuItem {
    // Pointers to members let the static table name the window's own menus, actions and handlers;
    // `caption` is the number passed to machine.getstring for the item's text.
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

// One top-level menu of the bar, with the number of the string that captionmenu gives it as its
// title.
struct MenuCaption {
    QMenu TForm1::*menu;
    const char* name;
    int caption;
};

// The order of these rows is the order the menus appear on the menu bar.
const std::array<MenuCaption, 3> kMenus = {{
    {&TForm1::Programmenu,  "Programmenu",  2},
    {&TForm1::settingsmenu, "settingsmenu", 4},
    {&TForm1::helpmenu,     "helpmenu",     34},
}};
// clang-format on

}  // namespace

TForm1::TForm1(QtHost& host, TForm1Options options)
    : Programmenu(this),
      settingsmenu(this),
      helpmenu(this),
      machine(host, speechoutput, sounddev, options.folder, options.ramfolder),
      speechengines(
          machine,
          [this] {
              // Returns mixer_ on each call, so the engine speaks into whichever mixer is current
              // then, not the one at construction.
              auto audiodest = [this] { return mixer_; };
              // A test's own engine factory wins; without one the espeak-ng engine is opened.
              return options_.createengine ? options_.createengine(host_, audiodest)
                                           : openEspeakEngine(host_, audiodest);
          },
          [this]() -> std::unique_ptr<SpeechVoice> {
              // Likewise, the system voice is a test's own if given, otherwise speech-dispatcher.
              if (options_.createvoice5) return options_.createvoice5(host_);
              return std::make_unique<SpeechDispatcherVoice>(host_);
          }),
      host_(host),
      options_(std::move(options)),
      settingssaver_(
          options_.settingsfile.empty() ? settingsPathFor(options_.executable)
                                        : options_.settingsfile,
          [this](const std::string& reason) { host_.showerror(QString::fromUtf8(reason)); }),
      braillegroup_(this),
      sapi5group_(this),
      keys_(machine, keyboard) {
    // The machine's speech goes first to the sentence reader, which hands the engines one sentence
    // at a time.
    speechoutput.set(&sentencereader);
    sentencereader.voicebusy = [this] { return speechengines.speaking(); };
    speechengines.onquiet = [this] { sentencereader.voicequiet(); };
    speechoutput.onutterance = [this] { inputclock.utterancestarted(); };
    speechengines.onpathchanged = [this] { showpathmark(); };
    // Afterwards options_.program is never empty, so a run can call it without a check.
    if (!options_.program) options_.program = runprogram;
    keys_.runstarted = [this] { return runstarted; };
    // Until the virtual screen is wired, Up or Down only empties the key buffer.
    keys_.showvirtualscreen = [this] {
        if (showvirtualscreen) {
            showvirtualscreen();
        } else {
            machine.keybuffer.clear();
        }
    };
    keys_.altf4 = [this] { endsaving(); };

    printmemo.setObjectName("printmemo");
    printmemo.setReadOnly(true);
    // With no wrapping, each machine line is exactly one text block, so block numbers in
    // showscreen match the cursor's rows.
    printmemo.setLineWrapMode(QPlainTextEdit::NoWrap);
    printmemo.setWordWrapMode(QTextOption::NoWrap);
    printmemo.setTabChangesFocus(true);
    // Read-only, but the caret still moves, so a screen reader can follow it.
    printmemo.setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // A fixed-width font keeps the 80 columns of each row aligned.
    printmemo.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Key preview: the window's key handlers see every key before the memo.
    printmemo.installEventFilter(this);
    setCentralWidget(&printmemo);

    // buildmenu must run first: the text size items go at the end of the settings menu it creates.
    buildmenu();
    buildtextsizeitems();
    repeatitem.setObjectName("repeatitem");
    repeatitem.setShortcut(QKeySequence(Qt::Key_F3));
    // Added to the window, not to a menu, so F3 works with no visible item.
    addAction(&repeatitem);
    connect(&repeatitem, &QAction::triggered, this, [this] { repeatClick(); });
    host_.onscreenchanged = [this] { showscreen(); };
    FormCreate();
    // After buildmenu, so the key list can be placed before About in the Help menu.
    buildkeysitem();
    // The language comes through a callback, so the menu speech follows later changes of
    // languagebase.
    menuspeech_ = std::make_unique<MenuSpeech>(*menuBar(), machine.interfacespeech,
                                               [this] { return machine.languagebase; });
    loadtextlook();
    fitscreen();
    brailleoutput.attach(*this, *this);
    // What the user asks to hear is read on the display while there is no voice.
    machine.interfacespeech.showmessage = [this](const std::string& text) {
        brailleoutput.showmessage(cp1250ToU32(text));
    };
    // Past the screen's first line the display reads on into the history of
    // turns, which the program's switch of the review turns off with it.
    brailleoutput.setearlierturns([this](std::size_t back, std::size_t onscreen) {
        // With review off, the display gets no earlier lines and stops at the screen's first line.
        if (!machine.reviewallowed()) return std::vector<PrintedLine>();
        return earlierturnlines(machine.history, back, onscreen);
    });
    nameaccessibly(*this);
}

// Clears callbacks that capture this. sentencereader and inputclock are declared after the objects
// that call them, so they are destroyed first; a late callback would reach a destroyed member.
TForm1::~TForm1() {
    speechengines.onquiet = nullptr;
    host_.onscreenchanged = nullptr;
    speechoutput.onutterance = nullptr;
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
        // An empty shortcut string gives an empty key sequence, that is, no shortcut.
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
        // Only the two radio rows reach this point, and each gets a group of its own.
        QActionGroup& group = &item == &braillekeyboarditem ? braillegroup_ : sapi5group_;
        // ExclusiveOptional lets the one item in a group be unchecked; a plain exclusive group
        // would keep it checked.
        group.setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        group.addAction(&item);
        connect(&item, &QAction::triggered, this, [this, &item, handler](bool checked) {
            // `checked` is the state Qt has just toggled to, so this restores the earlier state.
            // For example, an unchecked item that is clicked arrives with checked true, is set
            // back to false, and the handler sets the mark.
            item.setChecked(!checked);
            (this->*handler)();
        });
    }
    // Enabled by the start-up sequence when speech is allowed.
    Voicesubmenu.setEnabled(false);
}

// Reads the strings in the machine's current language, so it gives the menu new texts whenever
// that changes.
void TForm1::captionmenu() {
    for (const MenuCaption& row : kMenus)
        (this->*row.menu).setTitle(qtext(machine.getstring(row.caption)));
    for (const MenuItem& row : kMenuItems) {
        const QString caption = qtext(machine.getstring(row.caption));
        (this->*row.item).setText(row.ellipsis ? caption + "..." : caption);
    }
}

// The eight table items plus repeat and the three text size items: twelve actions.
std::vector<QAction*> TForm1::shortcutitems() {
    std::vector<QAction*> items;
    for (const MenuItem& row : kMenuItems) items.push_back(&(this->*row.item));
    for (QAction* item : {&repeatitem, &largertextitem, &smallertextitem, &defaulttextitem})
        items.push_back(item);
    return items;
}

void TForm1::showscreen() {
    QStringList lines;
    for (const std::string& line : machine.printmemo) lines << qtext(line);
    // The whole text is replaced on each call.
    printmemo.setPlainText(lines.join(QChar('\n')));
    // The caret stands where the machine's cursor is.
    const QTextBlock block = printmemo.document()->findBlockByNumber(machine.cursor.row());
    // A cursor row past the last line leaves the caret where setPlainText put it, and the Braille
    // display is not refreshed.
    if (!block.isValid()) return;
    QTextCursor caret(block);
    caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                       std::min<int>(machine.cursor.column(), block.length() - 1));
    printmemo.setTextCursor(caret);
    braillechanged();
}

void TForm1::aboutsubmenuClick() {
    // Nothing happens until the about dialog has been created and assigned.
    if (aboutbox == nullptr) return;
    aboutbox->exec();
    // Gives the keyboard back to the main window after the modal dialog.
    activateWindow();
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &printmemo) {
        // The handlers run before the memo sees the key, but the key is still passed on, so the
        // caret keeps moving.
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

}  // namespace ulvora
