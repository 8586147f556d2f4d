// Qt's key events as the machine's key handlers read them: the original
// system's virtual key code, the dot key at the key's physical position,
// and the key's characters in Windows-1250.
#pragma once

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <vector>

#include "input/keystate.h"

namespace ulvora {

KeyStroke keystroke(const QKeyEvent& event);

// Shift, Ctrl, Alt, AltGr or Meta: a key that only changes others.
bool ismodifierkey(int qtkey);

// The virtual key code of a Qt key (vk::other for keys without one).
int virtualkey(int qtkey);

// The modifiers held with a key. A key of the keypad counts as the key
// itself (Ctrl with the keypad's plus is Ctrl+plus), as Qt's own shortcut
// matching counts it, so the keypad's mark is left out.
Qt::KeyboardModifiers heldmodifiers(const QKeyEvent& event);

// The key as a shortcut: the key with the modifiers held with it.
QKeySequence shortcutof(const QKeyEvent& event);

// The first enabled item one of whose shortcuts is the key is triggered;
// true when there was one.
bool triggershortcut(const std::vector<QAction*>& items, const QKeyEvent& event);

}  // namespace ulvora
