// A key of the Braille display typed as the keyboard's own key: a press and
// a release sent to the focused widget, so that every path the keyboard's
// key takes (echo, clicks, a dialog's default button) is taken.
#pragma once

#include <QString>
#include <Qt>

namespace ulvora {

// Handled now: the display's key has its turn already.
void sendkeyboardkey(int key, const QString& text,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace ulvora
