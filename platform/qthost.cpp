#include "platform/qthost.h"

#include <QAbstractEventDispatcher>
#include <QDate>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <thread>

#include "l10n/cp1250.h"

namespace ulvora {
namespace {

// Message boxes carry the program's name, as the main window's title does.
QString messagecaption() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void showbox(QMessageBox::Icon icon, const QString& text) {
    // During start-up the keys that came before the box belong to the
    // window: they are taken into the start-up's held input before the box
    // can see them.
    if (const InputOrder* order = QtApplication::inputorder();
        order != nullptr && order->startingup())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const QPointer<QWidget> owner = QApplication::activeModalWidget() != nullptr
                                        ? QApplication::activeModalWidget()
                                        : QApplication::activeWindow();
    QMessageBox box(icon, messagecaption(), text, QMessageBox::Ok, owner);
    box.exec();
    // Keys go to the window again; some platforms leave none active once a
    // modal box has closed.
    if (owner != nullptr) owner->activateWindow();
}

}  // namespace

QtHost::QtHost() {
    // The platform's coarse timers may fire a millisecond early; a note must
    // never be cut short.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // Copied first: the callback may start the timer again.
        auto callback = ontimeout_;
        if (callback) callback();
        wake();
    });
}

void QtHost::wakeDispatcher() {
    if (auto* dispatcher =
            QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())) {
        dispatcher->wakeUp();
    }
}

void QtHost::post(std::function<void()> task) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [task = std::move(task)] {
            task();
            wakeDispatcher();
        },
        Qt::QueuedConnection);
    wakeDispatcher();
}

namespace {

// Inside a key's handler, the keys pressed meanwhile are held back in order:
// the window system's stay in its queue, the ones posted are held by the
// input order for the time of the wait.
void processevents(QEventLoop::ProcessEventsFlags flags) {
    InputOrder* order = QtApplication::inputorder();
    if (order == nullptr || !order->insidehandler()) {
        // Held input whose turn it is comes before anything new; having
        // handled some, the caller tests its condition again.
        if (order != nullptr && order->release()) return;
        QCoreApplication::processEvents(flags);
        return;
    }
    const InputOrder::Holding holding(order);
    QCoreApplication::processEvents(flags | QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void QtHost::waitUntil(const std::function<bool()>& done) {
    while (!done()) processevents(QEventLoop::WaitForMoreEvents);
}

void QtHost::processPendingEvents() {
    processevents(QEventLoop::AllEvents);
}

bool QtHost::askLine(std::string& line) {
    if (!asklinein) throw std::logic_error("the input dialog has not been created");
    return asklinein(line);
}

void QtHost::showMessage(const std::string& text) {
    show(false, qtext(text));
}

void QtHost::showerror(const QString& text) {
    show(true, text);
}

void QtHost::show(bool error, const QString& text) {
    if (holding_) {
        held_.push_back({error, text});
        return;
    }
    showbox(error ? QMessageBox::Critical : QMessageBox::NoIcon, text);
}

void QtHost::showheldmessages() {
    holding_ = false;
    // In order; a box shown while one of these is open no longer waits.
    std::vector<HeldMessage> held;
    held.swap(held_);
    for (const HeldMessage& message : held) show(message.error, message.text);
}

void QtHost::startTimer(int ms, std::function<void()> onTimeout) {
    ontimeout_ = std::move(onTimeout);
    timer_.start(ms);
}

void QtHost::stopTimer() {
    timer_.stop();
}

void QtHost::sleepBlocking(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Date QtHost::today() {
    const QDate date = QDate::currentDate();
    return Date{date.day(), date.month(), date.year()};
}

void QtHost::screenChanged() {
    if (onscreenchanged) onscreenchanged();
}

void QtHost::endProcess(int exitCode) {
    // Ending from inside a handler of a nested wait: nothing may unwind into
    // the run or into Qt's loops, so the process ends here.
    //
    // Only the program's own streams are flushed. Flushing every stream
    // would take the lock of each, and a library's reader thread holds the
    // lock of its connection's stream while it waits for the server to say
    // something (speech-dispatcher's, on an idle connection: for ever).
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

QtApplication::QtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

InputOrder* QtApplication::inputorder() {
    auto* application = dynamic_cast<QtApplication*>(QCoreApplication::instance());
    return application != nullptr ? &application->inputorder_ : nullptr;
}

bool QtApplication::deliver(QObject* receiver, QEvent* event) {
    if (!inputorder_.isuserinput(event->type())) return QApplication::notify(receiver, event);
    keycopies_.arriving(receiver, *event);
    if (inputorder_.hold(receiver, *event)) {
        keycopies_.held(*event);
        inputorder_.release();
        return true;
    }
    bool result = false;
    {
        const InputOrder::Delivery delivery(inputorder_);
        result = QApplication::notify(receiver, event);
        if (inputorder_.tookforstartup(*event)) {
            keycopies_.held(*event);
        } else {
            keycopies_.delivered(*event);
        }
    }
    inputorder_.release();
    return result;
}

bool QtApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return deliver(receiver, event);
    } catch (const std::exception& error) {
        showbox(QMessageBox::Critical, QString::fromUtf8(error.what()));
    }
    return false;
}

}  // namespace ulvora
