// The voice dialog: chooses the voice engine's voice and sets its pitch,
// speed and volume, each change taking effect on the voice at once.
//
// Made for use without sight: every control says its label and value when
// it gets the focus (after silencing the voice), and every slider movement
// speaks the new value (the interface's speech: left to a screen reader
// when one runs). The voice list's items stand in the engine's
// enumeration order, so an item's row selects the mode. The chosen voice
// and the slider positions live in the settings file, section "Voice".
#pragma once

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>
#include <string>

#include "app/settings.h"
#include "app/settingsfile.h"
#include "app/settingssaver.h"
#include "app/voicesteps.h"
#include "dialogs/keyhelp.h"
#include "runtime/machine.h"
#include "speech/speech.h"

namespace ulvora {

class TForm4 : public QDialog {
    Q_OBJECT

  public:
    // Runs the dialog's creation: connects the system voice, sets the
    // captions, reads voiceallowed from the settings file once more and,
    // when speech is allowed, lists the voices. From here on every
    // selectvoice of `speech` sets this dialog's sliders.
    TForm4(Machine& machine, Speech& speech, SettingsSaver& settings, QWidget* parent = nullptr);
    ~TForm4() override;
    TForm4(const TForm4&) = delete;
    TForm4& operator=(const TForm4&) = delete;

    // --- Components, in tab order (labels are no tab stops) ---------------
    QListWidget voicelist;
    QLabel voicestatic;
    QSlider pitchtb;
    QLabel pitchstatic;
    QSlider speedtb;
    QLabel speedstatic;
    QSlider volumetb;
    QLabel volumestatic;
    QPushButton vyberhlasbitbtn;  // default button, closes with OK
    QPushButton closebitbtn;      // Escape, closes with Cancel

    // The dialog has announced itself since it opened; until then entering
    // the voice list says nothing (the opening announcement says it).
    bool voiceannounced = false;

    // Fills voicelist from the engine's modes and highlights "Jakub" (else
    // the first voice) as the mode to select.
    void enumvoices();
    // Selects the saved voice and applies the saved slider positions. A
    // saved voice that is not installed ends the process (after ram.dat is
    // written); with no voice engine at all nothing happens (start-up has
    // said why), so the run goes on silent.
    void readvoicesettings();
    // At start-up, so that the dialogs speak before the first run: the saved
    // voice, or with none saved the one the list highlights (which the first
    // run saves). A saved voice the engine lacks is left for the run to
    // report; the highlighted one speaks until then, and is not saved.
    void speakfromstart();
    // Saves the highlighted voice, and the three slider positions once a
    // voice has given them their values: positions the engine never gave
    // (a muted volume among them) are never saved. False when the file
    // could not be written (the failure is said; the voice stays as it is).
    bool writevoicesettings();
    // The name of the voice saved, or kept since the file could not be
    // written; empty when there is none.
    std::string keptvoice() const { return savedvoice().person; }

    // Speech turned on in the sounds dialog: lists the voices and makes the
    // saved voice the speaking one again, with its pitch, speed and volume;
    // only when none is saved (or it is gone), the highlighted one, which is
    // then saved. False when there is no voice engine to list voices from.
    bool turnvoiceon();

    // The start of a run on the voice engine path: applies the saved voice;
    // when that leaves no voice ready (nothing saved yet), selects the
    // highlighted voice, saves it with the engine's own values and applies
    // it.
    void preparevoice();

    // The Voice menu item: prepares the dialog from the saved settings,
    // shows it modally over `mainwindow`, and after OK selects and saves
    // the chosen voice; otherwise says the main window's caption.
    void VoicesubmenuClick(QWidget& mainwindow);

    // The speed and volume keys outside the dialog: moves the speed slider
    // one position (20 words a minute) or the volume slider a step, so that
    // the voice changes at once; saving it, once the new value is said, is
    // writevoicesettings. Empty when no voice has given the sliders their
    // values yet.
    std::optional<VoiceStep> stepvalue(VoiceValue value, int direction);

    // --- Handlers ---------------------------------------------------------
    void voicelistClick();
    void voicelistEnter();
    void pitchtbEnter();
    void speedtbEnter();
    void volumetbEnter();
    void vyberhlasbitbtnEnter();
    void closebitbtnEnter();
    void pitchtbChange();
    void speedtbChange();
    void volumetbChange();
    void FormActivate();
    void FormClose();

  public slots:
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormCreate();
    void buildlayout();
    // The step of selectvoice that gives the sliders the engine's ranges.
    void takeengineranges();
    void highlight(int row);
    std::string itemtext(int row) const;
    std::string highlightedtext() const;
    // Silences the voice engine before an announcement, when the dialog is
    // the active window and a voice has been selected.
    void resetwhenactive();
    void announce(const std::string& text);
    std::string caption(const QWidget& control) const;
    void sendslider(const QSlider& slider, const char* tag, int scale);
    // A slider's value as it is said: the speed in words a minute.
    std::string spokenvalue(const QSlider& slider) const;
    // What applying the saved settings found.
    enum class Saved { Applied, None, Missing };
    Saved applysaved(const VoiceSettings& saved);
    // As readvoicesettings, from the given settings.
    void applyvoice(const VoiceSettings& voice);
    // The voice as saving it keeps it: the highlighted voice, and the
    // slider positions once they hold the engine's values (else those the
    // file holds); and the saving of it.
    VoiceSettings chosenvoice() const;
    bool savevoice(const VoiceSettings& voice, bool positions);
    // The settings the voice is applied from: the file's, or those kept
    // since a save failed, which stay in effect until the program ends.
    VoiceSettings savedvoice() const;
    // A saved speed above the slider's range is words a minute, as earlier
    // versions saved it: the position nearest to it.
    int speedposition(int saved) const;
    // Says the saved voice is missing and ends the process.
    void missingvoice(const std::string& person);

    Machine& machine_;
    Speech& speech_;
    SettingsSaver& settings_;
    std::optional<VoiceSettings> unsaved_;  // kept, as the file could not be written
    // The highlighted voice speaks in place of a saved one the engine lacks.
    bool standin_ = false;
    // The outer layout before the inner ones: an inner layout must be
    // destroyed first, or its parent would delete it a second time.
    QVBoxLayout layout_;
    QGridLayout controls_;
    QHBoxLayout buttons_;
    // The control whose Enter handler ran last: a control announces itself
    // when the focus moves to it, not when the window is activated again.
    QWidget* entered_ = nullptr;
    KeyHelp keyhelp_{machine_, *this, OwnText::KeysVoiceDialog};
};

}  // namespace ulvora
