// Shows a window and lets its first frame be drawn before the program goes
// on with the rest of its start-up.
//
// The window is mapped and painted at once, so it is there while slower
// parts (the sound output, the voice engine) finish starting. Until the
// frame is drawn only the window system's own events are handled: keys and
// mouse buttons stay queued where the window system keeps them, in order,
// and are delivered by the event loop that follows, when the start-up is
// complete. A window that is not exposed in time (a window manager that
// leaves it unmapped) does not hold the start-up up longer than `limit`.
// `shown` runs once the window is shown, before the wait: work that may
// overlap the wait (threads of their own) but must not delay the window.
#pragma once

#include <QWidget>
#include <chrono>
#include <functional>

namespace ulvora {

void showfirstframe(QWidget& window, std::chrono::milliseconds limit,
                    const std::function<void()>& shown);

}  // namespace ulvora
