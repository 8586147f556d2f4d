// A refreshable Braille display reached through BrlAPI (the BRLTTY daemon's
// client interface): the line it should show, and the keys pressed on it.
//
// Everything that talks to the server runs on a thread of its own, so that
// a missing or hanging server never delays the windows: it connects with
// the library's usual lookup (BRLAPI_HOST, BRLAPI_AUTH, the local socket),
// takes the display, writes the visible part of the line as text (the
// user's own BRLTTY text table turns it into dots), pans the line with the
// display's own panning keys and hands every other key to the owner. A
// server that goes away is noticed and tried again every two seconds.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ulvora {

// A key of the display, as the owner acts on it.
struct BrailleKey {
    enum class Kind {
        dots,       // a chord of the dot keys: `value` holds dots 1 to 6 as bits 0 to 5
        character,  // a character the server translated already: `value` is its code point
        route,      // a routing key: `value` is the line position under it
        enter,
        backspace,
        del,
        left,
        right,
        up,
        down,
        home,
        end,
        // The reading keys: the display moves over the lines printed before
        // the one it shows by itself (the input line, the line printed last).
        lineup,
        linedown,
        top,     // the first line of the current turn
        bottom,  // back to the line the display shows by itself
        // A panning key at an end of the line shown: the display goes on to
        // the end of the line before it, or the start of the line after it.
        panbefore,
        panafter,
    };
    Kind kind;
    int value = 0;
    friend bool operator==(const BrailleKey&, const BrailleKey&) = default;
};

// The chord string of the Braille table for a dot pattern (bits 0 to 5 are
// dots 1 to 6): the dots' digits in ascending order, " " for none.
std::string chordofdots(int dots);

// The key a BrlAPI key code stands for, or nothing for the codes the
// program does not use. Panning keys are not among them: the display pans
// by itself, and only a pan past an end of the line becomes a key. Dots 7 and 8 alone are Backspace
// and Enter, as BRLTTY's key tables make them on an eight-dot keyboard.
struct BrailleKeyCode {
    enum class Action { none, key, panleft, panright, route };
    Action action = Action::none;
    BrailleKey key{BrailleKey::Kind::dots};
};
BrailleKeyCode decodebraillekey(unsigned long long code);

class BrailleDisplay {
  public:
    // Called on the display's thread for every key; the owner passes it on
    // to its own thread.
    using KeyHandler = std::function<void(const BrailleKey&)>;

    explicit BrailleDisplay(KeyHandler onkey);
    // Leaves the display and ends the thread. A thread still stuck in the
    // connect of an unreachable host is left to end with the process (after
    // a short wait): it no longer calls the handler.
    ~BrailleDisplay();
    BrailleDisplay(const BrailleDisplay&) = delete;
    BrailleDisplay& operator=(const BrailleDisplay&) = delete;

    // The line to show and the cursor's position in it (its length: after
    // the end; -1: no cursor, a line being read). A line without a cursor
    // is shown from its start, or from its last window with `atend`.
    // Returns at once; written as soon as the display is ours.
    void show(std::u32string text, int cursor, bool atend = false);
    // Released: the display is given back to the server (and so to a
    // screen reader) and nothing is written until it is taken again.
    void setreleased(bool released);

    // The display has been taken and its size is known.
    bool connected() const;
    // Why there will never be a display (BrlAPI's library cannot be
    // opened: the thread has ended); empty while one may come.
    std::string failure() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace ulvora
