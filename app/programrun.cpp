// The program run, and every way of ending the program.
#include <exception>
#include <optional>
#include <string>

#include "app/mainwindow.h"
#include "app/settings.h"
#include "platform/inputorder.h"
#include "platform/qthost.h"

namespace ulvora {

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
    const std::string kept =
        keptvoice ? keptvoice() : ::ulvora::readvoicesettings(settingssaver_.file()).person;
    if (machine.voiceallowed && (!speechengines.voiceready || kept.empty())) {
        speechengines.selectvoice();
        if (writevoicesettings) writevoicesettings();
        if (readvoicesettings) readvoicesettings();
    }
}

void TForm1::freesounds() {
    // The voice engine speaks into the sound output: it goes first.
    speechengines.release();
    mixer_ = nullptr;
    soundheard_ = false;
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

}  // namespace ulvora
