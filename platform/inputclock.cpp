#include "platform/inputclock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <algorithm>
#include <array>

namespace ulvora {
namespace {

// The events the window system dates; a shortcut's override is the first
// the application sees of a key that triggers a menu item.
constexpr std::array kDated = {
    QEvent::KeyPress,         QEvent::KeyRelease,         QEvent::ShortcutOverride,
    QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
};

bool ismodifier(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

}  // namespace

InputClock::InputClock() {
    QCoreApplication::instance()->installEventFilter(this);
}

InputClock::~InputClock() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void InputClock::utterancestarted() {
    utterance_ = newest_;
}

bool InputClock::olderthanspeech(const QKeyEvent& key) const {
    if (key.isAutoRepeat() && ismodifier(key.key())) return true;
    const std::uint64_t date = key.timestamp();
    if (date == 0) return false;
    return date < utterance_ || (date == utterance_ && ismodifier(key.key()));
}

bool InputClock::eventFilter(QObject* watched, QEvent* event) {
    if (std::find(kDated.begin(), kDated.end(), event->type()) != kDated.end())
        newest_ = std::max<std::uint64_t>(newest_, static_cast<QInputEvent*>(event)->timestamp());
    return QObject::eventFilter(watched, event);
}

}  // namespace ulvora
