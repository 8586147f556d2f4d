// The settings menu's handlers: each change takes effect and is confirmed
// first, and only then written to the settings file.
#include "app/mainwindow.h"
#include "app/settings.h"
#include "dialogs/environmentdialog.h"
#include "dialogs/soundsdialog.h"

namespace ulvora {

void TForm1::confirmswitch(bool on, OwnText onwords, OwnText offwords,
                           const std::function<void()>& beforewords) {
    constexpr double kLow = 400;
    constexpr double kHigh = 600;
    constexpr double kDuration = 50;
    constexpr double kOctave = 3;
    machine.cuesound({on ? kLow : kHigh}, kDuration, kOctave);
    machine.cuesound({on ? kHigh : kLow}, kDuration, kOctave);
    if (beforewords) beforewords();
    // The notes cannot be heard: words say what happened.
    if (!machine.ulvorasounds)
        speechoutput.speaknowait(owntext(on ? onwords : offwords, machine.languagebase));
}

void TForm1::braillekeyboarditemClick() {
    braillekeyboarditem.setChecked(!braillekeyboarditem.isChecked());
    braillekeys = braillekeyboarditem.isChecked();
    confirmswitch(braillekeys, OwnText::BrailleKeysOn, OwnText::BrailleKeysOff);
    settingssaver_.save([this](SettingsFile& settings) {
        savesettings(settings, machine.voiceallowed, machine.ulvorasounds, machine.sndvolume,
                     braillekeys);
    });
}

void TForm1::soundssubmenuClick() {
    const bool screenreader = machine.interfacespeech.screenreader;
    const EchoMode echomode = keyboard.echomode;
    if (soundsdialog == nullptr) return;
    soundsdialog->echomode = echomode;
    if (!soundsdialog->soundssubmenuClick()) return;
    Voicesubmenu.setEnabled(machine.voiceallowed);
    const bool screenreaderchanged = machine.interfacespeech.screenreader != screenreader;
    if (screenreaderchanged) setleavetoscreenreader(machine.interfacespeech.screenreader);
    keyboard.echomode = soundsdialog->echomode;
    settingssaver_.save([&](SettingsFile& settings) {
        savesettings(settings, machine.voiceallowed, machine.ulvorasounds, machine.sndvolume,
                     braillekeys);
        // Written once changed: a file that never had them keeps its lines.
        if (screenreaderchanged) writescreenreader(settings, machine.interfacespeech.screenreader);
        if (keyboard.echomode != echomode) writeechomode(settings, keyboard.echomode);
    });
}

void TForm1::VoicesubmenuClick() {
    if (showvoicedialog) showvoicedialog();
}

void TForm1::usesapi5submenuClick() {
    const bool on = !usesapi5submenu.isChecked();
    usesapi5submenu.setChecked(on);
    Voicesubmenu.setEnabled(!on);
    // Rising when the system voice is on, falling when off; the switch
    // between the notes and the words, so that a system voice that failed
    // before says so after the notes, and the new voice says the words.
    confirmswitch(on, OwnText::SystemVoiceOn, OwnText::SystemVoiceOff,
                  [this, on] { speechengines.switchpath(on); });
    settingssaver_.save([on](SettingsFile& settings) { writesapi5(settings, on); });
}

void TForm1::showpathmark() {
    // A failing system voice handed the speech to the engine: the menu says so.
    usesapi5submenu.setChecked(speechengines.sapi5inuse);
    if (!running_) Voicesubmenu.setEnabled(machine.voiceallowed && !speechengines.sapi5inuse);
}

void TForm1::environmentsubmenuClick() {
    if (environmentdialog != nullptr) environmentdialog->environmentsubmenuClick();
}

}  // namespace ulvora
