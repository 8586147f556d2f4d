/*
 * Builds the lines that the Braille display's reading keys move over, and keeps the reading
 * position in them. printedlines turns a screen snapshot into PrintedLines: it drops all-blank
 * rows and trailing blanks, converts from Windows-1250, and marks where the current turn begins.
 * earlierturnlines walks the turn history from newest to oldest to find the turn the screen's top
 * line falls in, then returns the lines of that turn or an older one. BrailleReading takes a
 * snapshot through Source at the first reading key and keeps it until at_ is reset. Moving above
 * its first line asks earlierturn for one more turn and puts it in front.
 */
#include "braille/braillereading.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "l10n/cp1250.h"
#include "runtime/turnhistory.h"

namespace ulvora {

PrintedLines printedlines(const std::vector<std::string>& screen, int lastrow, int turnrow) {
    PrintedLines printed;
    // A negative lastrow gives no rows, so turnstart and onscreen are both 0.
    const int rows = std::min(lastrow + 1, static_cast<int>(screen.size()));
    bool turnfound = false;
    for (int row = 0; row < rows; ++row) {
        const std::string& text = screen[static_cast<std::size_t>(row)];
        const std::size_t end = text.find_last_not_of(' ');
        if (end == std::string::npos) continue;
        // turnstart is the index of the first kept line at or below turnrow. For example, with
        // rows 0 blank, 1 "a", 2 blank, 3 "b" and turnrow 2, the lines are rows 1 and 3 and
        // turnstart is 1.
        if (!turnfound && row >= turnrow) {
            printed.turnstart = printed.lines.size();
            turnfound = true;
        }
        PrintedLine line;
        line.row = row;
        line.text = cp1250ToU32(std::string_view(text).substr(0, end + 1));
        printed.lines.push_back(std::move(line));
    }
    // When no row with text is at or below turnrow, turnstart equals lines.size(), which marks a
    // turn with no line.
    if (!turnfound) printed.turnstart = printed.lines.size();
    printed.onscreen = printed.lines.size();
    return printed;
}

namespace {

bool blank(const std::string& row) {
    return row.find_first_not_of(' ') == std::string::npos;
}

// Leaves row at -1, and text empty for an all-blank row.
PrintedLine offscreen(const std::string& text) {
    PrintedLine line;
    const std::size_t end = text.find_last_not_of(' ');
    if (end != std::string::npos)
        line.text = cp1250ToU32(std::string_view(text).substr(0, end + 1));
    return line;
}

}  // namespace

std::vector<PrintedLine> earlierturnlines(const TurnHistory& history, std::size_t back,
                                          std::size_t onscreen) {
    // The turn the screen's first line is in, and how many of its rows with
    // text are off the screen: the screen shows the history's last rows.
    std::size_t index = history.count();
    std::size_t hidden = 0;
    // Subtracts each turn's rows with text from onscreen, newest turn first. For example, with
    // onscreen 5, a newest turn of 3 rows leaves 2; an older turn of 4 rows then stops the loop
    // with hidden 2.
    while (index > 0) {
        --index;
        const auto& rows = history.turn(index).rows;
        const auto withtext = static_cast<std::size_t>(std::count_if(
            rows.begin(), rows.end(), [](const std::string& r) { return !blank(r); }));
        if (withtext > onscreen) {
            hidden = withtext - onscreen;
            break;
        }
        onscreen -= withtext;
        // A turn wholly on the screen: its answer was never on it.
        if (index == 0) return {};
    }
    if (history.count() == 0 || back == 0) return {};
    // back 1 is the turn found above and back 2 is the one before it; any value past index+1 is
    // older than the oldest turn kept.
    if (back > index + 1) return {};
    const std::size_t wanted = index + 1 - back;
    const TurnHistory::Turn& turn = history.turn(wanted);
    std::vector<PrintedLine> lines;
    // The answer line goes first because the answer was typed before the turn's rows were printed.
    if (turn.answered) lines.push_back(offscreen("> " + turn.answer));
    // For back 1, only the hidden rows are taken, because the rest are already on the screen. Any
    // other turn gives all of its rows, since -1 sets no limit.
    std::size_t left = back == 1 ? hidden : static_cast<std::size_t>(-1);
    for (const std::string& row : turn.rows) {
        if (blank(row)) continue;
        if (left == 0) break;
        --left;
        lines.push_back(offscreen(row));
    }
    return lines;
}

void BrailleReading::begin(const Source& source) {
    // While reading, the snapshot stays fixed, so later output does not shift the indices.
    if (reading()) return;
    lines_ = source();
    // onscreen_ is kept from the snapshot so that each later earlier() call counts against the
    // same screen.
    onscreen_ = lines_.onscreen;
    turnsback_ = 0;
}

bool BrailleReading::earlier() {
    if (!earlierturn) return false;
    // Asks for the turn one older than the last one put in front.
    std::vector<PrintedLine> turn = earlierturn(turnsback_ + 1, onscreen_);
    if (turn.empty()) return false;
    ++turnsback_;
    const std::size_t added = turn.size();
    lines_.lines.insert(lines_.lines.begin(), std::make_move_iterator(turn.begin()),
                        std::make_move_iterator(turn.end()));
    // The insertion shifts the old lines down, so turnstart moves with them. at_ lands on the
    // newest inserted line, just above the old first line.
    lines_.turnstart += added;
    at_ = added - 1;
    return true;
}

bool BrailleReading::lineup(const Source& source) {
    begin(source);
    atend_ = false;
    // The first lineup goes to the snapshot's last line. With an empty snapshot it goes straight
    // to the earlier turn.
    if (!reading()) {
        if (lines_.lines.empty()) return earlier();
        at_ = lines_.lines.size() - 1;
        return true;
    }
    // At the first line, an earlier turn is fetched. When there is none, this returns false and
    // the position stays where it is.
    if (*at_ == 0) return earlier();
    --*at_;
    return true;
}

bool BrailleReading::linedown() {
    if (!reading()) return false;
    atend_ = false;
    // Stepping past the last line ends reading. The next reading key takes a fresh snapshot.
    if (*at_ + 1 >= lines_.lines.size()) {
        at_.reset();
    } else {
        ++*at_;
    }
    return true;
}

bool BrailleReading::top(const Source& source) {
    begin(source);
    atend_ = false;
    // A turn that has printed nothing above the display's own line starts there.
    if (lines_.turnstart >= lines_.lines.size()) return bottom();
    const bool moved = at_ != lines_.turnstart;
    at_ = lines_.turnstart;
    return moved;
}

bool BrailleReading::bottom() {
    atend_ = false;
    if (!reading()) return false;
    at_.reset();
    return true;
}

bool BrailleReading::panbefore(const Source& source) {
    if (!lineup(source)) return false;
    // atend_ is set after lineup has cleared it, so the line is shown from its last window.
    atend_ = true;
    return true;
}

bool BrailleReading::panafter() {
    return linedown();
}

}  // namespace ulvora
