// The sounds dialog: speech output on or off, the machine's sounds on or off
// and the volume of all sounds, with a test tone while the slider moves, and
// whether a screen reader is running (it then says the interface, and the
// program's voice only the machine's output and the screen review).
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <array>
#include <cstdint>
#include <functional>

#include "dialogs/announcer.h"
#include "dialogs/keyhelp.h"
#include "input/typingecho.h"
#include "runtime/machine.h"

namespace ulvora {

class TForm5 : public QDialog {
    Q_OBJECT

  public:
    explicit TForm5(Machine& machine, QWidget* parent = nullptr);

    // --- Components, in tab order ---------------------------------------
    QCheckBox voicecheckbox;    // speech output allowed
    QCheckBox ulvorasoundschk;  // the machine's sounds are played
    QSlider sndvoltrackbar;     // 0..100, enabled only with the sounds on
    QCheckBox screenreaderchk;  // a screen reader is running
    QGroupBox echogroup;        // what typing a key says, one radio button a mode
    std::array<QRadioButton, kEchoModeCount> echoitems;
    QPushButton okbitbtn;      // default button
    QPushButton cancelbitbtn;  // Escape
    QLabel sndvolstatic;       // not a tab stop; its accelerator leads to the slider

    // The echo of typed keys: shown when the dialog opens, and the choice
    // made once OK closed it.
    EchoMode echomode = EchoMode::characters;

    // Turns speech on when the user allows it: lists the voices, makes the
    // highlighted one speak and saves it. False when there is no voice engine
    // to turn on. Unset counts as no engine.
    std::function<bool()> turnvoiceon;

    // Slider position p stands for p x 100 - 10000 hundredths of a decibel.
    static int positionfor(int sndvolume) { return (sndvolume + 10000) / 100; }
    static int volumefor(int position) { return position * 100 - 10000; }

    void sndvoltrackbarChange(int position);
    void ulvorasoundschkClick();
    void screenreaderchkClick();

    // The Sounds menu item's dialog: filled from the current values and shown.
    // After OK, speech, sounds and volume are applied and true is returned
    // (saving them is the menu item's); after Cancel the volume and the
    // screen reader setting are restored.
    bool soundssubmenuClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormCreate();
    // An automatic repeat of the slider's key made while the last step's
    // tone still sounded.
    bool stalerepeat(std::uint64_t date) const;
    void buildechogroup();

    // The last step of the slider by a key: the key's date in the window
    // system's clock, when its handling began and when its tone ended in
    // the program's clock (ms).
    struct Step {
        std::uint64_t date = 0;
        qint64 began = 0;
        qint64 toneended = 0;
    };
    Step step_;
    QElapsedTimer clock_;
    Machine& machine_;
    QVBoxLayout layout_;
    QHBoxLayout buttons_;
    QVBoxLayout echolayout_;
    QButtonGroup echochoice_;
    Announcer announcer_{machine_, *this};
    KeyHelp keyhelp_{machine_, *this, OwnText::KeysSoundsDialog};
};

}  // namespace ulvora
