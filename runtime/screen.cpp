// The 24 x 80 text screen: PRINT, CLS, the full-screen pause and the reset
// of a run.
#include <algorithm>

#include "runtime/machine.h"

namespace ulvora {
namespace {

constexpr int kPauseMs = 300;

bool isPausePunctuation(char c) {
    return c == '.' || c == ',' || c == ';' || c == '?';
}

}  // namespace

void Machine::overwriteline(int row, int column, std::string_view piece) {
    std::string& line = printmemo[static_cast<std::size_t>(row)];
    if (line.size() < kScreenColumns) line.resize(kScreenColumns, ' ');
    const auto at = static_cast<std::size_t>(column);
    const std::size_t room = line.size() > at ? line.size() - at : 0;
    line.replace(at, std::min(piece.size(), room), piece.substr(0, room));
    history.write(column, piece.substr(0, room));
}

void Machine::newlinestep(int& column, int& row) {
    history.newrow();
    ++row;
    column = 0;
    if (row <= kScreenRows - 1) return;
    if (printsilent == 1) {
        screenfull(column, row);
    } else {
        row = kScreenRows - 1;
        ++rowsgone;
        printmemo.erase(printmemo.begin());
        printmemo.emplace_back();
    }
}

void Machine::screenfull(int& column, int& row) {
    host.screenChanged();
    speech.speakandwait(getstring(41));
    keywait = true;
    // Shown as waiting (a Braille display shows the pause's text).
    host.screenChanged();
    host.waitUntil([this] { return !keybuffer.empty(); });
    keywait = false;
    takekeys();
    const std::int64_t gone = rowsgone;
    cls();
    // Without speech the screen is not wiped, but its text starts at the top again.
    if (rowsgone == gone) rowsgone += kScreenRows;
    column = 0;
    row = 0;
}

void Machine::puttext(std::string_view text) {
    int column = cursor.column();
    int row = cursor.row();
    // The text is consumed from the front by moving a view, not by erasing,
    // so a long text costs time in proportion to its length.
    if (text.size() + static_cast<std::size_t>(column) > kScreenColumns) {
        do {
            const auto cut =
                static_cast<std::size_t>(kScreenColumns - std::min(column, kScreenColumns));
            overwriteline(row, column, text.substr(0, cut));
            text.remove_prefix(std::min(cut, text.size()));
            newlinestep(column, row);
        } while (text.size() > kScreenColumns);
    }
    overwriteline(row, column, text);
    column += static_cast<int>(text.size());
    cursor.setcolumn(static_cast<std::uint8_t>(column));
    cursor.setrow(static_cast<std::uint8_t>(row));
    switch (separator_) {
        case 0:
            newlinestep(column, row);
            break;
        case 2:
            if (column >= 73) {
                newlinestep(column, row);
            } else if (const int t = column % 8; t == 1) {
                column += 1;
            } else if (t != 0) {
                column += 8 - t;
            }
            break;
        default:
            break;
    }
    cursor.setcolumn(static_cast<std::uint8_t>(column));
    cursor.setrow(static_cast<std::uint8_t>(row));
    host.screenChanged();
}

void Machine::print(const std::string& text, std::uint8_t mode) {
    separator_ = mode;
    host.printed(text, mode);
    transcript.printed(text, mode);
    puttext(text);
    if (printsilent != 0 || text.empty()) return;
    std::string_view spoken = text;
    std::size_t k = 0;
    while (k < text.size() && static_cast<unsigned char>(text[k]) <= ' ') ++k;
    if (k < text.size() && isPausePunctuation(text[k])) {
        spoken.remove_prefix(k);
        while (!spoken.empty() && isPausePunctuation(spoken.front())) {
            host.sleepBlocking(kPauseMs);
            spoken.remove_prefix(1);
        }
    }
    // Kept before it is said: a key that cuts it can ask for it again.
    history.spoke(spoken);
    speech.speakandwait(std::string(spoken));
}

void Machine::cls() {
    if (!voiceallowed) return;
    printmemo.assign(kScreenRows, std::string());
    rowsgone += kScreenRows;
    history.cleared();
    cursor.setcolumn(0);
    cursor.setrow(0);
    host.screenChanged();
}

void Machine::resetrun() {
    inputbuffer.clear();
    // Keys kept for the pauses of a run that has ended are not this run's.
    laterkeys.clear();
    keywait = false;
    lastoctave = 1;
    lastduration = 1;
    cursor.setcolumn(0);
    history.beginrun(0);
    const Date day = host.today();
    transcript.beginrun(ramfolder, day.year, day.month, day.day);
}

}  // namespace ulvora
