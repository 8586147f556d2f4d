// Which keys are held, as the windows' own key events tell it, and the
// keyboard state that the main window and the input dialog share.
//
// The machine's key handling reads keys as held or not at the moment of an
// event (the arrows of a cursor code, the dot keys of a Braille chord, the
// space bar). The tracker follows every press and release that reaches our
// windows; a key is known by its physical position where the platform gives
// one, so the six dot keys are F, D, S, J, K and L of the keyboard whatever
// the layout makes them type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/brailletable.h"
#include "input/typingecho.h"

namespace ulvora {

// The machine's key codes: the virtual key codes of the original system.
namespace vk {
inline constexpr int back = 8;
inline constexpr int tab = 9;
inline constexpr int enter = 13;
inline constexpr int shift = 16;
inline constexpr int control = 17;
inline constexpr int alt = 18;
inline constexpr int escape = 27;
inline constexpr int space = 32;
inline constexpr int pageup = 33;
inline constexpr int pagedown = 34;
inline constexpr int end = 35;
inline constexpr int home = 36;
inline constexpr int left = 37;
inline constexpr int up = 38;
inline constexpr int right = 39;
inline constexpr int down = 40;
inline constexpr int insert = 45;
inline constexpr int del = 46;
inline constexpr int f1 = 112;
inline constexpr int f4 = 115;
inline constexpr int f6 = 117;
inline constexpr int f7 = 118;
inline constexpr int f8 = 119;
inline constexpr int deadkey = 191;  // the layout's accent key: it types nothing by itself
inline constexpr int other = 255;    // any key without a code of its own
}  // namespace vk

// One key event as the key handlers see it.
struct KeyStroke {
    int vk = vk::other;
    int dot = 0;            // 1 to 6 for the keys at F, D, S, J, K, L; 0 for the others
    std::uint32_t key = 0;  // tells this key from the others, press and release alike
    bool autorepeat = false;
    bool shift = false;  // modifiers held with the key
    bool control = false;
    bool alt = false;
    std::string chars;  // what the key types, Windows-1250; empty for none
};

// Which windows feed the tracker; a window handles only the releases of
// keys that were pressed while it had the keyboard.
enum class KeyWindow { main, dialog };

class KeyState {
  public:
    // A press. An automatic repeat of a held key changes nothing.
    void press(const KeyStroke& stroke, KeyWindow window);
    // A release. True when `window` saw the key pressed, so its release
    // handler runs; a release that another window's press began (the Enter
    // that closed a dialog) or that nothing began is only noted. Automatic
    // repeats are not releases: false.
    bool release(const KeyStroke& stroke, KeyWindow window);
    // The windows lost the keyboard: releases will go elsewhere.
    void forget() { held_.clear(); }

    bool held(int vk) const;
    // The dot string of the dot keys held now: "" when none is.
    std::string dotsheld() const;
    // The chord read at this moment: the held dots; " " when no dot key but
    // the space bar is held; otherwise "".
    std::string chordnow() const;
    // The code of the arrows held now: 128 + 1 Up + 2 Down + 4 Left + 8 Right.
    int arrowcode() const;

  private:
    struct Held {
        std::uint32_t key;
        int vk;
        int dot;
        KeyWindow window;
    };
    std::vector<Held> held_;
};

// The keyboard's process-wide values, shared by the main window and the
// input dialog.
struct Keyboard {
    KeyState keystate;
    bool braillekeys = false;  // six-key Braille entry on
    std::string chorddots;     // the chord being typed
    std::string savedprefix;   // the prefix after the dialog's last chord
    // What typing a key says.
    EchoMode echomode = EchoMode::characters;
    // The chords' texts and the active prefix (brailleprefix), loaded at
    // start-up.
    BrailleTable braille;
};

}  // namespace ulvora
