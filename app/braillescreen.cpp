// The screen as the Braille display reads it: the line printed last, the
// lines above it, and the routing keys that open the screen review.
#include <algorithm>
#include <string>
#include <vector>

#include "app/mainwindow.h"
#include "l10n/cp1250.h"

namespace ulvora {

int TForm1::lastprintedrow() const {
    const std::vector<std::string>& screen = machine.printmemo;
    const int cursorrow = std::min<int>(machine.cursor.row(), static_cast<int>(screen.size()) - 1);
    for (int row = cursorrow; row >= 0; --row)
        if (screen[static_cast<std::size_t>(row)].find_first_not_of(' ') != std::string::npos)
            return row;
    return -1;
}

BrailleLine TForm1::brailleline() const {
    BrailleLine line;
    if (machine.keywait) {
        // The screen-full pause: its text, with the cursor after it, until a
        // key (the display's Enter among them) ends it.
        line.text = cp1250ToU32(machine.getstring(41));
        line.cursor = static_cast<int>(line.text.size());
        return line;
    }
    const int row = lastprintedrow();
    if (row < 0) return line;
    std::string text = machine.printmemo[static_cast<std::size_t>(row)];
    while (!text.empty() && text.back() == ' ') text.pop_back();
    line.text = cp1250ToU32(text);
    // Below the line (after its line end) the cursor is shown after its text.
    line.cursor =
        row == machine.cursor.row() ? machine.cursor.column() : static_cast<int>(text.size());
    return line;
}

PrintedLines TForm1::brailleprinted() const {
    // In the pause the whole full screen is above the pause's text.
    const int last = machine.keywait ? kScreenRows - 1 : lastprintedrow() - 1;
    PrintedLines printed = printedlines(machine.printmemo, last, machine.turnrow());
    // The line printed last is on the screen too, below the ones read.
    if (!machine.keywait && lastprintedrow() >= 0) ++printed.onscreen;
    return printed;
}

void TForm1::braillereview(int row, int column) {
    if (runstarted && showvirtualscreenat) showvirtualscreenat(row, column);
}

}  // namespace ulvora
