#include "input/inputdialog.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>
#include <exception>
#include <utility>

#include "input/qtkeys.h"
#include "l10n/cp1250.h"
#include "platform/accessiblenames.h"
#include "platform/qttext.h"

namespace ulvora {

std::string wordat(const std::string& line, std::size_t caret) {
    if (caret >= line.size()) return {};
    const std::size_t end = line.find_first_of(worddelimiters, caret);
    return line.substr(caret, end == std::string::npos ? std::string::npos : end - caret);
}

TForm2::TForm2(Machine& machine, Keyboard& keyboard, QWidget* parent)
    : QDialog(parent), machine_(machine), keyboard_(keyboard) {
    inputedit.setObjectName("inputedit");
    Enterbitbtn.setObjectName("Enterbitbtn");
    exitprogrambtn.setObjectName("exitprogrambtn");

    Enterbitbtn.setDefault(true);
    // Only the OK button answers Enter, wherever the focus is.
    exitprogrambtn.setAutoDefault(false);

    buttons_.addWidget(&Enterbitbtn);
    buttons_.addWidget(&exitprogrambtn);
    questionlabel.setObjectName("questionlabel");
    questionlabel.setTextFormat(Qt::PlainText);
    questionlabel.setWordWrap(true);
    layout_.addWidget(&questionlabel);
    layout_.addWidget(&inputedit);
    layout_.addLayout(&buttons_);
    setLayout(&layout_);
    setTabOrder(&inputedit, &Enterbitbtn);
    setTabOrder(&Enterbitbtn, &exitprogrambtn);
    setModal(true);

    // Every key of the dialog is seen here first: the edit box's handlers
    // act before the edit box does, and the key-state tracker follows the
    // keys whichever control has the focus.
    for (QObject* watched : {static_cast<QObject*>(&inputedit), static_cast<QObject*>(&Enterbitbtn),
                             static_cast<QObject*>(&exitprogrambtn), static_cast<QObject*>(this)})
        watched->installEventFilter(this);

    connect(&Enterbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(&exitprogrambtn, &QPushButton::clicked, this, &TForm2::exitprogrambtnClick);
    connect(&inputedit, &QLineEdit::textChanged, this, [this] { braillechanged(); });
    connect(&inputedit, &QLineEdit::cursorPositionChanged, this, [this] { braillechanged(); });
    FormCreate();
    nameaccessibly(*this);
}

TForm2::~TForm2() {
    for (QObject* watched : {static_cast<QObject*>(&inputedit), static_cast<QObject*>(&Enterbitbtn),
                             static_cast<QObject*>(&exitprogrambtn), static_cast<QObject*>(this)})
        watched->removeEventFilter(this);
}

void TForm2::FormCreate() {
    setWindowTitle(qtext(machine_.getstring(23)));
    Enterbitbtn.setText(qtext(machine_.getstring(7)));
    exitprogrambtn.setText(qtext(machine_.getstring(45)));
    keyboard_.savedprefix.clear();
}

std::string TForm2::question() const {
    const std::vector<std::string>& screen = machine_.printmemo;
    for (int row = std::min<int>(machine_.cursor.row(), static_cast<int>(screen.size()) - 1);
         row >= 0; --row) {
        std::string text = screen[static_cast<std::size_t>(row)];
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (!text.empty()) return text;
    }
    return {};
}

bool TForm2::ask(std::string& text) {
    const QString asked = qtext(question());
    questionlabel.setText(asked);
    inputedit.setAccessibleDescription(asked);
    inputedit.clear();
    recallat_ = machine_.history.answers().size();
    typedbefore_.clear();
    inputedit.setFocus();
    braillefromturnstart();
    const bool confirmed = exec() == QDialog::Accepted;
    if (confirmed) {
        text = machinetext(inputedit.text());
        // What is printed from here on answers this line.
        machine_.beginturn();
    }
    // Keys typed after the dialog belong to the main window again; some
    // platforms leave no window active once a modal dialog has closed.
    if (QWidget* owner = parentWidget()) owner->activateWindow();
    return confirmed;
}

void TForm2::endsaving() {
    // The run in progress is abandoned where it waits; nothing returns into it.
    try {
        machine_.saveram();
    } catch (const std::exception& error) {
        // Ending anyway: a folder that cannot be written must not trap the
        // user in the program.
        machine_.host.showMessage(fromUtf8(error.what()));
    }
    machine_.host.endProcess(0);
}

void TForm2::exitprogrambtnClick() {
    endsaving();
}

std::string TForm2::line() const {
    return machinetext(inputedit.text());
}

std::size_t TForm2::caret() const {
    return static_cast<std::size_t>(inputedit.cursorPosition());
}

void TForm2::speakline() {
    const std::string text = line();
    machine_.interfacespeech.speaknowait(text.empty() ? machine_.getstring(29) : text);
}

// --- Keys ---------------------------------------------------------------------

void TForm2::inputeditKeyDown(const KeyStroke& stroke) {
    SpeechOutput& speech = machine_.interfacespeech;
    stopspeech(speech);
    const std::string text = line();
    const std::size_t at = caret();
    if (stroke.vk == vk::back) {
        machine_.cueclick(2);
        if (at > 0 && at <= text.size()) {
            sayremoved(text.substr(at - 1, 1));
        } else {
            machine_.cuebeep();
        }
    } else if (stroke.vk == vk::del) {
        machine_.cueclick(2);
        if (at < text.size()) {
            sayremoved(text.substr(at, 1));
        } else {
            machine_.cuebeep();
        }
    } else if (stroke.vk == vk::up && stroke.alt) {
        speakline();
    } else if ((stroke.vk == vk::pageup || stroke.vk == vk::pagedown) && !stroke.alt &&
               !stroke.control && !stroke.shift) {
        recallanswer(stroke.vk == vk::pageup ? -1 : 1);
    } else if (!keyboard_.braillekeys && !stroke.chars.empty() && stroke.vk != vk::deadkey) {
        // The echo comes before the edit box inserts the character.
        echotyped(speech, stroke.chars);
    }
    if ((stroke.vk == vk::up || stroke.vk == vk::down) && !stroke.alt && showvirtualscreen)
        showvirtualscreen();
    if (stroke.vk == vk::f4 && stroke.alt) endsaving();
}

bool TForm2::inputeditKeyPress(char c) {
    chordtext.clear();
    keyboard_.chorddots.clear();
    const bool suppressed = static_cast<unsigned char>(c) >= 32;
    keyboard_.chorddots = keyboard_.keystate.chordnow();
    keyboard_.braille.brailleprefix = keyboard_.savedprefix;
    // Each further key of a chord, and each repeat, echoes the chord so far.
    chordtext = keyboard_.braille.translatechord(keyboard_.chorddots);
    if (!chordtext.empty()) echotypedchord(chordtext.substr(0, 1));
    return suppressed;
}

// The keys of a chord pressed together reach the window one after another,
// the later ones already queued while the first is handled. Each would cut
// the echo of the chord so far before a sample of it could be heard, and a
// voice server spends the time of a cancel before it says the next: the
// whole chord was late. So the echo is deferred to the event loop's next
// turn, and each further key of the chord replaces it: the window system's
// keys that came together are all handled in one turn, before anything
// posted meanwhile, so the chord is said once, whole, unless a key has cut
// it. Keys that come apart still echo the chord as it grows; the deferral
// costs no more than the rest of that turn. A word the chord ended is said
// after it.
void TForm2::echochord(const std::string& text, const std::string& word) {
    heldecho_ = text;
    heldword_ = word;
    if (echoposted_) return;
    echoposted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            echoposted_ = false;
            const std::string held = std::exchange(heldecho_, std::string());
            const std::string heldword = std::exchange(heldword_, std::string());
            if (held.empty()) return;
            machine_.interfacespeech.speakkey(held);
            if (!heldword.empty()) machine_.interfacespeech.speaknowait(heldword);
        },
        Qt::QueuedConnection);
}

