// The display's keys as the program reads them, and the window over a line
// that is longer than the display.
#include <brlapi.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "braille/brailledisplay.h"
#include "braille/braillereading.h"
#include "braille/braillewindow.h"
#include "l10n/cp1250.h"
#include "runtime/turnhistory.h"

namespace ulvora {
namespace {

using Kind = BrailleKey::Kind;

// Whether a code stands for a key of the program at all.
enum class Action { key, none };

// One row of the decode table. kind and value are checked only when action is key; for
// Action::none they are placeholders.
struct CodeCase {
    const char* name;
    unsigned long long code;
    Action action;
    Kind kind;
    int value;
};

// gtest uses this overload to print a failing parameter, so a failure shows the case's name
// instead of raw bytes.
void PrintTo(const CodeCase& c, std::ostream* out) {
    *out << c.name;
}

class BrailleKeyCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(BrailleKeyCodes, DecodeToTheKeyTheProgramActsOn) {
    const CodeCase& c = GetParam();
    // An empty optional means the code maps to no key of the program, which is what Action::none
    // expects.
    const std::optional<BrailleKey> decoded = decodebraillekey(c.code);
    ASSERT_EQ(decoded.has_value(), c.action == Action::key);
    if (decoded) {
        EXPECT_EQ(decoded->kind, c.kind);
        EXPECT_EQ(decoded->value, c.value);
    }
}

// kCmd marks BrlAPI command codes, whose low bits carry an argument such as a routing cell or dot
// bits. kUnicode marks Unicode keysyms, whose low bits carry the code point. In the table, dot 7
// alone reads as backspace, dot 8 alone as enter, and both together as nothing. Dot 7 alongside
// other dots leaves just those dots. A pattern in the U+2800 block keeps its low byte as dots
// (0x281d gives 0x1d), and other letters become characters.
constexpr unsigned long long kCmd = BRLAPI_KEY_TYPE_CMD;
constexpr unsigned long long kUnicode = BRLAPI_KEY_SYM_UNICODE;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Codes, BrailleKeyCodes, ::testing::Values(
    CodeCase{"route9",          kCmd | BRLAPI_KEY_CMD_ROUTE | 8,    Action::key,      Kind::route,     8},
    CodeCase{"passdots156",     kCmd | BRLAPI_KEY_CMD_PASSDOTS | 0x31, Action::key,   Kind::dots,      0x31},
    CodeCase{"passdotsspace",   kCmd | BRLAPI_KEY_CMD_PASSDOTS,     Action::key,      Kind::dots,      0},
    CodeCase{"passdots7",       kCmd | BRLAPI_KEY_CMD_PASSDOTS | BRLAPI_DOT7, Action::key, Kind::backspace, 0},
    CodeCase{"passdots8",       kCmd | BRLAPI_KEY_CMD_PASSDOTS | BRLAPI_DOT8, Action::key, Kind::enter, 0},
    CodeCase{"passdots17",      kCmd | BRLAPI_KEY_CMD_PASSDOTS | BRLAPI_DOT7 | 1, Action::key, Kind::dots, 1},
    CodeCase{"passdots78",      kCmd | BRLAPI_KEY_CMD_PASSDOTS | BRLAPI_DOT7 | BRLAPI_DOT8, Action::none, Kind::dots, 0},
    CodeCase{"pattern1345",     kUnicode | 0x281d,                  Action::key,      Kind::dots,      0x1d},
    CodeCase{"patterndot8",     kUnicode | 0x2880,                  Action::key,      Kind::enter,     0},
    CodeCase{"patternblank",    kUnicode | 0x2800,                  Action::key,      Kind::dots,      0},
    CodeCase{"unicodeletter",   kUnicode | 0x0161,                  Action::key,      Kind::character, 0x161},
    CodeCase{"latin1letter",    0x41,                               Action::key,      Kind::character, 0x41},
    CodeCase{"linefeed",        BRLAPI_KEY_SYM_LINEFEED,            Action::key,      Kind::enter,     0},
    CodeCase{"backspace",       BRLAPI_KEY_SYM_BACKSPACE,           Action::key,      Kind::backspace, 0},
    CodeCase{"left",            BRLAPI_KEY_SYM_LEFT,                Action::key,      Kind::left,      0},
    CodeCase{"end",             BRLAPI_KEY_SYM_END,                 Action::key,      Kind::end,       0},
    CodeCase{"panleft",         kCmd | BRLAPI_KEY_CMD_FWINLT,       Action::key,      Kind::panleft,   0},
    CodeCase{"panright",        kCmd | BRLAPI_KEY_CMD_FWINRT,       Action::key,      Kind::panright,  0},
    CodeCase{"lineup",          kCmd | BRLAPI_KEY_CMD_LNUP,         Action::key,      Kind::lineup,    0},
    CodeCase{"linedown",        kCmd | BRLAPI_KEY_CMD_LNDN,         Action::key,      Kind::linedown,  0},
    CodeCase{"top",             kCmd | BRLAPI_KEY_CMD_TOP,          Action::key,      Kind::top,       0},
    CodeCase{"topleft",         kCmd | BRLAPI_KEY_CMD_TOP_LEFT,     Action::key,      Kind::top,       0},
    CodeCase{"bottom",          kCmd | BRLAPI_KEY_CMD_BOT,          Action::key,      Kind::bottom,    0},
    CodeCase{"bottomleft",      kCmd | BRLAPI_KEY_CMD_BOT_LEFT,     Action::key,      Kind::bottom,    0},
    CodeCase{"previousline",    kCmd | BRLAPI_KEY_CMD_PRDIFLN,      Action::none,     Kind::dots,      0},
    CodeCase{"escape",          BRLAPI_KEY_SYM_ESCAPE,              Action::none,     Kind::dots,      0},
    CodeCase{"delchar",         0x7f,                               Action::none,     Kind::dots,      0}),
    [](const ::testing::TestParamInfo<CodeCase>& param) { return std::string(param.param.name); });
// clang-format on

TEST(BrailleChords, AreTheTablesDotStrings) {
    // Each set bit names a dot, with bit 0 as dot 1: 0x31 has bits 0, 4 and 5 set and gives "156".
    // No dots at all gives a single space.
    EXPECT_EQ(chordofdots(0x31), "156");
    EXPECT_EQ(chordofdots(0x3f), "123456");
    EXPECT_EQ(chordofdots(0x20), "6");
    EXPECT_EQ(chordofdots(0), " ");
}

// Returns count letters cycling from a to z, so positions in a long line are easy to check.
std::u32string letters(int count) {
    std::u32string text;
    for (int i = 0; i < count; ++i) text += static_cast<char32_t>(U'a' + i % 26);
    return text;
}

TEST(BrailleWindow, ShowsTheStartPaddedWithTheCursorInItsCell) {
    BrailleWindow window;
    window.setcells(10);
    // The cursor after the last of three characters is reported as cell 4. visiblecursor counts
    // cells from 1, and 0 means no cursor in the window.
    window.show(U"kůň", 3);
    EXPECT_EQ(window.visible(), U"kůň       ");
    EXPECT_EQ(window.visiblecursor(), 4);
    window.show(U"a\tb", 1);
    EXPECT_EQ(window.visible(), U"a b       ") << "control characters are blank cells";
}

TEST(BrailleWindow, FollowsTheCursorByWholeWidthsAndStaysWhileItIsInside) {
    BrailleWindow window;
    window.setcells(10);
    // The offset is the cursor rounded down to a multiple of the width, so 23 gives 20 and the
    // cursor sits in cell 23 − 20 + 1 = 4. The rest of the window is padded with spaces.
    window.show(letters(25), 23);
    EXPECT_EQ(window.offset(), 20);
    EXPECT_EQ(window.visiblecursor(), 4);
    EXPECT_EQ(window.visible(), letters(25).substr(20) + U"     ");
    window.show(letters(25), 21);
    EXPECT_EQ(window.offset(), 20) << "the cursor is still inside";
    window.show(letters(25), 9);
    // Cursor 9 lies outside the window at 20, so the window moves back to offset 0.
    EXPECT_EQ(window.offset(), 0);
    // A cursor after a line that fills the window exactly opens the next one.
    window.show(letters(10), 10);
    // 10 rounds down to 10, an empty window whose first cell holds the cursor.
    EXPECT_EQ(window.offset(), 10);
    EXPECT_EQ(window.visiblecursor(), 1);
}

TEST(BrailleWindow, PansByAWidthAndStopsAtTheEnds) {
    BrailleWindow window;
    window.setcells(10);
    window.show(letters(25), 0);
    // panleft and panright return whether the window moved; at offset 0 there is nothing to the
    // left.
    EXPECT_FALSE(window.panleft());
    EXPECT_TRUE(window.panright());
    EXPECT_EQ(window.offset(), 10);
    EXPECT_EQ(window.visiblecursor(), 0) << "the cursor is left of the window";
    EXPECT_TRUE(window.panright());
    EXPECT_FALSE(window.panright()) << "the last window holds the line's end";
    EXPECT_EQ(window.offset(), 20);
    // routed turns a cell into a line position as offset plus cell, so 20 + 2 = 22. 20 + 9 = 29 is
    // clamped to the line's length, 25.
    EXPECT_EQ(window.routed(2), 22);
    EXPECT_EQ(window.routed(9), 25) << "routing past the end stops at the end";
    EXPECT_TRUE(window.panleft());
    EXPECT_TRUE(window.panleft());
    EXPECT_EQ(window.offset(), 0);
}

TEST(BrailleWindow, ShowsNothingWithoutADisplaySize) {
    BrailleWindow window;
    // Without setcells the width is 0, so nothing is visible and panning cannot move.
    window.show(letters(5), 2);
    EXPECT_EQ(window.visible(), U"");
    EXPECT_EQ(window.visiblecursor(), 0);
    EXPECT_FALSE(window.panright());
}

TEST(BrailleWindow, ALineBeingReadHasNoCursorAndStartsAtAnEnd) {
    BrailleWindow window;
    window.setcells(10);
    // A cursor of -1 means no cursor: the window starts at offset 0 and no cell is marked.
    window.show(letters(25), -1);
    EXPECT_EQ(window.offset(), 0);
    EXPECT_EQ(window.visiblecursor(), 0);
    EXPECT_TRUE(window.panright());
    EXPECT_TRUE(window.panright());
    EXPECT_FALSE(window.panright()) << "the reader goes on to the next line from here";
    // The third argument opens the line's last window instead. 25 characters give offset 20, 20
    // characters give 10 because window 10 already holds the end, and an empty line stays at 0.
    window.show(letters(25), -1, true);
    EXPECT_EQ(window.offset(), 20) << "panned back into: its last window";
    window.show(letters(20), -1, true);
    EXPECT_EQ(window.offset(), 10);
    window.show(U"", -1, true);
    EXPECT_EQ(window.offset(), 0);
    // Routing on an empty line clamps to position 0.
    EXPECT_EQ(window.routed(3), 0);
}

// Three printed lines on rows 0, 2 and 3, with turnstart as the index of the current turn's first
// line.
PrintedLines threelines(std::size_t turnstart) {
    return {{{U"první", 0}, {U"druhý", 2}, {U"třetí", 3}}, turnstart, 3};
}

// Names the line being read, or stands for the display's own line when the reader is not reading.
std::u32string at(const BrailleReading& reading) {
    return reading.reading() ? reading.line().text : U"(own line)";
}

// Keys that move upward take the source of printed lines; linedown, bottom and panafter do not,
// and work on what the reader already holds. top goes to the line at turnstart, index 1 here.
// panbefore from the own line enters the last printed line, and panafter leaves it because one
// window holds it whole.
TEST(BrailleReading, WalksUpAndDownThePrintedLinesAndStopsAtTheEdges) {
    BrailleReading reading;
    const auto source = [] { return threelines(1); };
    EXPECT_FALSE(reading.linedown()) << "below the own line there is nothing";
    EXPECT_FALSE(reading.bottom());
    // One step at a time: what each key leaves on the display.
    struct Step {
        const char* key;
        bool moved;
        std::u32string shown;
    };
    const Step steps[] = {
        {"up", true, U"třetí"},
        {"up", true, U"druhý"},
        {"up", true, U"první"},
        {"up", false, U"první"},
        {"down", true, U"druhý"},
        {"down", true, U"třetí"},
        {"down", true, U"(own line)"},
        {"top", true, U"druhý"},
        {"top", false, U"druhý"},
        {"bottom", true, U"(own line)"},
        {"panbefore", true, U"třetí"},
        {"panafter", true, U"(own line)"},
        {"panafter", false, U"(own line)"},
    };
    for (const Step& step : steps) {
        const std::string key = step.key;
        bool moved = false;
        if (key == "up") moved = reading.lineup(source);
        if (key == "down") moved = reading.linedown();
        if (key == "top") moved = reading.top(source);
        if (key == "bottom") moved = reading.bottom();
        if (key == "panbefore") moved = reading.panbefore(source);
        if (key == "panafter") moved = reading.panafter();
        EXPECT_EQ(moved, step.moved) << key;
        EXPECT_EQ(at(reading), step.shown) << key;
    }
}

TEST(BrailleReading, PanningBackShowsTheLineFromItsEnd) {
    BrailleReading reading;
    const auto source = [] { return threelines(0); };
    ASSERT_TRUE(reading.panbefore(source));
    // atend reports that the line is shown from its last window, as a pan backwards leaves it.
    EXPECT_TRUE(reading.atend());
    ASSERT_TRUE(reading.lineup(source));
    EXPECT_FALSE(reading.atend()) << "a line key shows a line from its start";
    ASSERT_TRUE(reading.panbefore(source));
    EXPECT_EQ(reading.line().text, U"první");
    EXPECT_TRUE(reading.atend());
}

TEST(BrailleReading, KeepsTheLinesItBeganWithUntilItIsBackOnItsOwnLine) {
    BrailleReading reading;
    PrintedLines screen = threelines(0);
    const auto source = [&screen] { return screen; };
    // The first move upward takes the printed lines as they are then. Later calls keep using that
    // copy.
    ASSERT_TRUE(reading.lineup(source));
    // The program prints on: the reader's line stays where it was.
    screen.lines.push_back({U"čtvrtý", 4});
    ASSERT_TRUE(reading.lineup(source));
    EXPECT_EQ(reading.line().text, U"druhý");
    ASSERT_TRUE(reading.bottom());
    ASSERT_TRUE(reading.lineup(source));
    // bottom returns to the own line and ends the reading, so the next lineup takes a fresh copy
    // that now ends with the fourth line.
    EXPECT_EQ(reading.line().text, U"čtvrtý") << "read again from what is printed now";
}

TEST(BrailleReading, ATurnWithNothingAboveTheOwnLineStartsThere) {
    BrailleReading reading;
    // turnstart 3 equals the line count, so the current turn has no printed line and top stays on
    // the own line.
    EXPECT_FALSE(reading.top([] { return threelines(3); }));
    EXPECT_FALSE(reading.reading());
    EXPECT_FALSE(reading.lineup([] { return PrintedLines{}; }));
    EXPECT_FALSE(reading.reading());
}

TEST(BrailleReading, GoesOnIntoEarlierTurnsPastTheScreensFirstLine) {
    BrailleReading reading;
    std::vector<std::size_t> asked;
    // earlierturn is asked for the lines of the turn back steps before the current one. Lines it
    // returns carry row -1, and an empty result ends the way up.
    reading.earlierturn = [&asked](std::size_t back,
                                   std::size_t onscreen) -> std::vector<PrintedLine> {
        EXPECT_EQ(onscreen, 3u) << "the screen's lines when reading began";
        asked.push_back(back);
        if (back == 1) return {{U"dřívější otázka", -1}, {U"dřívější odpověď", -1}};
        if (back == 2) return {{U"nejstarší", -1}};
        return {};
    };
    const auto source = [] { return threelines(1); };
    ASSERT_TRUE(reading.top(source));
    ASSERT_TRUE(reading.lineup(source));
    EXPECT_EQ(reading.line().text, U"první");
    ASSERT_TRUE(reading.lineup(source));
    EXPECT_EQ(reading.line().text, U"dřívější odpověď");
    EXPECT_EQ(reading.line().row, -1) << "no longer on the screen";
    ASSERT_TRUE(reading.lineup(source));
    ASSERT_TRUE(reading.lineup(source));
    EXPECT_EQ(reading.line().text, U"nejstarší");
    EXPECT_FALSE(reading.lineup(source)) << "the oldest turn kept";
    // Each earlier turn is asked for once, as the reader first climbs past the lines already held;
    // back 3 returns nothing, so the last lineup fails.
    EXPECT_EQ(asked, (std::vector<std::size_t>{1, 2, 3}));
    ASSERT_TRUE(reading.top(source));
    EXPECT_EQ(reading.line().text, U"druhý") << "the current turn's first line still";
    // From turnstart, two steps down pass "třetí" and return to the own line.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(reading.linedown());
    EXPECT_FALSE(reading.reading());
}

// A history of three turns as the machine feeds it: a run's first turn of
// four rows, then "sever" answered with three rows, then "jih" with two.
TurnHistory threeturns() {
    TurnHistory history;
    history.beginrun(0);
    for (const char* row : {"úvod", "", "otázka?", "co teď?"}) {
        history.write(0, fromUtf8(row));
        history.newrow();
    }
    // The answer is kept with the turn that follows it; earlierturnlines shows it as a line
    // starting with "> ".
    history.answered("sever", 0);
    for (const char* row : {"les", "potok", "co teď?"}) {
        history.write(0, fromUtf8(row));
        history.newrow();
    }
    history.answered("jih", 0);
    for (const char* row : {"louka", "co teď?"}) {
        history.write(0, fromUtf8(row));
        history.newrow();
    }
    return history;
}

// Collects the texts and also checks that every history line has row -1.
std::vector<std::u32string> texts(const std::vector<PrintedLine>& lines) {
    std::vector<std::u32string> result;
    for (const PrintedLine& line : lines) {
        EXPECT_EQ(line.row, -1) << "a line of the history is no longer on the screen";
        result.push_back(line.text);
    }
    return result;
}

TEST(EarlierTurnLines, GoOnAboveTheScreenTurnByTurnWithTheirAnswers) {
    const TurnHistory history = threeturns();
    struct Case {
        std::size_t back;
        std::size_t onscreen;
        std::vector<std::u32string> lines;
    };
    // clang-format off
    const Case cases[] = {
        // The screen shows "potok" down: the rest of that turn comes first.
        {1, 4, {U"> sever", U"les"}},
        {2, 4, {U"úvod", U"otázka?", U"co teď?"}},  // the run's first turn, no answer
        {3, 4, {}},
        // The screen shows the last turn whole: the one before it next.
        {1, 2, {U"> sever", U"les", U"potok", U"co teď?"}},
        // The screen holds only part of the current turn (the rest scrolled off).
        {1, 1, {U"> jih", U"louka"}},
        {2, 1, {U"> sever", U"les", U"potok", U"co teď?"}},
        // Everything is on the screen.
        {1, 8, {}},
        {1, 30, {}},
        {0, 4, {}},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(texts(earlierturnlines(history, c.back, c.onscreen)), c.lines)
            << "back " << c.back << ", " << c.onscreen << " on the screen";
    // An empty history gives no lines.
    EXPECT_TRUE(earlierturnlines(TurnHistory(), 1, 0).empty());
}

TEST(PrintedLines, AreTheRowsWithTextUpToTheLastWithTheTurnsFirst) {
    // Rows with trailing spaces, empty rows and rows of only spaces mix here, to check trimming
    // and skipping.
    const std::vector<std::string> screen = {fromUtf8("úvod   "), "", "   ",   fromUtf8("otázka?"),
                                             "odpoved",           "", "dalsi", "pod"};
    struct Case {
        int lastrow;
        int turnrow;
        std::vector<std::u32string> texts;
        std::vector<int> rows;
        std::size_t turnstart;
    };
    // clang-format off
    const Case cases[] = {
        {6, 4,  {U"úvod", U"otázka?", U"odpoved", U"dalsi"}, {0, 3, 4, 6}, 2},
        {6, 1,  {U"úvod", U"otázka?", U"odpoved", U"dalsi"}, {0, 3, 4, 6}, 1},  // blank rows skipped
        {6, 0,  {U"úvod", U"otázka?", U"odpoved", U"dalsi"}, {0, 3, 4, 6}, 0},
        {6, -5, {U"úvod", U"otázka?", U"odpoved", U"dalsi"}, {0, 3, 4, 6}, 0},  // began above the screen
        {6, 7,  {U"úvod", U"otázka?", U"odpoved", U"dalsi"}, {0, 3, 4, 6}, 4},  // nothing printed yet
        {2, 0,  {U"úvod"}, {0}, 0},
        {-1, 0, {}, {}, 0},
        {40, 0, {U"úvod", U"otázka?", U"odpoved", U"dalsi", U"pod"}, {0, 3, 4, 6, 7}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Takes rows 0 up to lastrow, clamped to the screen's end. Trailing spaces are trimmed,
        // blank rows are dropped, and each line keeps its screen row. turnstart is the index of
        // the first kept line at or below turnrow. So turnrow 4 gives 2, turnrow 1 skips the blank
        // rows to row 3 and gives 1, and turnrow 7 gives the count 4.
        const PrintedLines printed = printedlines(screen, c.lastrow, c.turnrow);
        std::vector<std::u32string> texts;
        std::vector<int> rows;
        for (const PrintedLine& line : printed.lines) {
            texts.push_back(line.text);
            rows.push_back(line.row);
        }
        EXPECT_EQ(texts, c.texts) << c.lastrow << " " << c.turnrow;
        EXPECT_EQ(rows, c.rows) << c.lastrow << " " << c.turnrow;
        EXPECT_EQ(printed.turnstart, c.turnstart) << c.lastrow << " " << c.turnrow;
    }
}

}  // namespace
}  // namespace ulvora
