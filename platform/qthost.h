// The desktop program's host: the machine's waits run Qt's event loop on the
// one user-interface thread, so the windows, their menus and key handlers
// stay live while the built-in program waits inside the Start handler.
#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/inputorder.h"
#include "platform/keycopies.h"
#include "platform/qttext.h"
#include "runtime/host.h"

namespace ulvora {

class QtHost final : public Host {
  public:
    QtHost();
    QtHost(const QtHost&) = delete;
    QtHost& operator=(const QtHost&) = delete;

    // Wired by the program entry once the windows exist.
    std::function<bool(std::string&)> asklinein;  // the input dialog's ask()
    std::function<void()> onscreenchanged;        // shows the text screen again

    // Blocks in the event loop between events: waiting costs next to no
    // processor time. Whatever changes a value that done() tests must call
    // wake() afterwards (see there). Called from the handler of a key (or
    // another user input event), the wait leaves the keys pressed meanwhile
    // queued, so that they are handled after that handler, in order.
    void waitUntil(const std::function<bool()>& done) override;
    void processPendingEvents() override;
    bool askLine(std::string& line) override;
    void showMessage(const std::string& text) override;
    void startTimer(int ms, std::function<void()> onTimeout) override;
    void stopTimer() override;
    void sleepBlocking(int ms) override;
    Date today() override;
    void screenChanged() override;
    [[noreturn]] void endProcess(int exitCode) override;

    // The standard error message box: an operation failed, the program goes on.
    void showerror(const QString& text);

    // Start-up's messages: from holdmessages() on, the boxes of showMessage
    // and showerror are kept in order instead of shown, until
    // showheldmessages() shows them and ends the holding. A box shown before
    // a voice is chosen would be read by nobody.
    void holdmessages() { holding_ = true; }
    void showheldmessages();

    // Runs the task on the user-interface thread and wakes the wait in
    // progress. Safe from any thread.
    void post(std::function<void()> task) override;

    // Makes a wait blocked in the event loop test its condition again. An
    // event handled at the very start of processEvents can change the flag
    // and still leave the loop blocking for the next event; waking the
    // dispatcher after every change closes that gap. Safe from any thread.
    void wake() override { wakeDispatcher(); }
    static void wakeDispatcher();

  private:
    struct HeldMessage {
        bool error;
        QString text;
    };
    void show(bool error, const QString& text);

    QTimer timer_;
    std::function<void()> ontimeout_;
    bool holding_ = false;
    std::vector<HeldMessage> held_;
};

// The application object: an error escaping an event handler is shown in the
// standard error message box, the handler in progress ends and the program
// goes on, instead of the error unwinding through Qt.
//
// It also follows the delivery of user input events (see InputOrder), so
// that no wait inside a key's handler delivers the next key, and dates the
// copies of keys that come without a date (see KeyCopies).
class QtApplication final : public QApplication {
  public:
    QtApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The running application's input order; nullptr under another
    // application object.
    static InputOrder* inputorder();

  private:
    bool deliver(QObject* receiver, QEvent* event);

    InputOrder inputorder_;
    KeyCopies keycopies_;
};

}  // namespace ulvora
