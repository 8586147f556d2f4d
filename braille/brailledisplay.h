// A refreshable Braille display reached through BrlAPI (the BRLTTY daemon's
// client interface): the cells it should show, and the keys pressed on it.
//
// Everything that talks to the server runs on a thread of its own, so that
// a missing or hanging server never delays the windows: it connects with
// the library's usual lookup (BRLAPI_HOST, BRLAPI_AUTH, the local socket),
// takes the display, writes the cells it is given as text (the user's own
// BRLTTY text table turns them into dots) and hands out the display's size
// and every key pressed on it. It knows nothing of lines, windows or
// reading: which part of which line the cells hold, and what a key means
// there, is decided by the owner on its own thread. A server that goes
// away is noticed and tried again every two seconds.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>

namespace ulvora {

// A key of the display, as it was pressed.
struct BrailleKey {
    enum class Kind {
        dots,       // a chord of the dot keys: `value` holds dots 1 to 6 as bits 0 to 5
        character,  // a character the server translated already: `value` is its code point
        route,      // a routing key: `value` is its cell, from 0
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
        // The display's panning keys: a display width left or right.
        panleft,
        panright,
    };
    Kind kind;
    int value = 0;
    friend bool operator==(const BrailleKey&, const BrailleKey&) = default;
};

// The chord string of the Braille table for a dot pattern (bits 0 to 5 are
// dots 1 to 6): the dots' digits in ascending order, " " for none.
std::string chordofdots(int dots);

// The key a BrlAPI key code stands for, or nothing for the codes the
// program does not use. Dots 7 and 8 alone are Backspace and Enter, as
// BRLTTY's key tables make them on an eight-dot keyboard.
std::optional<BrailleKey> decodebraillekey(unsigned long long code);

// The display was taken and has this many cells.
struct BrailleCells {
    int count = 0;
    friend bool operator==(const BrailleCells&, const BrailleCells&) = default;
};

// What the display's thread hands out, in the order it happened there.
using BrailleDisplayEvent = std::variant<BrailleCells, BrailleKey>;

class BrailleDisplay {
  public:
    // Called on the display's thread for each event, never while the
    // display's own state is locked: it may call write() and the rest. It
    // is to hand the event on to the owner's thread and return at once.
    using Outlet = std::function<void(const BrailleDisplayEvent&)>;

    explicit BrailleDisplay(Outlet outlet);
    // Stops handing out events (waiting for one being handed out), leaves
    // the display and ends the thread. A thread still stuck in the connect
    // of an unreachable host is left to end with the process (after a short
    // wait).
    ~BrailleDisplay();
    BrailleDisplay(const BrailleDisplay&) = delete;
    BrailleDisplay& operator=(const BrailleDisplay&) = delete;

    // The cells to show, one character each, and the cursor's cell counted
    // from 1 (0: none). Written as soon as the display is ours and has
    // exactly that many cells; cells for another size are kept until new
    // ones come. Returns at once.
    void write(std::u32string cells, int cursor);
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
