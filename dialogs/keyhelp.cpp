/*
 * F1 in a window stops the machine's speech, then hands that place's key list, in the current
 * interface language, to the interface speech in the program's own voice.
 */
#include "dialogs/keyhelp.h"

namespace ulvora {

void saykeys(Machine& machine, OwnText keys) {
    machine.speech.stopspeech();
    machine.interfacespeech.message(owntext(keys, machine.languagebase),
                                    InterfaceSpeech::Voice::own);
}

KeyHelp::KeyHelp(Machine& machine, QWidget& window, OwnText keys)
    : shortcut_(QKeySequence(Qt::Key_F1), &window) {
    shortcut_.setContext(Qt::WindowShortcut);
    QObject::connect(&shortcut_, &QShortcut::activated, &window,
                     [&machine, keys] { saykeys(machine, keys); });
}

}  // namespace ulvora
