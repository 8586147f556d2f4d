#include "platform/inputclock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <algorithm>
#include <array>

#include "input/qtkeys.h"

namespace ulvora {
namespace {

// The events the window system dates; a shortcut's override is the first
// the application sees of a key that triggers a menu item.
constexpr std::array kDated = {
    QEvent::KeyPress,         QEvent::KeyRelease,         QEvent::ShortcutOverride,
    QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
};

}  // namespace

bool datedbefore(std::uint64_t a, std::uint64_t b) {
    const auto difference = static_cast<std::uint32_t>(a - b);
    return difference != 0 && (difference & 0x80000000U) != 0;
}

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
    if (key.isAutoRepeat() && ismodifierkey(key.key())) return true;
    const std::uint64_t date = key.timestamp();
    if (date == 0 || !utterance_) return false;
    if (static_cast<std::uint32_t>(date) == static_cast<std::uint32_t>(*utterance_))
        return ismodifierkey(key.key());
    return datedbefore(date, *utterance_);
}

bool InputClock::eventFilter(QObject* watched, QEvent* event) {
    if (std::find(kDated.begin(), kDated.end(), event->type()) != kDated.end()) {
        const std::uint64_t date = static_cast<QInputEvent*>(event)->timestamp();
        // Undated events (posted ones) say nothing of the clock.
        if (date != 0 && (!newest_ || datedbefore(*newest_, date))) newest_ = date;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ulvora
