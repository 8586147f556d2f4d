// The display's keys as the program reads them, and the window over a line
// that is longer than the display.
#include <brlapi.h>
#include <gtest/gtest.h>

#include <string>

#include "braille/brailledisplay.h"
#include "braille/braillewindow.h"

namespace ulvora {
namespace {

using Action = BrailleKeyCode::Action;
using Kind = BrailleKey::Kind;

struct CodeCase {
    const char* name;
    unsigned long long code;
    Action action;
    Kind kind;
    int value;
};

void PrintTo(const CodeCase& c, std::ostream* out) {
    *out << c.name;
}

class BrailleKeyCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(BrailleKeyCodes, DecodeToTheKeyTheProgramActsOn) {
    const CodeCase& c = GetParam();
    const BrailleKeyCode decoded = decodebraillekey(c.code);
    EXPECT_EQ(decoded.action, c.action);
    if (c.action == Action::key || c.action == Action::route) {
        EXPECT_EQ(decoded.key.kind, c.kind);
        EXPECT_EQ(decoded.key.value, c.value);
    }
}

constexpr unsigned long long kCmd = BRLAPI_KEY_TYPE_CMD;
constexpr unsigned long long kUnicode = BRLAPI_KEY_SYM_UNICODE;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Codes, BrailleKeyCodes, ::testing::Values(
    CodeCase{"route9",          kCmd | BRLAPI_KEY_CMD_ROUTE | 8,    Action::route,    Kind::route,     8},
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
    CodeCase{"panleft",         kCmd | BRLAPI_KEY_CMD_FWINLT,       Action::panleft,  Kind::dots,      0},
    CodeCase{"panright",        kCmd | BRLAPI_KEY_CMD_FWINRT,       Action::panright, Kind::dots,      0},
    CodeCase{"lineup",          kCmd | BRLAPI_KEY_CMD_LNUP,         Action::none,     Kind::dots,      0},
    CodeCase{"escape",          BRLAPI_KEY_SYM_ESCAPE,              Action::none,     Kind::dots,      0},
    CodeCase{"delchar",         0x7f,                               Action::none,     Kind::dots,      0}),
    [](const ::testing::TestParamInfo<CodeCase>& param) { return std::string(param.param.name); });
// clang-format on

TEST(BrailleChords, AreTheTablesDotStrings) {
    EXPECT_EQ(chordofdots(0x31), "156");
    EXPECT_EQ(chordofdots(0x3f), "123456");
    EXPECT_EQ(chordofdots(0x20), "6");
    EXPECT_EQ(chordofdots(0), " ");
}

std::u32string letters(int count) {
    std::u32string text;
    for (int i = 0; i < count; ++i) text += static_cast<char32_t>(U'a' + i % 26);
    return text;
}

TEST(BrailleWindow, ShowsTheStartPaddedWithTheCursorInItsCell) {
    BrailleWindow window;
    window.setcells(10);
    window.show(U"kůň", 3);
    EXPECT_EQ(window.visible(), U"kůň       ");
    EXPECT_EQ(window.visiblecursor(), 4);
    window.show(U"a\tb", 1);
    EXPECT_EQ(window.visible(), U"a b       ") << "control characters are blank cells";
}

TEST(BrailleWindow, FollowsTheCursorByWholeWidthsAndStaysWhileItIsInside) {
    BrailleWindow window;
    window.setcells(10);
    window.show(letters(25), 23);
    EXPECT_EQ(window.offset(), 20);
    EXPECT_EQ(window.visiblecursor(), 4);
    EXPECT_EQ(window.visible(), letters(25).substr(20) + U"     ");
    window.show(letters(25), 21);
    EXPECT_EQ(window.offset(), 20) << "the cursor is still inside";
    window.show(letters(25), 9);
    EXPECT_EQ(window.offset(), 0);
    // A cursor after a line that fills the window exactly opens the next one.
    window.show(letters(10), 10);
    EXPECT_EQ(window.offset(), 10);
    EXPECT_EQ(window.visiblecursor(), 1);
}

TEST(BrailleWindow, PansByAWidthAndStopsAtTheEnds) {
    BrailleWindow window;
    window.setcells(10);
    window.show(letters(25), 0);
    EXPECT_FALSE(window.panleft());
    EXPECT_TRUE(window.panright());
    EXPECT_EQ(window.offset(), 10);
    EXPECT_EQ(window.visiblecursor(), 0) << "the cursor is left of the window";
    EXPECT_TRUE(window.panright());
    EXPECT_FALSE(window.panright()) << "the last window holds the line's end";
    EXPECT_EQ(window.offset(), 20);
    EXPECT_EQ(window.routed(2), 22);
    EXPECT_EQ(window.routed(9), 25) << "routing past the end stops at the end";
    EXPECT_TRUE(window.panleft());
    EXPECT_TRUE(window.panleft());
    EXPECT_EQ(window.offset(), 0);
}

TEST(BrailleWindow, ShowsNothingWithoutADisplaySize) {
    BrailleWindow window;
    window.show(letters(5), 2);
    EXPECT_EQ(window.visible(), U"");
    EXPECT_EQ(window.visiblecursor(), 0);
    EXPECT_FALSE(window.panright());
}

}  // namespace
}  // namespace ulvora
