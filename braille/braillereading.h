// Where the Braille display's reading keys have taken it: over the lines
// printed before the line it shows by itself (the input line, or the line
// printed last), as a reader moves up and down a page.
//
// The lines are taken when reading begins and kept until the display comes
// back to its own line: what the program prints meanwhile does not move the
// line under the reader's fingers.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ulvora {

// A line that was printed, as the display shows it.
struct PrintedLine {
    std::u32string text;
    int row = -1;  // its row on the screen; -1: no longer on the screen
    friend bool operator==(const PrintedLine&, const PrintedLine&) = default;
};

// The lines above the display's own line, oldest first, and the first one
// of the current turn (everything printed since the last answer).
struct PrintedLines {
    std::vector<PrintedLine> lines;
    std::size_t turnstart = 0;  // lines.size(): the turn has no line there
    // The screen's rows with text, the display's own line among them when
    // it is a printed one: what lies above them is in the history.
    std::size_t onscreen = 0;
};

// The printed lines of a screen (rows of Windows-1250 text): the rows from
// the top to `lastrow` that hold more than blanks, without their trailing
// blanks. `turnrow` is the screen row the current turn began on (0 or
// less: on the top row or above the screen).
PrintedLines printedlines(const std::vector<std::string>& screen, int lastrow, int turnrow);

class TurnHistory;

// What the history of turns holds above the screen, as the display reads
// it: `back` 1 is the part of the turn whose later rows the screen's first
// line begins (with its answer, "> " and the line typed, first), 2 the turn
// before it, and so on; empty past the oldest turn kept. `onscreen` rows
// with text, the latest of the history's, are on the screen now. Costs the
// turns on the screen and the one turn given, never the whole history.
std::vector<PrintedLine> earlierturnlines(const TurnHistory& history, std::size_t back,
                                          std::size_t onscreen);

class BrailleReading {
  public:
    using Source = std::function<PrintedLines()>;
    // The lines of the turn `back` turns before the oldest one being read
    // (1: the turn just before), oldest first, when the screen shows
    // `onscreen` printed rows; empty when there is none.
    using EarlierTurn =
        std::function<std::vector<PrintedLine>(std::size_t back, std::size_t onscreen)>;

    // False: the display shows its own line.
    bool reading() const { return at_.has_value(); }
    // The line being read, and whether it is shown from its last window.
    const PrintedLine& line() const { return lines_.lines[*at_]; }
    bool atend() const { return atend_; }

    // Each answers whether the display moved; at an edge it stays.
    bool lineup(const Source& source);
    bool linedown();
    // The first line of the current turn.
    bool top(const Source& source);
    // Back to the display's own line.
    bool bottom();
    // A panning key past the start of the line shown: the end of the line
    // before it; past the end: the start of the line after it.
    bool panbefore(const Source& source);
    bool panafter();

    // Where lines before the first one of the screen come from; unset: the
    // screen is all there is.
    EarlierTurn earlierturn;

  private:
    void begin(const Source& source);
    bool earlier();

    PrintedLines lines_;
    std::optional<std::size_t> at_;
    bool atend_ = false;
    std::size_t turnsback_ = 0;  // earlier turns put before the screen's lines
    std::size_t onscreen_ = 0;   // the screen's printed rows when reading began
};

}  // namespace ulvora