void TForm2::recallanswer(int direction) {
    if (!machine_.reviewallowed()) return;
    const std::deque<std::string>& answers = machine_.history.answers();
    recallat_ = std::min(recallat_, answers.size());
    // Past the oldest or back at the line typed: the line's edge sound.
    if ((direction < 0 && recallat_ == 0) || (direction > 0 && recallat_ == answers.size())) {
        machine_.cuebeep();
        return;
    }
    if (direction < 0 && recallat_ == answers.size()) typedbefore_ = line();
    recallat_ = direction < 0 ? recallat_ - 1 : recallat_ + 1;
    const std::string& text = recallat_ == answers.size() ? typedbefore_ : answers[recallat_];
    inputedit.setText(qtext(text));
    speakline();
}

// The chord's echo as the user chose it: without the character's name, only
// its tone is left, and a word that a delimiter ends is said at once.
void TForm2::echotypedchord(const std::string& text) {
    const TypedEcho echo = typedecho(keyboard_.echomode, line(), caret(), text);
    if (echo.character) {
        echochord(text, echo.word);
        return;
    }
    machine_.interfacespeech.keytone(text);
    if (!echo.word.empty()) machine_.interfacespeech.speaknowait(echo.word);
}

void TForm2::echotyped(SpeechOutput& speech, const std::string& typed) {
    const TypedEcho echo = typedecho(keyboard_.echomode, line(), caret(), typed);
    if (echo.character) {
        speech.speakkey(typed);
    } else {
        // The capital's tone stays in every mode.
        speech.keytone(typed);
    }
    if (!echo.word.empty()) speech.speaknowait(echo.word);
}

