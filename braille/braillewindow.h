// The part of a line that a Braille display shows: as many characters as it
// has cells, from a window offset that follows the cursor and that the
// display's panning keys move by a whole display width.
//
// The line is longer than any display the user may have (the screen's rows
// are 80 characters wide, typed lines longer still), and the BrlAPI server
// only shows what fits: the window is kept here, on our side.
#pragma once

#include <string>

namespace ulvora {

class BrailleWindow {
  public:
    // A new line and cursor (an index into the line; the line's length when
    // the cursor stands after its end). The window stays where it is while
    // the cursor is inside it, and otherwise jumps to the width-aligned
    // window that holds the cursor. A line without a cursor (-1), one being
    // read, starts at its first window, or at its last with `atend`.
    void show(std::u32string text, int cursor, bool atend = false);
    // The display's width; 0 while none is known (nothing is shown).
    void setcells(int cells);

    // The panning keys. False when the window is already at that end.
    bool panleft();
    bool panright();

    // Exactly cells() characters: the visible part, padded with blanks;
    // control characters shown as blanks.
    std::u32string visible() const;
    // The cursor's cell counted from 1, or 0 when it is outside the window.
    int visiblecursor() const;
    // The line position under routing key `cell` (from 0), never past the
    // line's end.
    int routed(int cell) const;

    int cells() const { return cells_; }
    int offset() const { return offset_; }
    const std::u32string& text() const { return text_; }
    int cursor() const { return cursor_; }

  private:
    // The last position that must be reachable: the line's last character,
    // or the cursor after it.
    int lastposition() const;
    void follow();  // brings the cursor into the window

    std::u32string text_;
    int cursor_ = 0;  // -1: none
    int cells_ = 0;
    int offset_ = 0;
};

}  // namespace ulvora
