#include "input/brailletable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/input/tempfolder.h"

namespace ulvora {
namespace {

struct Character {
    std::string section, text, dots;
    bool haschord = true;
    bool operator==(const Character&) const = default;
};
struct Prefix {
    std::string name, dots;
    bool operator==(const Prefix&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Character& c) {
    return out << "{" << c.section << "|" << c.text << "|" << c.dots << "|" << c.haschord << "}";
}
std::ostream& operator<<(std::ostream& out, const Prefix& p) {
    return out << "{" << p.name << "|" << p.dots << "}";
}

struct LoadCase {
    const char* name;
    std::string file;
    std::vector<Prefix> prefixes;
    std::vector<Character> characters;
};

const LoadCase kLoadCases[] = {
    {"LinesBeforeTheFirstHeaderIgnored",
     "a=1\n#cap=6\n[characters]\nb=12\n",
     {},
     {{"", "b", "12"}}},
    {"PrefixLinesAndRemarks",
     "[prefixes]\nremark\n\n#cap=46\n  #x=1\n#num=3456\n",
     {{"#cap", "46"}, {"#num", "3456"}},
     {}},
    {"OnlyRemarksLeaveNoPrefix", "[prefixes]\nthe capital sign\n\n", {}, {}},
    {"ALaterPrefixesSectionStartsAgain",
     "[prefixes]\n#a=1\n#b=2\n[characters]\nx=3\n[prefixes]\n#c=4\n",
     {{"#c", "4"}},
     {{"", "x", "3"}}},
    {"HashLineIsACharacterInCharacters",
     "[characters]\n#=3456\n#cap=6\n",
     {},
     {{"", "#", "3456"}, {"", "#cap", "6"}}},
    {"EmptyLinesSkippedInCharacters", "[characters]\n\na=1\n\n", {}, {{"", "a", "1"}}},
    {"PrefixSectionEntries", "[#cap]\nA=1\n", {}, {{"#cap", "A", "1"}}},
    {"OtherSectionSkipped", "[remarks]\na=1\n[characters]\nb=12\n", {}, {{"", "b", "12"}}},
    {"BlankAfterTheBracketNamesAnotherSection", "[characters] \na=1\n[prefixes]x\n#c=6\n", {}, {}},
    {"LineWithoutEquals",
     "[characters]\n12\nx y\n",
     {},
     {{"", "12", "12", false}, {"", "x y", "x y", false}}},
    {"FirstEqualsEndsTheText",
     "[characters]\na=b=1\n==2\n",
     {},
     {{"", "a", "b=1"}, {"", "", "=2"}}},
    {"FileOrderAcrossSections",
     "[characters]\na=1\n[#num]\n1=1\n[characters]\nb=12\n",
     {},
     {{"", "a", "1"}, {"#num", "1", "1"}, {"", "b", "12"}}},
    {"HeaderOnTheLastLineOpensNothing", "[characters]\na=1\n[#cap]", {}, {{"", "a", "1"}}},
    {"BareBracketIsAHeaderOfNoSection", "[characters]\na=1\n[\nb=12\n", {}, {{"", "a", "1"}}},
    {"NothingTrimmed", "[characters]\n a = 1 \n", {}, {{"", " a ", " 1 "}}},
    {"CrLfLineEnds",
     "[prefixes]\r\n#cap=6\r\n[characters]\r\na=1\r\n",
     {{"#cap", "6"}},
     {{"", "a", "1"}}},
    {"WindowsBytesKept", "[characters]\n\xe8=146\n", {}, {{"", "\xe8", "146"}}},
};

class BrailleTableLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(BrailleTableLoad, ReadsTheFileByItsRules) {
    const LoadCase& c = GetParam();
    inputtest::TempFolder folder;
    BrailleTable table;
    table.loadbrailletable(folder.write("t.ebt", c.file));
    std::vector<Prefix> prefixes;
    for (const auto& p : table.prefixtable) prefixes.push_back({p.name, p.dots});
    std::vector<Character> characters;
    for (const auto& e : table.brailletable) {
        characters.push_back({e.section, e.text, e.dots, e.haschord});
    }
    EXPECT_EQ(prefixes, c.prefixes);
    EXPECT_EQ(characters, c.characters);
}

INSTANTIATE_TEST_SUITE_P(Files, BrailleTableLoad, ::testing::ValuesIn(kLoadCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(BrailleTableLoad, KeepsEveryEntryPastTheClassicLimits) {
    std::string file = "[prefixes]\n";
    for (int k = 0; k < 12; ++k) file += "#p" + std::to_string(k) + "=" + std::to_string(k) + "\n";
    file += "[characters]\n";
    for (int k = 0; k < 300; ++k) file += "c" + std::to_string(k) + "=x" + std::to_string(k) + "\n";
    inputtest::TempFolder folder;
    BrailleTable table;
    table.loadbrailletable(folder.write("big.ebt", file));
    ASSERT_EQ(table.prefixtable.size(), 12u);
    ASSERT_EQ(table.brailletable.size(), 300u);
    EXPECT_EQ(table.prefixtable[11].name, "#p11");
    EXPECT_EQ(table.translatechord("x299"), "c299");
}

TEST(BrailleTableLoad, MissingFileEmptiesTheCharactersAndSaysFileNotFound) {
    inputtest::TempFolder folder;
    BrailleTable table;
    table.loadbrailletable(folder.write("t.ebt", "[characters]\na=1\n"));
    try {
        table.loadbrailletable(folder.path() / "czech.ebt");
        FAIL() << "no error";
    } catch (const BrailleTableError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_TRUE(table.brailletable.empty());
    EXPECT_EQ(table.translatechord("1"), "");
    EXPECT_EQ(table.translatechord(" "), " ");
}

// One chord typed after another: what each types, and the prefix after it.
struct Step {
    std::string dots;
    std::string text;
    std::string prefix;
};

struct ChordCase {
    const char* name;
    std::vector<Step> steps;
};

constexpr const char* kChordTable =
    "[prefixes]\n#cap=6\n#num=3456\n"
    "[characters]\na=1\nb=12\n#=3456\n#hash=2\n"
    "[#cap]\nA=1\n"
    "[#num]\n1=1\n2=12\n3=14\n";

const ChordCase kChordCases[] = {
    {"PlainLetter", {{"1", "a", ""}, {"12", "b", ""}}},
    {"CapitalForOneCharacter", {{"6", "", "#cap"}, {"1", "A", ""}, {"1", "a", ""}}},
    {"CapitalWithUndefinedChordStays", {{"6", "", "#cap"}, {"12", "", "#cap"}, {"1", "A", ""}}},
    {"OtherPrefixHoldsUntilSpace",
     {{"3456", "", "#num"},
      {"1", "1", "#num"},
      {"12", "2", "#num"},
      {"1", "1", "#num"},
      {" ", " ", ""},
      {"1", "a", ""}}},
    {"UndefinedChordKeepsOtherPrefix",
     {{"3456", "", "#num"}, {"2", "", "#num"}, {"14", "3", "#num"}}},
    {"PrefixReplacesPrefix", {{"3456", "", "#num"}, {"6", "", "#cap"}, {"1", "A", ""}}},
    {"CapitalReplacedByNumber", {{"6", "", "#cap"}, {"3456", "", "#num"}, {"1", "1", "#num"}}},
    {"PrefixWinsOverCharacterOfSameDots", {{"3456", "", "#num"}}},
    {"OnlyAPrefixSectionDefinesIt", {{"14", "", ""}}},
    {"HashLineOfCharactersTyped", {{"2", "#hash", ""}}},
    {"SpaceWithoutPrefix", {{" ", " ", ""}}},
    {"EmptyChordChangesNothing", {{"3456", "", "#num"}, {"", "", "#num"}, {"1", "1", "#num"}}},
    {"UnknownChord", {{"123456", "", ""}}},
};

class ChordTranslation : public ::testing::TestWithParam<ChordCase> {};

TEST_P(ChordTranslation, TypesAndKeepsThePrefix) {
    inputtest::TempFolder folder;
    BrailleTable table;
    table.loadbrailletable(folder.write("t.ebt", kChordTable));
    for (const Step& s : GetParam().steps) {
        EXPECT_EQ(table.translatechord(s.dots), s.text) << "chord '" << s.dots << "'";
        EXPECT_EQ(table.brailleprefix, s.prefix) << "after chord '" << s.dots << "'";
    }
}

INSTANTIATE_TEST_SUITE_P(Chords, ChordTranslation, ::testing::ValuesIn(kChordCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ChordTranslation, LineWithoutEqualsNeverMatches) {
    inputtest::TempFolder folder;
    BrailleTable table;
    table.loadbrailletable(folder.write("t.ebt", "[characters]\n12\n"));
    EXPECT_EQ(table.translatechord("12"), "");
}

TEST(ChordTranslation, PrefixSetFromOutsideIsHonoured) {
    // The input dialog restores its saved prefix before each translation.
    inputtest::TempFolder folder;
    BrailleTable table;
    table.loadbrailletable(folder.write("t.ebt", kChordTable));
    table.brailleprefix = "#cap";
    EXPECT_EQ(table.translatechord("1"), "A");
    EXPECT_EQ(table.brailleprefix, "");
}

}  // namespace
}  // namespace ulvora
