// The input dialog: every INPUT of the running program asks its line here,
// modally, inside the program's run. Built for a user who cannot see it:
// each key is echoed by speech or a sound of the machine, the caret's moves
// are read out, and the control that takes the focus is announced. All of
// that speech is the interface's: with a screen reader running, the reader
// says it and only the sounds remain.
#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <string>
#include <string_view>

#include "braille/brailleoutput.h"
#include "input/keystate.h"
#include "input/typingecho.h"
#include "runtime/machine.h"

namespace ulvora {

// The word of `line` that begins right of `caret`: up to the first word
// delimiter or the end of the line; empty when the caret stands on a
// delimiter or at the end.
std::string wordat(const std::string& line, std::size_t caret);

class TForm2 : public QDialog, public BrailleView {
    Q_OBJECT

  public:
    TForm2(Machine& machine, Keyboard& keyboard, QWidget* parent = nullptr);
    ~TForm2() override;

    // The question the program asked: the screen line it printed before
    // asking, shown above the line and given to it as its description, so
    // that a screen reader reads the question with the line.
    QLabel questionlabel;

    // Components, in tab order. There is no cancel button: Escape does not
    // close the dialog, only OK, the exit button and the close box do.
    QLineEdit inputedit;
    QPushButton Enterbitbtn;     // default button, result OK
    QPushButton exitprogrambtn;  // ends the whole program

    // Opens the virtual screen (Up or Down without Alt); empty: none yet.
    std::function<void()> showvirtualscreen;
    // The keys the program's windows take for themselves (F1, the voice's
    // speed and volume): true when the key was one of them, which then goes
    // no further. Empty: none.
    std::function<bool(const QKeyEvent&)> windowkeys;
    // Opens it with the caret on a row and column of the screen.
    std::function<void(int row, int column)> showvirtualscreenat;

    // Focus changes are spoken: false until the edit box has gained the
    // focus once after the dialog opened.
    bool announcefocus = false;
    // The caret has been reported at an edge of the line once already.
    bool lineedge = false;
    std::string chordtext;  // the text of the current chord

    // Empties the line, shows the dialog modally and waits. True with the
    // typed line (Windows-1250) when OK closed it; false when the close box did.
    bool ask(std::string& line);

    void exitprogrambtnClick();

    // The key handlers of the edit box. inputeditKeyPress answers whether
    // the character is suppressed (the edit box does not receive it).
    void inputeditKeyDown(const KeyStroke& stroke);
    bool inputeditKeyPress(char c);
    void inputeditKeyUp(const KeyStroke& stroke);

    // The Braille display: the line being typed with the caret as its
    // cursor; its routing keys move the caret; its chords type through the
    // Braille table as the keyboard's six-key chords do, and the characters
    // its server translated are typed as keys are.
    BrailleLine brailleline() const override;
    void brailleroute(int position) override;
    void brailledots(const std::string& chord) override;
    void braillecharacter(char32_t c) override;
    // Above the line being typed, the display's reading keys go over the
    // screen's lines up to the question; when the dialog opens, the display
    // shows the current turn's first line (the reply's), for the user to
    // read down from. A routing key on a screen line opens the review there.
    bool braillereadsprinted() const override { return true; }
    PrintedLines brailleprinted() const override;
    void braillereview(int row, int column) override;

    // The focus announcements.
    void inputeditEnter();
    void EnterbitbtnEnter();
    void exitprogrambtnEnter();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  public slots:
    void done(int result) override;

  private:
    void FormCreate();
    void FormClose();
    bool keypressed(QObject* watched, QKeyEvent* event);
    void keyreleased(QObject* watched, QKeyEvent* event);
    void composed(QInputMethodEvent& event);
    void focusgained(QObject* watched, QFocusEvent* event);
    void announcebutton(const QPushButton& button);
    void endsaving();  // saves ram.dat and ends the process

    std::string line() const;
    // The line of the screen the program asked on (or the last one above
    // it with text), without its trailing blanks.
    std::string question() const;
    std::size_t caret() const;
    void speakline();
    // Inserts a chord's text where the caret is.
    void insertchordtext(const std::string& text);
    // Says the echo of the chord typed so far (see the definition), and
    // after it the word the chord ended (empty: none).
    void echochord(const std::string& text, const std::string& word = {});
    // The echo of a chord, a typed key, and a removed character, as the
    // echo mode chooses.
    void echotypedchord(const std::string& text);
    void echotyped(SpeechOutput& speech, const std::string& typed);
    void sayremoved(const std::string& removed);
    // Cuts the speech and a held echo with it.
    void stopspeech(SpeechOutput& speech);
    // PageUp (-1) and PageDown (+1): the previous or next answer typed since
    // the program started into the line, spoken; past the newest, the line
    // as it was typed before.
    void recallanswer(int direction);

    Machine& machine_;
    Keyboard& keyboard_;
    // A chord's echo held while further input is queued (empty: none), and
    // whether its turn is queued.
    std::string heldecho_;
    std::string heldword_;
    bool echoposted_ = false;
    // The recalled answer's place among the history's answers (their count:
    // none recalled), and the line typed before the first recall.
    std::size_t recallat_ = 0;
    std::string typedbefore_;
    QVBoxLayout layout_;
    QHBoxLayout buttons_;
};

}  // namespace ulvora
