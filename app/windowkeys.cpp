// The keys the main window takes for itself: F1 (the keys of each place),
// F3 (say it again), the voice's speed and volume (F9 to F12), the menu's
// shortcuts, and the window's key events, handed on to its key handling.
#include <QKeyEvent>
#include <array>
#include <optional>

#include "app/mainwindow.h"
#include "app/settings.h"
#include "dialogs/keyhelp.h"
#include "input/qtkeys.h"
#include "l10n/owntexts.h"
#include "platform/qttext.h"

namespace ulvora {
namespace {

// The key list F1 says in each place.
struct PlaceKeys {
    KeyPlace place;
    OwnText keys;
};

constexpr std::array<PlaceKeys, 3> kPlaceKeys = {{
    {KeyPlace::main, OwnText::KeysMainWindow},
    {KeyPlace::input, OwnText::KeysInputDialog},
    {KeyPlace::review, OwnText::KeysScreenReview},
}};

// The voice's keys, pressed without a modifier: free in the menus, in the
// running program's keys and among a screen reader's usual bindings.
struct VoiceKey {
    Qt::Key key;
    VoiceValue value;
    int direction;
};

// clang-format off
constexpr std::array<VoiceKey, 4> kVoiceKeys = {{
    {Qt::Key_F9,  VoiceValue::speed,  -1},
    {Qt::Key_F10, VoiceValue::speed,  +1},
    {Qt::Key_F11, VoiceValue::volume, -1},
    {Qt::Key_F12, VoiceValue::volume, +1},
}};
// clang-format on

}  // namespace

void TForm1::buildkeysitem() {
    keysitem.setObjectName("keysitem");
    keysitem.setShortcut(QKeySequence(Qt::Key_F1));
    keysitem.setText(qtext(owntext(OwnText::KeysItem, machine.languagebase)));
    helpmenu.insertAction(&aboutsubmenu, &keysitem);
    connect(&keysitem, &QAction::triggered, this, [this] { keysitemClick(); });
}

void TForm1::keysitemClick() {
    saykeys(machine, OwnText::KeysMainWindow);
}

void TForm1::repeatClick() {
    if (!machine.reviewallowed()) return;
    speechoutput.stopspeech();
    const std::string spoken = machine.history.spoken();
    // Nothing was said since the last answer (it was dark): the click tells
    // the key was taken.
    if (spoken.empty()) {
        machine.cueclick(kEdgeClick);
        return;
    }
    // The machine's own output said again: its voice, not the interface's;
    // without a voice, shown on the Braille display.
    machine.interfacespeech.message(spoken, InterfaceSpeech::Voice::own);
}

bool TForm1::windowkey(const QKeyEvent& event, KeyPlace place) {
    if (heldmodifiers(event) == Qt::ShiftModifier) return soundskey(event);
    if (heldmodifiers(event) != Qt::NoModifier) return false;
    if (event.key() == Qt::Key_F4 || event.key() == Qt::Key_F5) {
        sentencekey(event.key() == Qt::Key_F5);
        return true;
    }
    if (event.key() == Qt::Key_F1) {
        for (const PlaceKeys& row : kPlaceKeys)
            if (row.place == place) saykeys(machine, row.keys);
        return true;
    }
    for (const VoiceKey& row : kVoiceKeys) {
        if (event.key() == row.key) {
            stepvoice(row.value, row.direction);
            return true;
        }
    }
    return false;
}

void TForm1::stepvoice(VoiceValue value, int direction) {
    // Held down, the key repeats: each new value cuts the last one's words.
    speechoutput.stopspeech();
    std::optional<VoiceStep> step;
    if (speechengines.sapi5inuse) {
        step = stepsystemvoice(systemvoice_, value, direction, machine.languagebase);
        if (!step->atedge) applysystemvoice();
    } else if (stepenginevoice) {
        step = stepenginevoice(value, direction);
    }
    if (!step) {
        // No voice to change (speech is off): the key is still heard.
        machine.cuebeep();
        return;
    }
    if (step->atedge) machine.cueclick(kEdgeClick);
    // Said in the changed voice, also with a screen reader running: it is
    // this voice the user is setting.
    speechoutput.speaknowait(step->said);
    if (step->atedge) return;
    if (speechengines.sapi5inuse) {
        settingssaver_.save(
            [this](SettingsFile& settings) { writesystemvoice(settings, systemvoice_); });
    } else if (writevoicesettings) {
        writevoicesettings();
    }
}

void TForm1::applysystemvoice() {
    if (speechengines.voice5)
        speechengines.voice5->setrateandvolume(systemvoice_.rate, systemvoice_.volume);
}

bool TForm1::menushortcut(const QKeyEvent& event) {
    // Qt matches the menu's shortcuts in the active window only, and only
    // for keys it sees come in. A key that came while the window was shown
    // but not active yet (just mapped, the window manager about to give it
    // the keyboard), or one handed over later from start-up's held keys,
    // reaches it as a plain key: it is matched here, so that a user who
    // presses Ctrl+S the moment the program starts is not ignored. A key Qt
    // matched never gets here.
    return triggershortcut(shortcutitems(), event);
}

void TForm1::FormKeyDown(QKeyEvent* event) {
    if (windowkey(*event, KeyPlace::main)) return;
    if (menushortcut(*event)) return;
    const KeyStroke stroke = keystroke(*event);
    keyboard.keystate.press(stroke, KeyWindow::main);
    keys_.FormKeyDown(stroke, !inputclock.olderthanspeech(*event));
    // The characters the key types follow its press, as each key's own event.
    for (const char c : stroke.chars) FormKeyPress(c);
}

void TForm1::FormKeyPress(char c) {
    keys_.FormKeyPress(c);
}

void TForm1::FormKeyUp(QKeyEvent* event) {
    const KeyStroke stroke = keystroke(*event);
    // Automatic repeats and the releases of keys pressed elsewhere (the
    // Enter that closed the input dialog) are not this window's releases.
    if (!keyboard.keystate.release(stroke, KeyWindow::main)) return;
    keys_.FormKeyUp(stroke);
}

void TForm1::sentencekey(bool forward) {
    // Off with the review, as F3 is.
    if (!machine.reviewallowed()) return;
    const bool moved = forward ? sentencereader.sentenceforward() : sentencereader.sentenceback();
    if (!moved) machine.cueclick(kEdgeClick);
}

bool TForm1::soundskey(const QKeyEvent& event) {
    SoundsStep step;
    switch (event.key()) {
        case Qt::Key_F11:
            step = soundvolumekey(machine, -1);
            break;
        case Qt::Key_F12:
            step = soundvolumekey(machine, +1);
            break;
        case Qt::Key_F9:
            // Held down, the switch would flip with every repeat.
            if (!event.isAutoRepeat()) step = soundsswitchkey(machine);
            break;
        default:
            return false;
    }
    if (step.changed) {
        settingssaver_.save([this](SettingsFile& settings) {
            savesettings(settings, machine.voiceallowed, machine.ulvorasounds, machine.sndvolume,
                         braillekeys);
        });
    }
    return true;
}

}  // namespace ulvora
