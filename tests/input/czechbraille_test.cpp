// The shipped Czech Braille table against the Czech six-dot Braille facts:
// what each sequence of chords types, from a cleared prefix.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "input/brailletable.h"
#include "l10n/cp1250.h"

namespace ulvora {
namespace {

class CzechBraille : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string faults = "not loaded";
        ASSERT_NO_THROW(faults =
                            table.loadbrailletable(std::string(ULVORA_RUN_DIR) + "/czech.ebt"));
        ASSERT_EQ(faults, "") << "the shipped table has a faulty line";
    }

    // Types the cells written as dot strings separated by blanks, "0" being
    // the space chord, and returns the text typed, in UTF-8.
    std::string type(const std::string& cells) {
        table.brailleprefix.clear();
        std::istringstream in(cells);
        std::string typed;
        for (std::string cell; in >> cell;) typed += table.translatechord(cell == "0" ? " " : cell);
        return toUtf8(typed);
    }

    BrailleTable table;
};

struct Fact {
    const char* text;
    const char* cells;
};

// clang-format off
const Fact kFacts[] = {
    // Letters a-z; w on 12356.
    {"abcdefghijklmnopqrstuvwxyz", "1 12 14 145 15 124 1245 125 24 245 13 123 134 1345 135 1234 "
                                   "12345 1235 234 2345 136 1236 12356 1346 13456 1356"},
    // Czech accented letters; ř on 2456; ľ from the Czech table, ĺ from the Slovak one.
    {"áčďéěíňóřšťúůýž", "16 146 1456 345 126 34 1246 246 2456 156 1256 346 23456 12346 2346"},
    {"ľĺ", "123456 46"},
    // One capital: sign 6.
    {"Ahoj", "6 1 125 135 245"},
    {"A", "6 1"},
    {"Řeka ŘEKA", "6 2456 15 13 1 0 56 2456 15 13 1"},
    // A whole word in capitals: 56, until the space; 5 back to lower case.
    {"AHOJ SVĚTE", "56 1 125 135 245 0 56 234 1236 126 2345 15"},
    {"ABCdef", "56 1 12 14 5 145 15 124"},
    {"ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽĽĹ", "56 16 146 1456 345 126 34 1246 246 2456 156 1256 346 23456 12346 2346 "
                         "123456 46"},
    {"QWXYZ", "56 12345 12356 1346 13456 1356"},
    // Numbers: sign 3456, digits on a-j, "," and "." inside, again after "-".
    {"0123456789", "3456 245 1 12 14 145 15 124 1245 125 24"},
    {"12 3a 3.5 2,5 12-15", "3456 1 12 0 3456 14 5 1 0 3456 14 3 15 0 3456 12 2 15 0 "
                            "3456 1 12 36 3456 1 15"},
    {"3k", "3456 14 13"},
    {"x1", "1346 3456 1"},
    // Punctuation.
    {". , ; : ? ! - ( ) \" ' /", "3 0 2 0 23 0 25 0 26 0 235 0 36 0 236 0 356 0 2356 0 4 0 12456"},
    {"*+|", "35 256 456"},
    // Signs written with dot 6 first ("[" cannot be a line of the file).
    {"]_^", "6 356 6 36 6 45"},
};
// clang-format on

TEST_F(CzechBraille, TypesTheStandardsCells) {
    for (const Fact& f : kFacts) EXPECT_EQ(type(f.cells), f.text) << f.cells;
}

TEST_F(CzechBraille, TypesAPangramChordByChord) {
    const std::string cells =
        "6 1234 2456 34 123 24 156 0 "               // Příliš
        "2346 123 136 1256 135 136 146 13 12346 0 "  // žluťoučký
        "13 23456 1246 0 "                           // kůň
        "346 1234 126 123 0 "                        // úpěl
        "1456 16 12 15 123 234 13 345 0 "            // ďábelské
        "246 145 13456 2 0 "                         // ódy,
        "3456 12 245 12 124 3";                      // 2026.
    EXPECT_EQ(type(cells), "Příliš žluťoučký kůň úpěl ďábelské ódy, 2026.");
}

TEST_F(CzechBraille, DefinesTheFourPrefixes) {
    ASSERT_EQ(table.prefixtable.size(), 4u);
    const char* const expected[][2] = {
        {"#cap", "6"}, {"#caps", "56"}, {"#num", "3456"}, {"#let", "5"}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(table.prefixtable[k].name, expected[k][0]);
        EXPECT_EQ(table.prefixtable[k].dots, expected[k][1]);
    }
}

TEST_F(CzechBraille, NoChordIsDefinedTwiceInASection) {
    for (std::size_t i = 0; i < table.brailletable.size(); ++i) {
        for (std::size_t j = i + 1; j < table.brailletable.size(); ++j) {
            const auto& a = table.brailletable[i];
            const auto& b = table.brailletable[j];
            EXPECT_FALSE(a.section == b.section && a.dots == b.dots)
                << "section '" << a.section << "' dots " << a.dots;
        }
    }
    for (const auto& e : table.brailletable) {
        EXPECT_TRUE(e.haschord) << e.text;
        EXPECT_EQ(e.text.size(), 1u) << e.text;
    }
}

}  // namespace
}  // namespace ulvora
