// The user's place on the Braille display: which line it shows (the view's
// own line, a printed line the reading keys went to, or a line of a message
// shown over both until the next other key), which part of
// that line (the window the panning keys move), and so what a routing key
// over one of its cells touches.
//
// The three belong together and live on the windows' thread: the cells
// handed to the display are made from this window, and a routing key is
// mapped through the same window when its turn comes. The display's own
// thread only writes cells and reads keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "braille/braillemessage.h"
#include "braille/braillereading.h"
#include "braille/braillewindow.h"

namespace ulvora {

// What a routing key touches: a position of the view's own line, or of a
// printed line being read (on screen row `row`; -1: no longer on it).
struct BrailleRoute {
    bool printed = false;
    int row = -1;
    int position = 0;
    friend bool operator==(const BrailleRoute&, const BrailleRoute&) = default;
};

class BrailleViewport {
  public:
    using Source = BrailleReading::Source;

    // The display's width; 0 while there is none.
    void setcells(int cells);
    int cells() const { return window_.cells(); }

    // The view's own line and its cursor (an index into the line; its
    // length: after its end), shown whenever no printed line is read.
    void setownline(std::u32string text, int cursor);

    // Shows a message over the line (see braillemessage.h); an empty one is
    // not shown. The reading and panning keys then move over the message.
    void showmessage(std::u32string_view text);
    bool message() const { return message_.has_value(); }
    // Back to the line shown before the message, in the window it was in
    // (or the view's line as it is now, if that changed): true when a
    // message was shown.
    bool endmessage();

    // The reading keys (see BrailleReading), over the message while one is
    // shown. Each answers whether the display moved; at an edge it stays.
    bool lineup(const Source& source);
    bool linedown();
    bool top(const Source& source);
    bool bottom();
    bool reading() const { return reading_.reading(); }
    // The printed line being read.
    const PrintedLine& readline() const { return reading_.line(); }
    // Where lines before the screen's first one come from.
    void setearlierturns(BrailleReading::EarlierTurn earlier) {
        reading_.earlierturn = std::move(earlier);
    }

    // The panning keys along the line shown: false at its end.
    bool panleft();
    bool panright();
    // Past an end of the line shown, as over a screen: the end of the
    // printed line before it, or the start of the line after it.
    bool panbefore(const Source& source);
    bool panafter();

    // What the routing key over `cell` (from 0) touches, through the window
    // the display was last given (see brailleviewport.cpp).
    BrailleRoute route(int cell) const;

    // The cells to write: exactly cells() characters, and the cursor's
    // cell counted from 1 (0: none).
    std::u32string visible() const { return window_.visible(); }
    int visiblecursor() const { return window_.visiblecursor(); }
    const BrailleWindow& window() const { return window_; }

  private:
    struct Placed {
        std::u32string text;
        int cursor = 0;
        bool atend = false;
        friend bool operator==(const Placed&, const Placed&) = default;
    };
    // Puts the line shown into the window.
    void place();

    BrailleReading reading_;
    std::optional<BrailleMessage> message_;
    BrailleWindow window_;
    std::u32string owntext_;
    int owncursor_ = 0;
    // What the window was last given: given again unchanged, it keeps a
    // window the user panned to.
    std::optional<Placed> placed_;
    // The window and its line under a message, given back when it ends.
    BrailleWindow underwindow_;
    std::optional<Placed> underplaced_;
};

}  // namespace ulvora