void TForm2::sayremoved(const std::string& removed) {
    if (saysremoved(keyboard_.echomode)) {
        machine_.interfacespeech.speakkey(removed);
    } else {
        machine_.interfacespeech.keytone(removed);
    }
}

void TForm2::stopspeech(SpeechOutput& speech) {
    heldecho_.clear();
    heldword_.clear();
    speech.stopspeech();
}

void TForm2::inputeditKeyUp(const KeyStroke& stroke) {
    if (keyboard_.braillekeys) {
        // Translated from the prefix state of its echo: the text inserted is
        // the text that was heard. The chord's other releases insert nothing.
        keyboard_.braille.brailleprefix = keyboard_.savedprefix;
        chordtext = keyboard_.braille.translatechord(keyboard_.chorddots);
        keyboard_.savedprefix = keyboard_.braille.brailleprefix;
        keyboard_.chorddots.clear();
        insertchordtext(chordtext);
        chordtext.clear();
    }
    SpeechOutput& speech = machine_.interfacespeech;
    const std::string text = line();
    const std::size_t at = caret();
    switch (stroke.vk) {
        case vk::left:
            if (text.empty()) {
                lineedge = true;
            } else if (stroke.control) {
                const std::string word = wordat(text, at);
                if (!word.empty()) speech.speaknowait(word);
            } else if (at < text.size()) {
                speech.speakkey(text.substr(at, 1));
            }
            if (at > 0) {
                lineedge = false;
            } else if (lineedge) {
                machine_.cuebeep();
            } else {
                lineedge = true;
            }
            break;
        case vk::right:
            if (at < text.size()) {
                if (stroke.control) {
                    const std::string word = wordat(text, at);
                    if (!word.empty()) speech.speaknowait(word);
                } else {
                    lineedge = false;
                    speech.speakkey(text.substr(at, 1));
                }
            } else if (!lineedge) {
                lineedge = true;
                machine_.cueclick(2);
            } else {
                machine_.cueclick(2);
                machine_.cuebeep();
            }
            break;
        case vk::home:
            // On an empty line there is nothing to say: the edge's beep tells
            // the key was taken.
            if (at < text.size()) {
                speech.speakkey(text.substr(at, 1));
            } else {
                machine_.cuebeep();
            }
            break;
        case vk::end:
            machine_.cueclick(2);
            machine_.cuebeep();
            break;
        default:
            break;
    }
}

void TForm2::insertchordtext(const std::string& text) {
    if (text.empty()) return;
    const int at = inputedit.cursorPosition();
    const bool atend = at >= inputedit.text().size();
    inputedit.insert(qtext(text));
    // Inside the line the caret stands one place further on.
    if (!atend) inputedit.setCursorPosition(at + 1);
}

// --- The Braille display ------------------------------------------------------

BrailleLine TForm2::brailleline() const {
    return {inputedit.text().toStdU32String(), inputedit.cursorPosition()};
}

PrintedLines TForm2::brailleprinted() const {
    return printedlines(machine_.printmemo, machine_.cursor.row(), machine_.turnrow());
}

void TForm2::braillereview(int row, int column) {
    if (showvirtualscreenat) showvirtualscreenat(row, column);
}

void TForm2::brailleroute(int position) {
    if (focusWidget() != &inputedit) return;
    inputedit.setCursorPosition(std::min<int>(position, static_cast<int>(inputedit.text().size())));
}

void TForm2::brailledots(const std::string& chord) {
    // The keyboard's chord in one step: its echo (the press), then its text
    // from the same prefix state (the release). The Braille switch is for
    // the keyboard; a display's dot keys are always Braille.
    if (focusWidget() != &inputedit) return;
    stopspeech(machine_.speech);
    keyboard_.braille.brailleprefix = keyboard_.savedprefix;
    const std::string text = keyboard_.braille.translatechord(chord);
    keyboard_.savedprefix = keyboard_.braille.brailleprefix;
    if (!text.empty()) echotyped(machine_.speech, text.substr(0, 1));
    insertchordtext(text);
}

