// The start-up sequence of the main window, and its first greeting.
#include <QApplication>
#include <exception>

#include "app/mainwindow.h"
#include "app/settings.h"
#include "audio/banksounddevice.h"
#include "input/brailletable.h"
#include "input/keymap.h"
#include "l10n/cp1250.h"
#include "l10n/owntexts.h"
#include "platform/qthost.h"
#include "platform/qttext.h"

namespace ulvora {
namespace {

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

void TForm1::FormCreate() {
    // The order matters: every later string is of the language read first,
    // the settings decide what the engine's absence means, and the sounds
    // come before the keyboard tables, whose errors are shown in a box.
    // The language: every string from here on is of this language.
    machine.languagebase = readlanguage(settingssaver_.file());

    // The title: the program's file name without its extension.
    setWindowTitle(QString::fromStdString(options_.executable.stem().string()) + " - " +
                   qtext(machine.getstring(1)));

    captionmenu();

    // The screen's own name for a screen reader, not the window's title.
    printmemo.setAccessibleName(qtext(machine.getstring(26)));

    // An empty screen of 24 lines; the cursor is at its home.
    machine.printmemo.assign(kScreenRows, std::string());
    showscreen();

    // Defaults, before the settings.
    speechengines.sapi5inuse = false;
    speechengines.voiceready = false;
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
    speechengines.createspeechobjects();

    // Settings, then the speech flags and the Voice item that follow them.
    loadthesettings();
    speechengines.sapi5inuse = usesapi5submenu.isChecked();
    speechengines.voiceready = usesapi5submenu.isChecked();
    Voicesubmenu.setEnabled(machine.voiceallowed && !usesapi5submenu.isChecked());

    // The memory image.
    machine.loadram();

    // The sound output and the wave bank (a missing bank ends the process).
    opensounds();
    if (!speechengines.ttsenum && machine.voiceallowed && !speechengines.sapi5inuse) {
        host_.showMessage(owntext(OwnText::NoVoiceEngine, machine.languagebase) + "\n" +
                          fromUtf8(speechengines.enginefailure));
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
    SettingsFile settings = settingssaver_.file();
    StartupSettings loaded = firststartsettings(speechengines.ttsenum != nullptr);
    if (settings.exists()) {
        loaded = loadsettings(settings, speechengines.ttsenum != nullptr);
    } else {
        // A first start in a folder that cannot be written still speaks as
        // the engine allows; only the file is missing at the next start.
        settingssaver_.save([&loaded](SettingsFile& file) { writefirststart(file, loaded); });
    }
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
}

void TForm1::opensounds() {
    OpenedSounds opened;
    try {
        opened = options_.opensounds ? options_.opensounds(machine.folder / "sounds.dat")
                                     : opensdlsounds(machine.folder / "sounds.dat");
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
    soundheard_ = !opened.silent;
    if (opened.silent) {
        std::string text = owntext(OwnText::SoundsOff, machine.languagebase);
        // The reason comes from the sound output, in English, on a line of its own.
        if (!opened.silentreason.empty()) text += "\n" + fromUtf8(opened.silentreason);
        host_.showMessage(text);
    }
}

bool TForm1::ownvoiceheard() const {
    return speechengines.ttscentral != nullptr && soundheard_;
}

void TForm1::greet() {
    // Started from a key pressed at once: the run speaks for itself, and a
    // dialog opened so says its own name.
    if (runstarted || running_ || QApplication::activeModalWidget() != nullptr) return;
    const std::string hint = owntext(OwnText::StartHint, machine.languagebase);
    setAccessibleDescription(qtext(hint));
    machine.interfacespeech.message(hint, InterfaceSpeech::Voice::interface);
}

}  // namespace ulvora
