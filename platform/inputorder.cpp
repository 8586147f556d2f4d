#include "platform/inputorder.h"

#include <QThread>
#include <algorithm>
#include <array>

namespace ulvora {
namespace {

int looplevel() {
    return QThread::currentThread()->loopLevel();
}

}  // namespace

bool InputOrder::isuserinput(QEvent::Type type) {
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
    return std::find(kInput.begin(), kInput.end(), type) != kInput.end();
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

bool InputOrder::insidehandler() const {
    return !levels_.empty() && levels_.back() == looplevel();
}

}  // namespace ulvora
