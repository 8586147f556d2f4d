#include "platform/firstframe.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

namespace ulvora {
namespace {

// Ends the wait once the window is exposed: the toolkit paints a widget
// window as it handles the expose event, so the frame is drawn by then.
class ExposeWatch final : public QObject {
  public:
    ExposeWatch(QWindow& window, QEventLoop& wait) : window_(window), wait_(wait) {
        window_.installEventFilter(this);
    }
    ~ExposeWatch() override { window_.removeEventFilter(this); }
    ExposeWatch(const ExposeWatch&) = delete;
    ExposeWatch& operator=(const ExposeWatch&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Expose)
            QTimer::singleShot(0, &wait_, &QEventLoop::quit);
        return false;
    }

  private:
    QWindow& window_;
    QEventLoop& wait_;
};

}  // namespace

void showfirstframe(QWidget& window, std::chrono::milliseconds limit,
                    const std::function<void()>& shown) {
    window.show();
    // Asks for the keyboard at once: keys typed before a window manager
    // gets round to it (or under one that leaves new windows without the
    // focus) would go elsewhere.
    window.activateWindow();
    if (shown) shown();
    QWindow* handle = window.windowHandle();
    if (handle == nullptr || handle->isExposed()) return;
    QEventLoop wait;
    const ExposeWatch watch(*handle, wait);
    QTimer::singleShot(limit, &wait, &QEventLoop::quit);
    // A window closed meanwhile is never exposed.
    QObject::connect(handle, &QWindow::visibleChanged, &wait, [&wait](bool visible) {
        if (!visible) wait.quit();
    });
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace ulvora
