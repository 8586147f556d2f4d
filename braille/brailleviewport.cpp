#include "braille/brailleviewport.h"

#include <utility>

namespace ulvora {

void BrailleViewport::setcells(int cells) {
    window_.setcells(cells);
    if (message_) {
        underwindow_.setcells(cells);
        underplaced_.reset();
    }
    // A display of another size (or the same one taken again) starts over
    // from the line's cursor, or from the start of the line being read.
    placed_.reset();
    place();
}

void BrailleViewport::setownline(std::u32string text, int cursor) {
    owntext_ = std::move(text);
    owncursor_ = cursor;
    place();
}

void BrailleViewport::place() {
    Placed wanted = message_             ? Placed{message_->line(), -1, message_->atend()}
                    : reading_.reading() ? Placed{readline().text, -1, reading_.atend()}
                                         : Placed{owntext_, owncursor_, false};
    if (placed_ == wanted) return;
    window_.show(wanted.text, wanted.cursor, wanted.atend);
    placed_ = std::move(wanted);
}

void BrailleViewport::showmessage(std::u32string_view text) {
    BrailleMessage shown(text);
    if (shown.empty()) return;
    // A message over a message goes back to what was under the first.
    if (!message_) {
        underwindow_ = window_;
        underplaced_ = placed_;
    }
    message_ = std::move(shown);
    place();
}

bool BrailleViewport::endmessage() {
    if (!message_) return false;
    message_.reset();
    window_ = underwindow_;
    placed_ = underplaced_;
    place();
    return true;
}

bool BrailleViewport::lineup(const Source& source) {
    const bool moved = message_ ? message_->lineup() : reading_.lineup(source);
    place();
    return moved;
}

bool BrailleViewport::linedown() {
    const bool moved = message_ ? message_->linedown() : reading_.linedown();
    place();
    return moved;
}

bool BrailleViewport::top(const Source& source) {
    const bool moved = message_ ? message_->top() : reading_.top(source);
    place();
    return moved;
}

bool BrailleViewport::bottom() {
    const bool moved = message_ ? message_->bottom() : reading_.bottom();
    place();
    return moved;
}

bool BrailleViewport::panleft() {
    return window_.panleft();
}

bool BrailleViewport::panright() {
    return window_.panright();
}

bool BrailleViewport::panbefore(const Source& source) {
    const bool moved = message_ ? message_->panbefore() : reading_.panbefore(source);
    place();
    return moved;
}

bool BrailleViewport::panafter() {
    const bool moved = message_ ? message_->panafter() : reading_.panafter();
    place();
    return moved;
}

// A routing key is handled on this thread in its turn among the keys, after
// every key pressed before it and after every change of the line that was
// made before it was handled. Its cell is mapped through the window the
// display was given last, the window of the line the view has now, because
// that is the line the position is applied to: a position taken from an
// earlier window would point into a line that is no longer there (in the
// input dialog: the caret lands where the old line had the cell, in the new
// one). A key pressed after a new line reached the display so always maps
// through the new line's window; one pressed in the few milliseconds before
// the cells were written maps through it too, which puts the caret under
// the same cell of the line the display then shows, where the user finds it.
BrailleRoute BrailleViewport::route(int cell) const {
    BrailleRoute route;
    route.position = window_.routed(cell);
    if (reading_.reading()) {
        route.printed = true;
        route.row = readline().row;
    }
    return route;
}

}  // namespace ulvora
