// The main window's keys: what each key event puts into `keybuffer` for the
// running program, Braille chords with Braille keys on, and the effects every
// press has (speech cut off, a sound's wait ended).
//
// The window feeds its key events here; nothing is consumed, nothing is
// spoken: what the running program does with a key is its own affair.
#pragma once

#include <functional>
#include <string>

#include "input/keystate.h"
#include "runtime/machine.h"

namespace ulvora {

class MainWindowKeys {
  public:
    MainWindowKeys(Machine& machine, Keyboard& keyboard);

    // Wired by the main window.
    std::function<bool()> runstarted;         // a run has been started since the process began
    std::function<void()> showvirtualscreen;  // opens the screen review; empty: none yet
    std::function<void()> altf4;              // saves ram.dat, frees the sounds, ends

    // What the key being pressed delivers at its release.
    std::string pendingkey;

    // `cutsspeech` is false for a key pressed before the speech now heard
    // began (one that reached the window late): it leaves that speech alone.
    void FormKeyDown(const KeyStroke& stroke, bool cutsspeech = true);
    void FormKeyPress(char c);
    void FormKeyUp(const KeyStroke& stroke);

  private:
    void arrowkey(const KeyStroke& stroke);

    Machine& machine_;
    Keyboard& keyboard_;
};

}  // namespace ulvora
