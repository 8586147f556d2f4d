#include "platform/inputorder.h"

#include <QApplication>
#include <QThread>
#include <algorithm>
#include <array>

namespace ulvora {
namespace {

int looplevel() {
    return QThread::currentThread()->loopLevel();
}

}  // namespace

bool InputOrder::isuserinput(QEvent::Type type) const {
    static constexpr std::array kInput = {
        QEvent::KeyPress,
        QEvent::KeyRelease,
        QEvent::Shortcut,
        QEvent::InputMethod,
        QEvent::MouseButtonPress,
        QEvent::MouseButtonRelease,
        QEvent::MouseButtonDblClick,
        QEvent::Wheel,
    };
    return std::find(kInput.begin(), kInput.end(), type) != kInput.end() ||
           std::find(addedtypes_.begin(), addedtypes_.end(), type) != addedtypes_.end();
}

void InputOrder::addinputtype(QEvent::Type type) {
    if (!isuserinput(type)) addedtypes_.push_back(type);
}

InputOrder::Delivery::Delivery(InputOrder& order) : order_(order) {
    order_.levels_.push_back(looplevel());
}

InputOrder::Delivery::~Delivery() {
    order_.levels_.pop_back();
}

InputOrder::Detached::Detached(InputOrder* order) : order_(order) {
    if (order_ != nullptr) order_->levels_.push_back(kDetached);
}

InputOrder::Detached::~Detached() {
    if (order_ != nullptr) order_->levels_.pop_back();
}

InputOrder::Holding::Holding(InputOrder* order) : order_(order) {
    if (order_ != nullptr) order_->holds_.push_back(looplevel());
}

InputOrder::Holding::~Holding() {
    if (order_ != nullptr) order_->holds_.pop_back();
}

bool InputOrder::insidehandler() const {
    return !levels_.empty() && levels_.back() == looplevel();
}

bool InputOrder::holding() const {
    if (!holds_.empty() && holds_.back() == looplevel()) return true;
    // A message box shown during start-up takes the keys pressed once it is
    // there; the ones before it were pressed for the window.
    return startup_ && QApplication::activeModalWidget() == nullptr;
}

bool InputOrder::hold(QObject* receiver, const QEvent& event) {
    if (!isuserinput(event.type()) || !holding()) return false;
    const bool inwait = !holds_.empty() && holds_.back() == looplevel();
    held_.push_back(
        {receiver, std::unique_ptr<QEvent>(event.clone()), inwait ? looplevel() : kStartup});
    return true;
}

void InputOrder::startupdone() {
    startup_ = false;
    for (Held& held : held_)
        if (held.level == kStartup) held.level = looplevel();
    release();
}

void InputOrder::release() {
    const int level = looplevel();
    if (std::find(releasing_.begin(), releasing_.end(), level) != releasing_.end()) return;
    releasing_.push_back(level);
    // Input held at a deeper level whose loop has ended comes first: it came
    // before anything held here since.
    auto due = [level](const Held& held) { return held.level >= level; };
    while (!insidehandler() && !holding()) {
        const auto next = std::find_if(held_.begin(), held_.end(), due);
        if (next == held_.end()) break;
        Held taken = std::move(*next);
        held_.erase(next);
        if (taken.receiver) QCoreApplication::sendEvent(taken.receiver, taken.event.get());
    }
    releasing_.erase(std::find(releasing_.begin(), releasing_.end(), level));
}

}  // namespace ulvora
