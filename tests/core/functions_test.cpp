// DATE$, LEFT$, RIGHT$, MID$, VAL and the print-silencing switch.
#include <gtest/gtest.h>

#include "support/scriptedhost.h"

namespace ulvora::testing {
namespace {

// datestr prints the three fields of host.date in the order given, the first two padded to two
// digits, with single blanks between them.
TEST(Functions, DateIsTenCharacters) {
    TestMachine t;
    t.host.date = {1, 3, 2024};
    EXPECT_EQ(t.machine.datestr(), "01 03 2024");
    t.host.date = {9, 12, 2025};
    EXPECT_EQ(t.machine.datestr(), "09 12 2025");
}

// Counts are cut toward zero, so 2.9 takes two characters. A count past the end takes the whole
// string, a zero or negative one takes none, and MID$ with a start past the end gives an empty
// string.
TEST(Functions, Substrings) {
    const std::string text = "abcde";
    EXPECT_EQ(Machine::leftstr(text, 2), "ab");
    EXPECT_EQ(Machine::leftstr(text, 2.9), "ab");
    EXPECT_EQ(Machine::leftstr(text, 9), "abcde");
    EXPECT_EQ(Machine::leftstr(text, -1), "");
    EXPECT_EQ(Machine::rightstr("abc", 10), "abc");
    EXPECT_EQ(Machine::rightstr(text, 2), "de");
    EXPECT_EQ(Machine::rightstr(text, 0), "");
    EXPECT_EQ(Machine::midstr(text, 0, 2), "ab") << "a start below 1 counts as 1";
    EXPECT_EQ(Machine::midstr(text, 6, 1), "");
    EXPECT_EQ(Machine::midstr(text, 4, 2), "de");
    EXPECT_EQ(Machine::midstr(text, 4, 9), "de");
    EXPECT_EQ(Machine::midstr(text, 2, 0), "");
}

// VAL accepts a decimal number only when nothing follows it, so a trailing blank gives 0 while a
// leading one is skipped. A % sign starts hex, and a bad hex digit throws instead of giving 0.
TEST(Functions, Val) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"12 ", 0},
                 {" 12", 12},
                 {"1.5", 1.5},
                 {"-3", -3},
                 {"abc", 0},
                 {"", 0},
                 {"%FF", 255},
                 {"-%10", -16},
                 {"2e2", 200},
                 {"09", 9},
                 // Only decimal numbers are numbers.
                 {"nan", 0},
                 {"inf", 0},
                 {"-Infinity", 0},
                 {"NAN(1)", 0},
                 {"0x1A", 0},
                 {".5", 0.5},
                 {"5.", 5},
                 {"+-2", 0},
                 {"1e", 0},
                 {"1e+2", 100}};
    for (const auto& c : cases) EXPECT_EQ(Machine::val(c.text), c.value) << '"' << c.text << '"';
    EXPECT_THROW(Machine::val("%XY"), MachineError);
}

TEST(Functions, SetPrintSilentStoresTheLowByte) {
    TestMachine t;
    // 257.9 is cut to 257, whose low byte is 1.
    t.machine.setprintsilent(257.9);
    EXPECT_EQ(t.machine.printsilent, 1);
    t.machine.setprintsilent(0);
    EXPECT_EQ(t.machine.printsilent, 0);
}

}  // namespace
}  // namespace ulvora::testing
