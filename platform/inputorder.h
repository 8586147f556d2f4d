// Keys are handled one after another, in the order they reached the program,
// whatever sent them: the window system, a copy posted by the toolkit's
// accessibility bridge (which holds each key until a screen reader has seen
// it), or the Braille display.
//
// The machine's waits run the event loop, and so do the speech and sound
// operations that a key handler calls. If such a wait delivered the next
// key, that key would be handled inside the handler of the one before it
// and take effect first: typed quickly, "ano" would reach the line as "ona".
// So a wait that runs inside the handler of a user input event holds the
// further user input back: the window system's stays queued where the
// window system keeps it, and a key posted meanwhile is taken into a queue
// of its own here. Once that handler has returned, the held keys are
// delivered in the order they came, before anything still queued in the
// window system (which reached the program after them).
//
// A modal loop opened by a handler (a dialog, a message box) is a new event
// loop level: its own keys are delivered to it as usual. The machine's run
// is started from a menu item's shortcut, but it is no part of that key's
// handling: while it runs, its waits deliver keys (a key cuts its speech
// and ends its sounds), so the run is marked detached.
//
// During start-up every key is held too, so that a key pressed while the
// window shows acts once the program is ready, in order; a message box that
// start-up shows opens a loop of its own and takes only the keys pressed
// once it is there. Start-up holds a key only after the application's other
// filters have seen it (the accessibility bridge among them: a screen
// reader hears keys typed during start-up as any others), and hands each
// one over as if it came then: to the window that has the keyboard at that
// moment, a shortcut matched there and then. A key handed over may start
// something that goes on (the run, a dialog); the keys after it are handed
// over in there, as keys pressed then would be.
#pragma once

#include <QEvent>
#include <QPointer>
#include <memory>
#include <vector>

namespace ulvora {

class InputOrder {
  public:
    // A key, a shortcut, a typed composition, a mouse button, or an event
    // of a type added with addinputtype().
    bool isuserinput(QEvent::Type type) const;
    // Events of `type` are user input too: a device of its own (a Braille
    // display's keys) takes its place among the keyboard's keys.
    void addinputtype(QEvent::Type type);

    // Marks the delivery of one user input event, for its lifetime.
    class Delivery {
      public:
        explicit Delivery(InputOrder& order);
        ~Delivery();
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;

      private:
        InputOrder& order_;
    };

    // The code in its scope is not part of the input event being handled:
    // its waits take input as the event loop does, the held input whose
    // turn it is first.
    class Detached {
      public:
        explicit Detached(InputOrder* order);
        ~Detached();
        Detached(const Detached&) = delete;
        Detached& operator=(const Detached&) = delete;

      private:
        InputOrder* order_;
        std::vector<int> releasing_;  // the hand-overs it interrupts
    };

    // A wait inside a handler (see insidehandler()), for its lifetime: user
    // input delivered meanwhile at this loop level is held.
    class Holding {
      public:
        explicit Holding(InputOrder* order);
        ~Holding();
        Holding(const Holding&) = delete;
        Holding& operator=(const Holding&) = delete;

      private:
        InputOrder* order_;
    };

    // The code running now handles a user input event of the current event
    // loop level: a wait here must hold further user input back.
    bool insidehandler() const;
    // A wait that holds user input back is in progress.
    bool waiting() const { return !holds_.empty(); }

    // Start-up: until startupdone(), user input outside a modal loop is held.
    void startupbegins();
    bool startingup() const { return startup_; }
    // Delivers what start-up held, in order; to be called from the event
    // loop that follows start-up.
    void startupdone();

    // Takes the event into the queue of held input if it must wait (a wait
    // holds input, or input held before it is due first); the caller then
    // must not deliver it.
    bool hold(QObject* receiver, const QEvent& event);
    // True once for an event that start-up's filter held on its way: it was
    // not delivered.
    bool tookforstartup(const QEvent& event);
    // Delivers the held input whose turn it is, once no handler of this
    // loop level is in progress. True when it delivered any.
    bool release();

  private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
        int level;  // the loop level it was held at
    };
    static constexpr int kDetached = -1;
    static constexpr int kStartup = -2;
    // Held during start-up and handed over since: due at any loop level, to
    // whichever window has the keyboard.
    static constexpr int kAnyLevel = -3;
    class StartupFilter;

    bool holding() const;
    bool waitholding() const;
    bool startupholding() const;
    bool due(const Held& held, int level) const;
    bool anydue(int level) const;
    void holdforstartup(QObject* receiver, const QEvent& event);
    void handover(Held& held);

    std::vector<QEvent::Type> addedtypes_;
    std::vector<int> levels_;              // the loop level of each delivery in progress
    std::vector<int> holds_;               // the loop level of each holding wait
    std::vector<Held> held_;               // in the order the events came
    std::vector<int> releasing_;           // the loop levels whose held input is being delivered
    const QEvent* handingover_ = nullptr;  // being delivered from the held input
    const QEvent* lastheld_ = nullptr;     // taken by start-up's filter
    std::unique_ptr<QObject> startupfilter_;
    bool startup_ = false;
};

}  // namespace ulvora
