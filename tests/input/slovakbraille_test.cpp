// The shipped Slovak Braille table against the Slovak six-dot Braille
// facts, its cells beside the Czech table's, and the game's words typed
// with it: the game is Czech whatever the interface language.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "input/brailletable.h"
#include "l10n/cp1250.h"
#include "program/examinetable.h"
#include "program/verbs.h"
#include "program/world.h"

namespace ulvora {
namespace {

BrailleTable shipped(const char* name) {
    BrailleTable table;
    std::string faults = "not loaded";
    EXPECT_NO_THROW(faults = table.loadbrailletable(std::string(ULVORA_RUN_DIR) + "/" + name));
    EXPECT_EQ(faults, "") << name << " has a faulty line";
    return table;
}

// Types the cells written as dot strings separated by blanks, "0" being the
// space chord, from a cleared prefix; the text typed, in UTF-8.
std::string type(BrailleTable& table, const std::string& cells) {
    table.brailleprefix.clear();
    std::istringstream in(cells);
    std::string typed;
    for (std::string cell; in >> cell;) typed += table.translatechord(cell == "0" ? " " : cell);
    return toUtf8(typed);
}

class SlovakBraille : public ::testing::Test {
  protected:
    BrailleTable slovak = shipped("slovak.ebt");
    BrailleTable czech = shipped("czech.ebt");
};

struct Fact {
    const char* text;
    const char* cells;
};

// clang-format off
const Fact kSlovakFacts[] = {
    // The Slovak letters, each alone.
    {"ä", "4"}, {"ĺ", "46"}, {"ľ", "456"}, {"ô", "23456"}, {"ŕ", "12356"},
    // w on the cell that is ř in Czech.
    {"w", "2456"},
    // Their capitals with the capital sign.
    {"Ä", "6 4"}, {"Ĺ", "6 46"}, {"Ľ", "6 456"}, {"Ô", "6 23456"}, {"Ŕ", "6 12356"}, {"W", "6 2456"},
    // The letters both languages share.
    {"abcdefghijklmnopqrstuvxyz", "1 12 14 145 15 124 1245 125 24 245 13 123 134 1345 135 1234 "
                                  "12345 1235 234 2345 136 1236 1346 13456 1356"},
    {"áčďéíňóšťúýž", "16 146 1456 345 34 1246 246 156 1256 346 12346 2346"},
    // ě keeps its Czech cell, which no Slovak letter has.
    {"ě", "126"},
    // Slovak punctuation: full stop 256, apostrophe 3.
    {". , ; : ? ! - ( ) \" ' / *", "256 0 2 0 23 0 25 0 26 0 235 0 36 0 236 0 356 0 2356 0 3 0 "
                                   "12456 0 35"},
    // Numbers; the letter sign 56 lets a to j follow a digit.
    {"0123456789", "3456 245 1 12 14 145 15 124 1245 125 24"},
    {"3a 3k 2,5 3.5", "3456 14 56 1 0 3456 14 13 0 3456 12 2 15 0 3456 14 256 15"},
    // The Czech letter sign 5: the Czech letters until the space.
    {"ř", "5 2456"}, {"ů", "5 23456"}, {"w", "5 12356"},
    {"příliš", "1234 5 2456 34 123 24 156"},
    {"kůň úpěl", "13 5 23456 1246 0 346 1234 126 123"},
    {"ř ô", "5 2456 0 23456"},  // the space ends the Czech letters
    // A pangram of the Slovak letters.
    {"Kŕdeľ šťastných ďatľov učí pri ústí Váhu mĺkveho koňa obhrýzať kôru a žrať čerstvé mäso.",
     "6 13 12356 145 15 456 0 156 1256 1 234 2345 1345 12346 14 125 0 1456 1 2345 456 135 1236 0 "
     "136 146 34 0 1234 1235 24 0 346 234 2345 34 0 6 1236 16 125 136 0 134 46 13 1236 15 125 135 "
     "0 13 135 1246 1 0 135 12 125 1235 12346 1356 1 1256 0 13 23456 1235 136 0 1 0 2346 1235 1 "
     "1256 0 146 15 1235 234 2345 1236 345 0 134 4 234 135 256"},
};

// Each cell on which the two tables differ: what it types in each.
struct Clash {
    const char* cell;
    const char* czech;
    const char* slovak;
};

const Clash kClashes[] = {
    {"2456",   "ř", "w"},
    {"23456",  "ů", "ô"},
    {"12356",  "w", "ŕ"},
    {"4",      "'", "ä"},
    {"3",      ".", "'"},
    {"256",    "+", "."},
    {"456",    "|", "ľ"},
    {"123456", "ľ", ""},
};
// clang-format on

TEST_F(SlovakBraille, TypesTheStandardsCells) {
    for (const Fact& f : kSlovakFacts) EXPECT_EQ(type(slovak, f.cells), f.text) << f.cells;
}

TEST_F(SlovakBraille, EachClashWithTheCzechTableGoesTheSlovakWay) {
    for (const Clash& c : kClashes) {
        EXPECT_EQ(type(czech, c.cell), c.czech) << c.cell;
        EXPECT_EQ(type(slovak, c.cell), c.slovak) << c.cell;
    }
}

TEST_F(SlovakBraille, DefinesItsPrefixes) {
    const char* const expected[][2] = {
        {"#cap", "6"}, {"#num", "3456"}, {"#let", "56"}, {"#cz", "5"}};
    ASSERT_EQ(slovak.prefixtable.size(), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        EXPECT_EQ(slovak.prefixtable[k].name, expected[k][0]);
        EXPECT_EQ(slovak.prefixtable[k].dots, expected[k][1]);
    }
}

TEST_F(SlovakBraille, NoChordIsDefinedTwiceInASection) {
    for (std::size_t i = 0; i < slovak.brailletable.size(); ++i) {
        for (std::size_t j = i + 1; j < slovak.brailletable.size(); ++j) {
            const auto& a = slovak.brailletable[i];
            const auto& b = slovak.brailletable[j];
            EXPECT_FALSE(a.section == b.section && a.dots == b.dots)
                << "section '" << a.section << "' dots " << a.dots;
        }
    }
    for (const auto& e : slovak.brailletable) {
        EXPECT_TRUE(e.haschord) << e.text;
        EXPECT_EQ(e.text.size(), 1u) << e.text;
    }
}

// The chords that type `word` (Windows-1250) with `table`, as a user would
// find them: each character from the active prefix's section if it has it,
// else after the prefix whose section has it; nothing when one cannot be
// typed at all.
std::optional<std::vector<std::string>> chordsfor(const BrailleTable& table,
                                                  const std::string& word) {
    std::vector<std::string> chords;
    std::string prefix;
    const auto find = [&table](const std::string& section, char c) -> const std::string* {
        for (const auto& e : table.brailletable)
            if (e.section == section && e.text == std::string(1, c)) return &e.dots;
        return nullptr;
    };
    for (const char c : word) {
        if (c == ' ') {
            chords.emplace_back(" ");
            prefix.clear();
            continue;
        }
        if (const std::string* dots = find(prefix, c)) {
            chords.push_back(*dots);
            continue;
        }
        bool found = false;
        for (const auto& p : table.prefixtable) {
            if (const std::string* dots = find(p.name, c)) {
                chords.push_back(p.dots);
                chords.push_back(*dots);
                prefix = p.name == "#cap" ? std::string() : p.name;
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    return chords;
}

std::vector<std::string> gamewords() {
    std::vector<std::string> words;
    for (const std::string_view word : program::verbwords()) words.emplace_back(word);
    for (const std::string_view name : program::kNameTable) words.emplace_back(name);
    for (const auto table : {program::examineTable(), program::takeRefusals()})
        for (const program::SceneryRow& row : table)
            for (const std::string_view noun : row.nouns)
                if (!noun.empty()) words.emplace_back(noun);
    return words;
}

TEST_F(SlovakBraille, EveryWordOfTheGamesVerbAndNounTablesCanBeTyped) {
    const std::vector<std::string> words = gamewords();
    ASSERT_GT(words.size(), 30u);
    bool needsczech = false;
    for (const std::string& word : words) {
        const std::string bytes = fromUtf8(word);
        const auto chords = chordsfor(slovak, bytes);
        ASSERT_TRUE(chords.has_value()) << word << " cannot be typed with the Slovak table";
        slovak.brailleprefix.clear();
        std::string typed;
        for (const std::string& chord : *chords) typed += slovak.translatechord(chord);
        EXPECT_EQ(toUtf8(typed), word);
        needsczech = needsczech || word.find("ř") != std::string::npos;
    }
    EXPECT_TRUE(needsczech) << "the game's words no longer need ř: this test checks less";
}

}  // namespace
}  // namespace ulvora
