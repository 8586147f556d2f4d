// Keys are handled one after another, in the order they were pressed.
//
// The machine's waits run the event loop, and so do the speech and sound
// operations that a key handler calls. If such a wait delivered the next
// key, that key would be handled inside the handler of the one before it
// and take effect first: typed quickly, "ano" would reach the line as "ona".
// So a wait that runs inside the handler of a user input event leaves the
// further user input events queued where the window system keeps them, in
// order; they are delivered once that handler has returned.
//
// A modal loop opened by a handler (a dialog, a message box) is a new event
// loop level: its own keys are delivered to it as usual. The machine's run
// is started from a menu item's shortcut, but it is no part of that key's
// handling: while it runs, its waits deliver keys (a key cuts its speech
// and ends its sounds), so the run is marked detached.
#pragma once

#include <QEvent>
#include <vector>

namespace ulvora {

class InputOrder {
  public:
    // A key, a shortcut, a typed composition or a mouse button.
    static bool isuserinput(QEvent::Type type);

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

    // The code in its scope is not part of the input event being handled.
    class Detached {
      public:
        explicit Detached(InputOrder* order);
        ~Detached();
        Detached(const Detached&) = delete;
        Detached& operator=(const Detached&) = delete;

      private:
        InputOrder* order_;
    };

    // The code running now handles a user input event of the current event
    // loop level: a wait here must leave further user input queued.
    bool insidehandler() const;

  private:
    static constexpr int kDetached = -1;
    std::vector<int> levels_;  // the loop level of each delivery in progress
};

}  // namespace ulvora
