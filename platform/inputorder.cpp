#include "platform/inputorder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <utility>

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
    if (order_ == nullptr) return;
    order_->levels_.push_back(kDetached);
    // Started by a key that was handed over: the hand-over goes on in here.
    releasing_.swap(order_->releasing_);
}

InputOrder::Detached::~Detached() {
    if (order_ == nullptr) return;
    order_->levels_.pop_back();
    order_->releasing_.swap(releasing_);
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

// Holds user input during start-up. Installed as the application's filter
// when start-up begins, so that filters installed later (the accessibility
// bridge's, which installs itself once a screen reader listens) see the
// keys first.
class InputOrder::StartupFilter final : public QObject {
  public:
    explicit StartupFilter(InputOrder& order) : order_(order) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~StartupFilter() override { QCoreApplication::instance()->removeEventFilter(this); }
    StartupFilter(const StartupFilter&) = delete;
    StartupFilter& operator=(const StartupFilter&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!order_.startupholding() || !order_.isuserinput(event->type()) ||
            event == order_.handingover_)
            return false;
        order_.holdforstartup(watched, *event);
        return true;
    }

  private:
    InputOrder& order_;
};

void InputOrder::startupbegins() {
    startup_ = true;
    if (QCoreApplication::instance() != nullptr)
        startupfilter_ = std::make_unique<StartupFilter>(*this);
}

bool InputOrder::waitholding() const {
    return !holds_.empty() && holds_.back() == looplevel();
}

bool InputOrder::startupholding() const {
    // A message box shown during start-up takes the keys pressed once it is
    // there; the ones before it were pressed for the window.
    return startup_ && QApplication::activeModalWidget() == nullptr;
}

bool InputOrder::holding() const {
    return waitholding() || startupholding();
}

bool InputOrder::due(const Held& held, int level) const {
    // Input held at a deeper level whose loop has ended comes first: it came
    // before anything held here since.
    return held.level == kAnyLevel || held.level >= level;
}

bool InputOrder::anydue(int level) const {
    return std::any_of(held_.begin(), held_.end(),
                       [this, level](const Held& held) { return due(held, level); });
}

bool InputOrder::hold(QObject* receiver, const QEvent& event) {
    if (!isuserinput(event.type()) || &event == handingover_) return false;
    const int level = looplevel();
    // Inside a handler, input it sends on (a display key sent as the
    // keyboard's) is part of it; new input waits behind what is due.
    if (!waitholding() && (insidehandler() || !anydue(level))) return false;
    held_.push_back({receiver, std::unique_ptr<QEvent>(event.clone()), level});
    return true;
}

void InputOrder::holdforstartup(QObject* receiver, const QEvent& event) {
    held_.push_back({receiver, std::unique_ptr<QEvent>(event.clone()), kStartup});
    lastheld_ = &event;
}

bool InputOrder::tookforstartup(const QEvent& event) {
    return std::exchange(lastheld_, nullptr) == &event;
}

void InputOrder::startupdone() {
    startup_ = false;
    startupfilter_.reset();
    for (Held& held : held_)
        if (held.level == kStartup) held.level = kAnyLevel;
    release();
}

bool InputOrder::release() {
    const int level = looplevel();
    if (std::find(releasing_.begin(), releasing_.end(), level) != releasing_.end()) return false;
    releasing_.push_back(level);
    bool delivered = false;
    while (!insidehandler() && !holding()) {
        const auto next = std::find_if(held_.begin(), held_.end(), [this, level](const Held& held) {
            return due(held, level);
        });
        if (next == held_.end()) break;
        Held taken = std::move(*next);
        held_.erase(next);
        handover(taken);
        delivered = true;
    }
    releasing_.erase(std::find(releasing_.begin(), releasing_.end(), level));
    return delivered;
}

namespace {

// A key of start-up goes where a key pressed now would: to the window that
// has the keyboard (a dialog a key before it opened), and a shortcut is
// matched there as a key, not triggered where it was matched before.
std::unique_ptr<QEvent> asnow(QObject*& receiver, std::unique_ptr<QEvent> event) {
    // A dialog just opened may not have the keyboard from the window system
    // yet; it takes the keys all the same.
    const QWidget* modal = QApplication::activeModalWidget();
    QWindow* focus = modal != nullptr ? modal->windowHandle() : QGuiApplication::focusWindow();
    if (focus == nullptr) return event;
    if (event->type() == QEvent::Shortcut) {
        const QKeySequence sequence = static_cast<const QShortcutEvent&>(*event).key();
        if (sequence.isEmpty()) return event;
        receiver = focus;
        return std::make_unique<QKeyEvent>(QEvent::KeyPress, sequence[0].key(),
                                           sequence[0].keyboardModifiers());
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (receiver == nullptr || receiver->isWindowType()) receiver = focus;
    }
    return event;
}

}  // namespace

void InputOrder::handover(Held& held) {
    QObject* receiver = held.receiver;
    std::unique_ptr<QEvent> event = std::move(held.event);
    if (held.level == kAnyLevel) {
        event = asnow(receiver, std::move(event));
        // Should this key open a loop of its own (a dialog, a message box),
        // the hand-over goes on in it, as keys pressed then would go there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { release(); }, Qt::QueuedConnection);
    }
    if (receiver == nullptr) return;
    const QEvent* before = std::exchange(handingover_, event.get());
    QCoreApplication::sendEvent(receiver, event.get());
    handingover_ = before;
}

}  // namespace ulvora
