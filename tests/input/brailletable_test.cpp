/*
 * Tests how BrailleTable reads a sectioned table file and types chords with it. loadbrailletable
 * fills prefixtable and brailletable in file order and returns a report of faulty lines, empty
 * when there are none; it throws BrailleTableError when the path is missing or is not a regular
 * file. translatechord looks a dot string up against those entries and reads and updates
 * brailleprefix, so each chord's result depends on the chords typed before it. The tests flatten
 * the loaded entries into plain structs and compare them with the expected vectors.
 */
#include "input/brailletable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/input/tempfolder.h"
#include "tests/support/child.h"

namespace ulvora {
namespace {

// Mirrors a loaded character entry as plain strings so EXPECT_EQ can compare whole vectors;
// haschord defaults to true, so only cases for lines without "=" need to spell it out.
struct Character {
    std::string section, text, dots;
    bool haschord = true;
    bool operator==(const Character&) const = default;
};
struct Prefix {
    std::string name, dots;
    bool operator==(const Prefix&) const = default;
};

// Lets gtest print the differing entries when a vector comparison fails.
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

// Worked examples of the rules: "a=b=1" splits at the first "=" into text "a" and dots "b=1". "12"
// without "=" becomes text and dots "12" with haschord false. A "#" line counts as a prefix only
// under [prefixes]. "[characters] ", with its trailing blank, names a different section, so its
// lines are skipped. Blanks and CR bytes are kept as they are, except for CR at a line end.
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
    // The fault report is ignored here; the fault test below checks it.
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

// The case's name becomes the gtest name, so each file rule shows up on its own in the results.
INSTANTIATE_TEST_SUITE_P(Files, BrailleTableLoad, ::testing::ValuesIn(kLoadCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The 300 characters also show that the lookup compares the dots as written: "x299" is not a digit
// chord, yet it still finds "c299".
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
    // A first successful load, so the test can show that the failed load below empties the list
    // instead of leaving the old entries in place.
    table.loadbrailletable(folder.write("t.ebt", "[characters]\na=1\n"));
    try {
        table.loadbrailletable(folder.path() / "czech.ebt");
        FAIL() << "no error";
    } catch (const BrailleTableError& e) {
        EXPECT_EQ(e.what(), (folder.path() / "czech.ebt").string() + ": File not found");
    }
    EXPECT_TRUE(table.brailletable.empty());
    // Once the characters are gone, chord "1" types nothing, but the space chord still types a
    // space.
    EXPECT_EQ(table.translatechord("1"), "");
    EXPECT_EQ(table.translatechord(" "), " ");
}

// Tables that are not what they should be. The load goes on by the file's
// rules, and what is wrong is told once: the file, the line and the reason,
// short and without control bytes. Nothing blocks (a child with a limit).
// All the bytes of a literal, NUL bytes included.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
    // The length comes from the array size, not from strlen, so embedded NUL bytes are kept; N - 1
    // drops only the terminating NUL.
    return std::string(literal, N - 1);
}

// characters is the brailletable size after the load; faulty lines are still kept as entries. In
// the "no equals" case, for example, a, "b 12", c and A give 4.
struct FaultCase {
    const char* what;
    std::string file;
    std::string report;  // after the file's name
    std::size_t characters;
};

// The report is the file's path followed by the reason. Only the first faulty line is quoted, the
// others are counted, a long line is cut to 40 characters plus "...", and control bytes show as \x
// escapes.
TEST(BrailleTableLoad, FaultsAreReportedOnceNamingTheFileTheLineAndTheReason) {
    const FaultCase cases[] = {
        {"good", "[prefixes]\nremark\n#cap=46\n[characters]\na=1\n", "", 1},
        {"garbage",
         bytes("\x7f\x00"
               "ELF\x02\x01\n\x00\x00=12\n"),
         ": defines no characters", 0},
        {"garbage in a section", bytes("[characters]\na=1\n\x01\x00=\xff\n"),
         ", line 3: '\\x01\\x00=\u02d9' holds a control character", 2},
        {"no equals", "[characters]\na=1\nb 12\nc=21\n[#cap]\nA=7\n",
         ", line 3: 'b 12' has no \"=\", so it defines no chord (and 2 more faulty lines)", 4},
        {"dots out of order", "[prefixes]\n#num=3465\n[characters]\na=1\n",
         ", line 2: '#num=3465' defines no chord: the dots after \"=\" must be digits 1 to 6 "
         "in ascending order",
         1},
        {"a ten-megabyte line", "[characters]\n" + std::string(10'000'000, 'a') + "\nb=2\n",
         ", line 2: '" + std::string(40, 'a') + "...' has no \"=\", so it defines no chord", 2},
    };
    // Each case gets its own folder, so no file from one case is left behind for the next.
    for (const FaultCase& c : cases) {
        inputtest::TempFolder folder;
        const std::filesystem::path file = folder.write("t.ebt", c.file);
        BrailleTable table;
        // A good file must report the empty string, with no path in front of it.
        EXPECT_EQ(table.loadbrailletable(file), c.report.empty() ? "" : file.string() + c.report)
            << c.what;
        EXPECT_EQ(table.brailletable.size(), c.characters) << c.what;
    }
}

// A ten-million-byte header is used as the section of 1000 entries; comparing the addresses of
// str() shows that they all share one stored string.
TEST(BrailleTableLoad, ALongSectionHeaderIsKeptOnceForAllItsEntries) {
    const std::string name = "#" + std::string(10'000'000, 'n');
    std::string file = "[prefixes]\n" + name + "=3456\n[" + name + "]\n";
    for (int k = 0; k < 1000; ++k) file += "x=1\n";
    inputtest::TempFolder folder;
    BrailleTable table;
    EXPECT_EQ(table.loadbrailletable(folder.write("t.ebt", file)), "");
    ASSERT_EQ(table.brailletable.size(), 1000u);
    for (const BrailleCharacterEntry& e : table.brailletable) {
        ASSERT_EQ(&e.section.str(), &table.brailletable.front().section.str())
            << "each entry holds a copy of the header";
    }
    // A prefix's chord types nothing; it only sets the prefix, and the next "1" then types the "x"
    // of that prefix's section.
    EXPECT_EQ(table.translatechord("3456"), "");
    EXPECT_EQ(table.translatechord("1"), "x") << "the section is still the prefix's";
}

TEST(BrailleTableLoad, AFifoOrADeviceIsNotReadAndDoesNotBlock) {
    inputtest::TempFolder folder;
    // A FIFO, and a symlink to /dev/zero, which the load follows to the device; both must be
    // refused before anything is read from them.
    ASSERT_EQ(::mkfifo((folder.path() / "fifo.ebt").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder.path() / "zero.ebt");
    for (const char* name : {"fifo.ebt", "zero.ebt"}) {
        const std::filesystem::path file = folder.path() / name;
        // The lambda returns the error text, or "loaded", so the parent can compare the outcome as
        // a string.
        const auto message = testing::inChild([&file] {
            BrailleTable table;
            try {
                table.loadbrailletable(file);
            } catch (const BrailleTableError& e) {
                return std::string(e.what());
            }
            return std::string("loaded");
        });
        EXPECT_EQ(message, file.string() + ": Not a regular file") << name;
    }
}

// One chord typed after another: what each types, and the prefix after it.
struct Step {
    // dots is the chord given to translatechord, text the expected output, and prefix the expected
    // brailleprefix afterwards.
    std::string dots;
    std::string text;
    std::string prefix;
};

struct ChordCase {
    const char* name;
    std::vector<Step> steps;
};

// 3456 is both the #num prefix and the "#" character, so the prefix's priority can be tested; 14
// is defined only in [#num].
constexpr const char* kChordTable =
    "[prefixes]\n#cap=6\n#num=3456\n"
    "[characters]\na=1\nb=12\n#=3456\n#hash=2\n"
    "[#cap]\nA=1\n"
    "[#num]\n1=1\n2=12\n3=14\n";

// #cap lasts for one typed character, and an undefined chord does not use it up. #num holds until
// the space chord, which types a space and clears it. The empty chord changes nothing.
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
    // A new table for each case, so the prefix starts out empty.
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
    // The line's dots are "12", but haschord is false, so chord "12" finds nothing.
    table.loadbrailletable(folder.write("t.ebt", "[characters]\n12\n"));
    EXPECT_EQ(table.translatechord("12"), "");
}

TEST(ChordTranslation, PrefixSetFromOutsideIsHonoured) {
    // The input dialog restores its saved prefix before each translation.
    inputtest::TempFolder folder;
    BrailleTable table;
    table.loadbrailletable(folder.write("t.ebt", kChordTable));
    // Set directly; translating "1" uses #cap and then clears it.
    table.brailleprefix = "#cap";
    EXPECT_EQ(table.translatechord("1"), "A");
    EXPECT_EQ(table.brailleprefix, "");
}

}  // namespace
}  // namespace ulvora
