// A message on the Braille display: what the program would have said when
// its voice is off (the key list of F1, the last words again, the start
// hint). It is read like the printed lines: one line of it at a time, the
// line keys going from line to line and the panning keys along a line and
// on to the next one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ulvora {

// The lines a message is read in: its own line breaks, and each sentence on
// a line of its own (a key list is one long paragraph of short sentences,
// each about one key). No line is empty; blanks around a line are dropped.
std::vector<std::u32string> messagelines(std::u32string_view text);

class BrailleMessage {
  public:
    explicit BrailleMessage(std::u32string_view text) : lines_(messagelines(text)) {}

    bool empty() const { return lines_.empty(); }
    const std::u32string& line() const { return lines_[at_]; }
    // Shown from the line's last window (reached by panning back into it).
    bool atend() const { return atend_; }

    // Each answers whether the display moved; at an edge it stays.
    bool lineup();
    bool linedown();
    bool top();
    bool bottom();
    // Past the start of a line: the end of the line before it; past the
    // end: the start of the line after it.
    bool panbefore();
    bool panafter();

  private:
    bool moveto(std::size_t at, bool atend);

    std::vector<std::u32string> lines_;
    std::size_t at_ = 0;
    bool atend_ = false;
};

}  // namespace ulvora
