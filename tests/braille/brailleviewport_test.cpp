// The user's place on the display: the line shown, its window, and what a
// routing key over a cell touches.
#include "braille/brailleviewport.h"

#include <gtest/gtest.h>

#include <string>

namespace ulvora {
namespace {

std::u32string repeated(char32_t first, int count) {
    std::u32string text;
    for (int i = 0; i < count; ++i) text += static_cast<char32_t>(first + i % 26);
    return text;
}

const std::u32string kLong = repeated(U'a', 50);
const std::u32string kOther = repeated(U'A', 50);

PrintedLines printed() {
    return {{{U"první", 0}, {kLong, 2}}, 0, 2};
}

TEST(BrailleViewport, ARoutingKeyIsMappedThroughTheWindowOfTheLineItActsOn) {
    BrailleViewport viewport;
    viewport.setcells(10);
    viewport.setownline(kLong, 45);
    ASSERT_EQ(viewport.visible(), kLong.substr(40));
    EXPECT_EQ(viewport.route(3), (BrailleRoute{false, -1, 43}));
    // A new line replaces it before the key's turn: the key lands in the
    // new line, through the new line's window, never at the old window's
    // place in it.
    viewport.setownline(kOther, 5);
    EXPECT_EQ(viewport.visible(), kOther.substr(0, 10));
    EXPECT_EQ(viewport.visiblecursor(), 6);
    EXPECT_EQ(viewport.route(3), (BrailleRoute{false, -1, 3}));
    EXPECT_EQ(viewport.route(9), (BrailleRoute{false, -1, 9}));
}

TEST(BrailleViewport, PanningMovesTheWindowThatRoutingCountsFromAndTheSameLineKeepsIt) {
    BrailleViewport viewport;
    viewport.setcells(10);
    viewport.setownline(kLong, 2);
    ASSERT_TRUE(viewport.panright());
    ASSERT_TRUE(viewport.panright());
    EXPECT_EQ(viewport.visible(), kLong.substr(20, 10));
    EXPECT_EQ(viewport.visiblecursor(), 0);
    EXPECT_EQ(viewport.route(4).position, 24);
    // The view tells of its line again, unchanged: the user's window stays.
    viewport.setownline(kLong, 2);
    EXPECT_EQ(viewport.route(4).position, 24);
    // The cursor moved: the window follows it.
    viewport.setownline(kLong, 3);
    EXPECT_EQ(viewport.route(4).position, 4);
    // A display of another size starts from the cursor again.
    viewport.setownline(kLong, 47);
    viewport.setcells(20);
    EXPECT_EQ(viewport.visible(), kLong.substr(40) + std::u32string(10, U' '));
    EXPECT_EQ(viewport.visiblecursor(), 8);
}

TEST(BrailleViewport, OnAPrintedLineARoutingKeyNamesItsRowAndColumn) {
    BrailleViewport viewport;
    viewport.setcells(10);
    viewport.setownline(U"vstup", 5);
    const auto source = [] { return printed(); };
    ASSERT_TRUE(viewport.panbefore(source)) << "past the own line's start: the line before it";
    ASSERT_TRUE(viewport.reading());
    EXPECT_EQ(viewport.visible(), kLong.substr(40)) << "shown from its end";
    EXPECT_EQ(viewport.visiblecursor(), 0);
    EXPECT_EQ(viewport.route(2), (BrailleRoute{true, 2, 42}));
    ASSERT_TRUE(viewport.panleft());
    EXPECT_EQ(viewport.route(2), (BrailleRoute{true, 2, 32}));
    // The program prints on: the line being read stays under the fingers.
    viewport.setownline(U"jiný vstup", 0);
    EXPECT_EQ(viewport.route(2), (BrailleRoute{true, 2, 32}));
    ASSERT_TRUE(viewport.lineup(source));
    EXPECT_EQ(viewport.route(2), (BrailleRoute{true, 0, 2}));
    ASSERT_TRUE(viewport.linedown());
    EXPECT_EQ(viewport.visible(), kLong.substr(0, 10)) << "a line key shows a line from its start";
    ASSERT_TRUE(viewport.panafter());
    EXPECT_FALSE(viewport.reading());
    EXPECT_EQ(viewport.visible(), U"jiný vstup");
    EXPECT_EQ(viewport.route(2), (BrailleRoute{false, -1, 2}));
}

TEST(BrailleViewport, WithoutADisplayThereAreNoCells) {
    BrailleViewport viewport;
    viewport.setownline(kLong, 3);
    EXPECT_EQ(viewport.visible(), U"");
    EXPECT_EQ(viewport.visiblecursor(), 0);
    EXPECT_FALSE(viewport.panright());
    viewport.setcells(40);
    EXPECT_EQ(viewport.visible(), kLong.substr(0, 40));
    EXPECT_EQ(viewport.visiblecursor(), 4);
}

}  // namespace
}  // namespace ulvora
