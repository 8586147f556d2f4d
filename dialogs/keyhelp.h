// F1 in a window: says the keys of that place, a short list with the most
// used keys first. Said in the program's own voice even with a screen reader
// running: the reader cannot know this program's keys, and the user asked.
// With the voice off it is shown on the Braille display.
#pragma once

#include <QShortcut>
#include <QWidget>

#include "l10n/owntexts.h"
#include "runtime/machine.h"

namespace ulvora {

// Says (or shows) the key list `keys` in the interface language; a key cuts it.
void saykeys(Machine& machine, OwnText keys);

// F1 anywhere in `window` says `keys`; the control with the focus never
// sees the key.
class KeyHelp final {
  public:
    KeyHelp(Machine& machine, QWidget& window, OwnText keys);

  private:
    QShortcut shortcut_;
};

}  // namespace ulvora
