/*
 * Keeps the window of a line that a Braille display of cells_ cells shows. offset_ is always a
 * multiple of the width once it is set, because show, follow and the panning keys only set it to
 * an aligned value or step it by cells_. Reading lines have no cursor and start at their first or
 * last window.
 */
#include "braille/braillewindow.h"

#include <algorithm>
#include <utility>

namespace ulvora {

void BrailleWindow::show(std::u32string text, int cursor, bool atend) {
    text_ = std::move(text);
    if (cursor < 0) {
        cursor_ = -1;
        // For example, a 45-character line on 20 cells with atend: lastposition is 44, so the
        // offset is 44/20*20 = 40.
        offset_ = atend && cells_ > 0 ? lastposition() / cells_ * cells_ : 0;
        return;
    }
    // The cursor is clamped to the range from 0 to the line's length, and the length means after
    // the end.
    cursor_ = std::clamp(cursor, 0, static_cast<int>(text_.size()));
    follow();
}

void BrailleWindow::setcells(int cells) {
    cells_ = std::max(cells, 0);
    offset_ = 0;
    follow();
}

int BrailleWindow::lastposition() const {
    return std::max({static_cast<int>(text_.size()) - 1, cursor_, 0});
}

void BrailleWindow::follow() {
    if (cursor_ < 0) {
        offset_ = 0;
        return;
    }
    if (cells_ <= 0) {
        offset_ = 0;
        return;
    }
    // The window stays while the cursor is inside it. Otherwise it jumps to the aligned window:
    // with 20 cells and cursor 45, the offset becomes 40.
    if (cursor_ >= offset_ && cursor_ < offset_ + cells_ && offset_ <= lastposition()) return;
    offset_ = cursor_ / cells_ * cells_;
}

bool BrailleWindow::panleft() {
    if (cells_ <= 0 || offset_ == 0) return false;
    offset_ = std::max(offset_ - cells_, 0);
    return true;
}

bool BrailleWindow::panright() {
    // Pans only if the next window starts at or before lastposition. With 20 cells and
    // lastposition 44, offset 20 moves to 40, and 40 does not move on.
    if (cells_ <= 0 || offset_ + cells_ > lastposition()) return false;
    offset_ += cells_;
    return true;
}

std::u32string BrailleWindow::visible() const {
    std::u32string shown(static_cast<std::size_t>(cells_), U' ');
    for (int cell = 0; cell < cells_; ++cell) {
        const std::size_t at = static_cast<std::size_t>(offset_ + cell);
        if (at >= text_.size()) break;
        const char32_t c = text_[at];
        // A control character would move the display's own cursor or be
        // refused by the server; it is a blank cell here.
        if (c >= U' ' && c != U'\x7f') shown[static_cast<std::size_t>(cell)] = c;
    }
    return shown;
}

int BrailleWindow::visiblecursor() const {
    if (cells_ <= 0 || cursor_ < 0 || cursor_ < offset_ || cursor_ >= offset_ + cells_) return 0;
    return cursor_ - offset_ + 1;
}

int BrailleWindow::routed(int cell) const {
    // A cell past the line's end routes to its length, which puts the caret after the end.
    return std::clamp(offset_ + cell, 0, static_cast<int>(text_.size()));
}

}  // namespace ulvora