void TForm2::braillecharacter(char32_t c) {
    if (focusWidget() != &inputedit) {
        BrailleView::braillecharacter(c);
        return;
    }
    const std::string text = machinetext(QString::fromUcs4(&c, 1));
    stopspeech(machine_.speech);
    echotyped(machine_.speech, text);
    inputedit.insert(qtext(text));
}

// --- Focus --------------------------------------------------------------------

void TForm2::inputeditEnter() {
    keyboard_.braille.brailleprefix.clear();
    if (!announcefocus) {
        // The dialog has just opened: INPUT has announced its prompt.
        announcefocus = true;
        return;
    }
    stopspeech(machine_.interfacespeech);
    speakline();
}

void TForm2::announcebutton(const QPushButton& button) {
    stopspeech(machine_.interfacespeech);
    announcefocus = true;
    // The caption without its mnemonic marker: "&OK" is read as "OK".
    QString caption = button.text();
    caption.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(QChar('&'));
    caption.replace(QChar(1), QChar('&'));
    machine_.interfacespeech.speaknowait(machinetext(caption));
}

void TForm2::EnterbitbtnEnter() {
    announcebutton(Enterbitbtn);
}
void TForm2::exitprogrambtnEnter() {
    announcebutton(exitprogrambtn);
}

void TForm2::focusgained(QObject* watched, QFocusEvent* event) {
    // The window coming back (after the virtual screen or another program)
    // does not move the focus between the controls: nothing is announced,
    // except that the first focus of a showing is the edit box's silent one.
    if (event->reason() == Qt::ActiveWindowFocusReason && announcefocus) return;
    if (watched == &inputedit) inputeditEnter();
    if (watched == &Enterbitbtn) EnterbitbtnEnter();
    if (watched == &exitprogrambtn) exitprogrambtnEnter();
}

// --- Events -------------------------------------------------------------------

bool TForm2::keypressed(QObject* watched, QKeyEvent* event) {
    if (windowkeys && windowkeys(*event)) return true;
    const KeyStroke stroke = keystroke(*event);
    keyboard_.keystate.press(stroke, KeyWindow::dialog);
    if (watched != &inputedit) {
        if (stroke.vk == vk::f4 && stroke.alt) endsaving();
        return false;
    }
    inputeditKeyDown(stroke);
    if (!keyboard_.braillekeys || stroke.chars.empty()) return false;
    bool suppressed = false;
    for (const char c : stroke.chars) suppressed = inputeditKeyPress(c) || suppressed;
    return suppressed;
}

void TForm2::composed(QInputMethodEvent& event) {
    // A letter composed from a dead accent and a key comes without a key
    // event of its own: it is echoed like a typed letter, before the edit
    // box takes it, or with Braille keys on it is not typed at all.
    const std::string chars = machinetext(event.commitString());
    if (chars.empty()) return;
    stopspeech(machine_.interfacespeech);
    if (keyboard_.braillekeys) {
        event.setCommitString(QString());
        return;
    }
    echotyped(machine_.interfacespeech, chars);
}

void TForm2::keyreleased(QObject* watched, QKeyEvent* event) {
    const KeyStroke stroke = keystroke(*event);
    if (!keyboard_.keystate.release(stroke, KeyWindow::dialog)) return;
    if (watched == &inputedit) inputeditKeyUp(stroke);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            return keypressed(watched, static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease:
            keyreleased(watched, static_cast<QKeyEvent*>(event));
            break;
        case QEvent::FocusIn:
            focusgained(watched, static_cast<QFocusEvent*>(event));
            break;
        case QEvent::InputMethod:
            if (watched == &inputedit) composed(*static_cast<QInputMethodEvent*>(event));
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm2::closeEvent(QCloseEvent* event) {
    // Alt+F4 reaches a dialog as the window manager's close request: it ends
    // the program as the key does. The close box alone only closes.
    const bool alt = keyboard_.keystate.held(vk::alt) ||
                     QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    if (alt) endsaving();
    QDialog::closeEvent(event);
}

void TForm2::changeEvent(QEvent* event) {
    // Keys held when the dialog loses the keyboard are released elsewhere.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) keyboard_.keystate.forget();
    QDialog::changeEvent(event);
}

void TForm2::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TForm2::FormClose() {
    announcefocus = false;
    heldecho_.clear();
    heldword_.clear();
    keyboard_.braille.brailleprefix.clear();
}

}  // namespace ulvora
