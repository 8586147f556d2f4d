// INPUT: items of a typed line, quotes, commas, the retype loop of numbers.
#include <gtest/gtest.h>

#include "l10n/cp1250.h"
#include "support/scriptedhost.h"

namespace ulvora::testing {
namespace {

class InputTest : public ::testing::Test {
  protected:
    // The machine keeps its strings in the encoding that fromUtf8 produces, so the helper converts
    // both ways; the starting values keep and 42 show whether a call changed the variable at all.
    std::string str(std::uint8_t mode, std::string start = "keep") {
        std::string variable = fromUtf8(start);
        t.machine.inputstr(variable, mode);
        return toUtf8(variable);
    }
    double num(std::uint8_t mode, double start = 42) {
        double variable = start;
        t.machine.inputnum(variable, mode);
        return variable;
    }
    TestMachine t;
};

// Mode 0 reads a new line without a prompt and leaves the rest of it pending. Mode 1 hands out
// pending items silently and, once none are left, prompts on screen and by speech before asking.
// The blank before the comma stays part of the first item.
TEST_F(InputTest, ItemsOfOneLineAreHandedOutByModeOne) {
    t.host.feed({"jedna ,dva", "tri"});
    EXPECT_EQ(str(0), "jedna ");
    EXPECT_EQ(str(1), "dva");
    EXPECT_EQ(t.host.transcript, "") << "no prompt while items are pending";
    EXPECT_EQ(str(1), "tri");
    EXPECT_EQ(t.host.transcript, "Vlož data\n") << "mode 1 prompts before the dialog";
    EXPECT_EQ(t.speech.spoken, std::vector<std::string>{"Vlož data"});
}

// A closing quote ends an item even without a comma after it, and an unclosed quote runs to the
// end of the line.
TEST_F(InputTest, QuotedItemsKeepTheirCommas) {
    t.host.feed({"\"a, b\" , c", "\"x\"y", "\"open, ended"});
    EXPECT_EQ(str(0), "a, b");
    EXPECT_EQ(str(1), "c");
    EXPECT_EQ(str(0), "x");
    EXPECT_EQ(str(1), "y") << "text right after a closing quote is the next item";
    EXPECT_EQ(str(0), "open, ended");
}

TEST_F(InputTest, CommasBetweenItems) {
    t.host.feed({",zbytek", "a,,b", "a,,,b"});
    EXPECT_EQ(str(0), "") << "a leading comma gives an empty item";
    EXPECT_EQ(t.machine.inputbuffer, "zbytek") << "the rest stays pending";
    EXPECT_EQ(str(1), "zbytek");
    EXPECT_EQ(str(0), "a");
    EXPECT_EQ(str(1), "b") << "two commas are one separator";
    EXPECT_EQ(str(0), "a");
    EXPECT_EQ(str(1), "") << "three commas give one empty item";
    EXPECT_EQ(str(1), "b");
}

// An empty line and a blank one differ only for numbers: an empty line sets 0, while a blank one
// leaves the value, as does a dialog closed without OK (the nullopt line).
TEST_F(InputTest, EmptyAndBlankLinesAndClosedDialog) {
    t.host.feed({"", "   "});
    t.host.lines.emplace_back(std::nullopt);
    EXPECT_EQ(str(0), "keep") << "an empty line leaves a string unchanged";
    EXPECT_EQ(str(0), "keep") << "so does a blank one";
    EXPECT_EQ(str(0), "keep") << "and a dialog closed without OK";

    t.host.feed({"", "   "});
    t.host.lines.emplace_back(std::nullopt);
    EXPECT_EQ(num(0), 0) << "an empty line sets a number to 0";
    EXPECT_EQ(num(0), 42) << "a blank line leaves it";
    EXPECT_EQ(num(0), 42) << "so does a closed dialog";
}

// Each mode 0 call drops the item left pending from the line before; mode 2 drops it too and also
// prompts.
TEST_F(InputTest, ModeZeroAndTwoDiscardPendingItems) {
    t.host.feed({"a,b", "c", "d,e", "f"});
    EXPECT_EQ(str(0), "a");
    EXPECT_EQ(str(0), "c");
    EXPECT_EQ(str(0), "d");
    EXPECT_EQ(str(2), "f");
    EXPECT_EQ(t.host.transcript, "Vlož data\n");
}

// Blanks around a number are allowed and only the first item counts, so 7 ,8 gives 7 and ,9 gives
// the empty item's 0; every fed line is used up.
TEST_F(InputTest, NumbersConvertWithTheDecimalPoint) {
    const struct {
        const char* line;
        double value;
    } cases[] = {{"12", 12}, {" -2.5 ", -2.5}, {"+3", 3}, {"1e3", 1000}, {"7 ,8", 7}, {",9", 0}};
    for (const auto& c : cases) {
        t.host.feed({c.line});
        EXPECT_EQ(num(0), c.value) << c.line;
    }
    EXPECT_TRUE(t.host.lines.empty());
}

TEST_F(InputTest, AWordTypedForThisCallIsRetyped) {
    // languagebase 2000 selects the English texts, so the prompt reads Please retype; the word and
    // then the quoted number are each refused and retyped before 4 is taken.
    t.machine.languagebase = 2000;
    t.host.feed({"slovo", "\"5\"", "4"});
    EXPECT_EQ(num(0), 4);
    EXPECT_EQ(t.host.transcript, "Please retype\nPlease retype\n");
    EXPECT_EQ(t.speech.spoken, (std::vector<std::string>{"Please retype", "Please retype"}));
}

TEST_F(InputTest, NotANumberAndInfinityAreRetypedLikeWords) {
    t.machine.languagebase = 2000;
    t.host.feed({"nan", "inf", "-infinity", "1e999", "6"});
    EXPECT_EQ(num(0), 6);
    EXPECT_EQ(t.host.transcript, "Please retype\nPlease retype\nPlease retype\nPlease retype\n");
}

// Mode 1 takes slovo from the pending items; a word there is not retyped but read as 0, with no
// prompt and no dialog.
TEST_F(InputTest, AWordLeftFromAnEarlierLineGivesZeroSilently) {
    t.host.feed({"3,slovo"});
    EXPECT_EQ(num(0), 3);
    EXPECT_EQ(num(1), 0);
    EXPECT_EQ(t.host.transcript, "");
    EXPECT_TRUE(t.host.lines.empty()) << "no dialog was shown";
}

TEST_F(InputTest, TakekeysHandsOutAndEmptiesTheKeyBuffer) {
    EXPECT_EQ(t.machine.takekeys(), "");
    t.machine.keybuffer = "a";
    EXPECT_EQ(t.machine.takekeys(), "a");
    EXPECT_EQ(t.machine.keybuffer, "");
}

TEST_F(InputTest, KeysQueuedForLaterPausesDoNotOutliveTheRun) {
    // Quick presses during a pause: the first ends it, the others wait,
    // each in turn the key of the next pause.
    t.machine.keywait = true;
    for (const char* key : {"a", "b", "c", "d"}) t.machine.putkey(key);
    EXPECT_EQ(t.machine.takekeys(), "a");
    // The run ends here. The last key stays in keybuffer, as any key
    // pressed outside a pause does; the queue behind it is the old run's.
    t.machine.resetrun();
    EXPECT_FALSE(t.machine.keywait);
    EXPECT_EQ(t.machine.takekeys(), "b");
    EXPECT_EQ(t.machine.takekeys(), "");
}

}  // namespace
}  // namespace ulvora::testing
