/*
 * Types a key from the Braille display as a keyboard key. A press and then a release are sent
 * synchronously to the widget that would get the keyboard's key.
 */
#include "braille/keyboardkey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace ulvora {
namespace {

// Tries the focused widget first, then the active modal widget, then the active window. When all
// are null, nothing is sent.
QWidget* keytarget() {
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

}  // namespace

void sendkeyboardkey(int key, const QString& text, Qt::KeyboardModifiers modifiers) {
    // QPointer turns null if the widget is destroyed while the press is handled, which the check
    // before the release relies on.
    const QPointer<QWidget> target = keytarget();
    if (target == nullptr) return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    // The press may have closed the window (Enter in a dialog).
    if (target == nullptr) return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

}  // namespace ulvora
