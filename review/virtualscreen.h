// The virtual screen: a modal copy of the text screen in which the arrow keys
// read lines, characters and words aloud and F2 tells the caret's line and
// column. The main window and the input dialog open it with Up or Down,
// usually inside a wait of the running program, which goes on where it was
// once the dialog closes.
//
// It opens on the screen as it is; PageUp goes back through the history of
// turns (first the whole of the current turn, then each turn before it) and
// PageDown forward again to the screen. The reading keys work on a past
// turn as on the screen.
#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <functional>
#include <optional>

#include "braille/brailleoutput.h"
#include "runtime/machine.h"

namespace ulvora {

class TForm6 : public QDialog, public BrailleView {
    Q_OBJECT

  public:
    // `voiceready` tells whether a speech engine is ready to speak now.
    TForm6(Machine& machine, std::function<bool()> voiceready, QWidget* parent = nullptr);
    ~TForm6() override;

    // --- Components -----------------------------------------------------
    // Read-only, wrapped at its width; its displayed lines are the lines
    // that are read and counted. The only tab stop.
    QPlainTextEdit virtualscrmemo;
    QPushButton closebitbtn;  // default and cancel button, not a tab stop

    // The caret has already been reported at an edge once. Kept from one
    // opening to the next.
    bool screenedge = false;

    // The keys the program's windows take for themselves (F1, the voice's
    // speed and volume): true when the key was one of them. Empty: none.
    std::function<bool(const QKeyEvent&)> windowkeys;

    // Opens over a fresh copy of the screen, the caret on `row` and
    // `column` of it, and returns when closed; does nothing while byte 50730
    // of the memory image is 1.
    void showvirtualscreen(int row = 0, int column = 0);

    // Sizes the dialog for a whole row of the screen and half its rows at
    // the copy's font, within the desktop.
    void fitscreen();

    // What the dialog shows: the history's turn `page`, or the screen when
    // none (the history's count() stands for the screen).
    std::optional<std::size_t> page;
    // PageUp (-1) or PageDown (+1): the turn before or after, and its number
    // and first line said; past either end the edge click.
    void turnpage(int direction);

    void virtualscrmemoKeyDown(QKeyEvent* event);
    void virtualscrmemoKeyUp(QKeyEvent* event);

    // --- The caret among the displayed lines ----------------------------
    int caretline() const;    // from 0
    int caretcolumn() const;  // from 0, within the caret's displayed line
    // The displayed lines, leaving out a last line that is empty.
    int linecount() const;
    QString caretlinetext() const;

    // The Braille display shows the displayed line under the caret; its
    // routing keys move the caret within that line.
    BrailleLine brailleline() const override;
    void brailleroute(int position) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormCreate();
    void speakposition();
    void readline();
    void readatcaret(bool ctrl, bool wordkey);
    void passedge(bool atedge);
    void screentones();
    void showtext(const std::vector<std::string>& rows);

    Machine& machine_;
    std::function<bool()> voiceready_;
    QVBoxLayout layout_;
    QHBoxLayout buttons_;
};

}  // namespace ulvora
