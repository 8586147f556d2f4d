#include "input/keymap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/input/tempfolder.h"

namespace ulvora {
namespace {

using Entries = std::vector<std::pair<int, std::string>>;

struct KeyMapCase {
    const char* name;
    std::string file;
    Entries entries;    // the table's first entries after the load
    std::string error;  // the load's message, empty when it succeeds
};

const KeyMapCase kCases[] = {
    {"FileOrder", "32=mezera\n13=enter\n", {{32, "mezera"}, {13, "enter"}}, ""},
    {"EmptyName", "65=\n", {{65, ""}}, ""},
    {"FurtherEqualsKept", "61=rovná se = x\n", {{61, "rovná se = x"}}, ""},
    {"LowEightBits", "288=a\n", {{32, "a"}}, ""},
    {"NegativeWraps", "-1=a\n", {{255, "a"}}, ""},
    {"PlusSign", "+65=a\n", {{65, "a"}}, ""},
    {"LeadingBlanksOfTheNumber", "  32=a\n", {{32, "a"}}, ""},
    {"NothingTrimmedFromTheName", "32= a \n", {{32, " a "}}, ""},
    {"EmptyLinesLeaveNoGap", "\n32=a\n\n\n13=b\n\n", {{32, "a"}, {13, "b"}}, ""},
    {"CrLfLineEnds", "32=a\r\n13=b\r\n", {{32, "a"}, {13, "b"}}, ""},
    {"LastLineWithoutEnd", "32=a\n13=b", {{32, "a"}, {13, "b"}}, ""},
    {"SmallestInteger", "-2147483648=a\n", {{0, "a"}}, ""},
    {"HighByteName", "232=\xe8\n", {{232, "\xe8"}}, ""},
    {"BlankAfterNumber", "32=a\n13 =b\n9=c\n", {{32, "a"}}, "'13 ' is not a valid integer value"},
    {"NotANumber", "x=a\n", {}, "'x' is not a valid integer value"},
    {"EmptyNumber", "32=a\n=b\n", {{32, "a"}}, "'' is not a valid integer value"},
    {"LineWithoutEquals", "65\n", {}, "'65' is not a valid integer value"},
    {"HexadecimalRefused", "$20=a\n", {}, "'$20' is not a valid integer value"},
    {"SignAlone", "-=a\n", {}, "'-' is not a valid integer value"},
    {"BeyondInteger", "2147483648=a\n", {}, "'2147483648' is not a valid integer value"},
};

class KeyMapLoad : public ::testing::TestWithParam<KeyMapCase> {};

TEST_P(KeyMapLoad, FillsTheTableOrStopsWithTheMessage) {
    const KeyMapCase& c = GetParam();
    inputtest::TempFolder folder;
    KeyMap keymap;
    std::string error;
    try {
        loadkeymap(folder.write("test.eky", c.file), keymap);
    } catch (const KeyMapError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, c.error);
    for (std::size_t k = 0; k < keymap.size(); ++k) {
        const auto [key, text] =
            k < c.entries.size() ? c.entries[k] : std::pair<int, std::string>{};
        EXPECT_EQ(keymap[k].key, key) << "entry " << k;
        EXPECT_EQ(keymap[k].text, text) << "entry " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, KeyMapLoad, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(KeyMap, MissingFileLeavesTheTableAsItWas) {
    inputtest::TempFolder folder;
    KeyMap keymap;
    keymap[0] = {32, "mezera"};
    try {
        loadkeymap(folder.path() / "none.eky", keymap);
        FAIL() << "no error";
    } catch (const KeyMapError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_EQ(keymap[0].key, 32);
    EXPECT_EQ(keymap[0].text, "mezera");
}

TEST(KeyMap, AFolderInPlaceOfTheFileIsAccessDenied) {
    inputtest::TempFolder folder;
    KeyMap keymap;
    try {
        loadkeymap(folder.path(), keymap);
        FAIL() << "no error";
    } catch (const KeyMapError& e) {
        EXPECT_STREQ(e.what(), "File access denied");
    }
}

TEST(KeyMap, EntryCountWrapsAfter256Lines) {
    std::string file;
    for (int k = 0; k < 257; ++k) file += std::to_string(k) + "=n" + std::to_string(k) + "\n";
    inputtest::TempFolder folder;
    KeyMap keymap;
    loadkeymap(folder.write("big.eky", file), keymap);
    EXPECT_EQ(keymap[0].key, 0);  // line 257, number 256
    EXPECT_EQ(keymap[0].text, "n256");
    EXPECT_EQ(keymap[1].key, 1);
    EXPECT_EQ(keymap[255].text, "n255");
}

TEST(KeyMap, KeynameTakesTheFirstEntryOfTheKey) {
    inputtest::TempFolder folder;
    KeyMap keymap;
    loadkeymap(folder.write("t.eky", "13=enter\n65=first\n321=second\n"), keymap);
    ASSERT_NE(keyname(keymap, 65), nullptr);
    EXPECT_EQ(*keyname(keymap, 65), "first");
    ASSERT_NE(keyname(keymap, 13), nullptr);
    EXPECT_EQ(*keyname(keymap, 13), "enter");
    EXPECT_EQ(keyname(keymap, 66), nullptr);
}

}  // namespace
}  // namespace ulvora
