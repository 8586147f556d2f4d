// Qt's key events as the machine's key handlers read them: the original
// system's virtual key code, the dot key at the key's physical position,
// and the key's characters in Windows-1250.
#pragma once

#include <QKeyEvent>

#include "input/keystate.h"

namespace ulvora {

KeyStroke keystroke(const QKeyEvent& event);

// Shift, Ctrl, Alt, AltGr or Meta: a key that only changes others.
bool ismodifierkey(int qtkey);

// The virtual key code of a Qt key (vk::other for keys without one).
int virtualkey(int qtkey);

}  // namespace ulvora
