/*
 * Tests for loadkeymap and keyname. Each case writes its bytes into a fresh TempFolder, loads the
 * file into a KeyMap, and compares two things: the KeyMapError text, which is the file's path
 * followed by a case-specific suffix, and every entry of the table in order. Loads that might hang
 * run through testing::inChild, which returns no value when the child blocks or fails. Further
 * tests cover a table left as it was, the entry index wrapping after 256 lines, and keyname
 * picking the earliest matching entry.
 */
#include "input/keymap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/input/tempfolder.h"
#include "tests/support/child.h"

namespace ulvora {
namespace {

using Entries = std::vector<std::pair<int, std::string>>;

struct KeyMapCase {
    const char* name;
    std::string file;
    Entries entries;    // the table's first entries after the load
    std::string error;  // the load's message after the file's name, empty when it succeeds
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
    {"BlankAfterNumber",
     "32=a\n13 =b\n9=c\n",
     {{32, "a"}},
     ", line 2: '13 ' is not a valid integer value"},
    {"NotANumber", "x=a\n", {}, ", line 1: 'x' is not a valid integer value"},
    {"EmptyNumber", "32=a\n=b\n", {{32, "a"}}, ", line 2: '' is not a valid integer value"},
    {"LineWithoutEquals", "65\n", {}, ", line 1: '65' is not a valid integer value"},
    {"HexadecimalRefused", "$20=a\n", {}, ", line 1: '$20' is not a valid integer value"},
    {"SignAlone", "-=a\n", {}, ", line 1: '-' is not a valid integer value"},
    {"BeyondInteger", "2147483648=a\n", {}, ", line 1: '2147483648' is not a valid integer value"},
};

class KeyMapLoad : public ::testing::TestWithParam<KeyMapCase> {};

TEST_P(KeyMapLoad, FillsTheTableOrStopsWithTheMessage) {
    const KeyMapCase& c = GetParam();
    inputtest::TempFolder folder;
    KeyMap keymap;
    std::string error;
    const std::filesystem::path file = folder.write("test.eky", c.file);
    try {
        loadkeymap(file, keymap);
    } catch (const KeyMapError& e) {
        error = e.what();
    }
    // A case with an empty error expects no exception, so the message must stay empty. Otherwise
    // the full message is the path followed by the case's suffix.
    EXPECT_EQ(error, c.error.empty() ? "" : file.string() + c.error);
    // The loop walks the whole table, not only the listed entries. Entries past c.entries are
    // compared with a default pair {0, ""}, so a load must leave every other entry unfilled.
    for (std::size_t k = 0; k < keymap.size(); ++k) {
        const auto [key, text] =
            k < c.entries.size() ? c.entries[k] : std::pair<int, std::string>{};
        EXPECT_EQ(keymap[k].key, key) << "entry " << k;
        EXPECT_EQ(keymap[k].text, text) << "entry " << k;
    }
}

// Tests are named after the case's name field.
INSTANTIATE_TEST_SUITE_P(Files, KeyMapLoad, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(KeyMap, MissingFileLeavesTheTableAsItWas) {
    inputtest::TempFolder folder;
    KeyMap keymap;
    // The table is filled beforehand, so a load that cleared it before opening the file would fail
    // the checks below.
    keymap[0] = {32, "mezera"};
    try {
        loadkeymap(folder.path() / "none.eky", keymap);
        FAIL() << "no error";
    } catch (const KeyMapError& e) {
        EXPECT_EQ(e.what(), (folder.path() / "none.eky").string() + ": File not found");
    }
    EXPECT_EQ(keymap[0].key, 32);
    EXPECT_EQ(keymap[0].text, "mezera");
}

TEST(KeyMap, AFolderInPlaceOfTheFileIsAccessDenied) {
    inputtest::TempFolder folder;
    KeyMap keymap;
    try {
        // The folder path itself is passed in place of a file.
        loadkeymap(folder.path(), keymap);
        FAIL() << "no error";
    } catch (const KeyMapError& e) {
        EXPECT_EQ(e.what(), folder.path().string() + ": File access denied");
    }
}

// Files that are not what a keyboard map should be: the message names the
// file, the line and the reason, stays short and holds no control bytes,
// and nothing blocks (each load runs in a child with a time limit).
struct BadFileCase {
    const char* what;
    std::function<std::filesystem::path(const inputtest::TempFolder&)> make;
    std::string message;  // after the file's name
};

TEST(KeyMap, BadFilesGiveAShortMessageNamingTheFileLineAndReason) {
    const BadFileCase cases[] = {
        {"a ten-megabyte line without \"=\"",
         [](const inputtest::TempFolder& f) {
             // The expected message quotes only the first 40 characters of the line, followed by
             // "...". The message therefore stays short however long the line is.
             return f.write("long.eky", "32=a\n" + std::string(10'000'000, '9') + "\n");
         },
         ", line 2: '" + std::string(40, '9') + "...' is not a valid integer value"},
        {"garbage",
         [](const inputtest::TempFolder& f) {
             // The explicit length of 7 keeps the embedded NUL bytes, which the literal alone
             // would cut off at the first one.
             return f.write("garbage.eky", std::string("\x01\x00\xff\x00=\x02\x00", 7));
         },
         ", line 1: '\\x01\\x00\u02d9\\x00' is not a valid integer value"},
        {"a FIFO",
         [](const inputtest::TempFolder& f) {
             ::mkfifo((f.path() / "fifo.eky").c_str(), 0600);
             // Nothing ever opens the FIFO for writing, so an open that waited for a writer would
             // never return.
             return f.path() / "fifo.eky";
         },
         ": Not a regular file"},
        {"a link to a device node",
         [](const inputtest::TempFolder& f) {
             // The link's name ends in .eky, yet the expected message reports its target as not a
             // regular file. The check therefore looks past the link.
             std::filesystem::create_symlink("/dev/zero", f.path() / "zero.eky");
             return f.path() / "zero.eky";
         },
         ": Not a regular file"},
    };
    for (const BadFileCase& c : cases) {
        inputtest::TempFolder folder;
        const std::filesystem::path file = c.make(folder);
        const auto message = testing::inChild([&file] {
            KeyMap keymap;
            try {
                loadkeymap(file, keymap);
            } catch (const KeyMapError& e) {
                return std::string(e.what());
            }
            return std::string("loaded");
        });
        // An empty result means the child hit its time limit or did not finish normally.
        ASSERT_TRUE(message) << c.what << ": the load blocked or failed";
        EXPECT_EQ(*message, file.string() + c.message) << c.what;
    }
}

TEST(KeyMap, EntryCountWrapsAfter256Lines) {
    std::string file;
    // There are 257 lines here, numbered 0 to 256, with each line's name being n followed by its
    // number.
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
    // 321 = 256 + 65 is stored as key 65, so two entries share that key. keyname must return the
    // earlier one, "first".
    loadkeymap(folder.write("t.eky", "13=enter\n65=first\n321=second\n"), keymap);
    ASSERT_NE(keyname(keymap, 65), nullptr);
    EXPECT_EQ(*keyname(keymap, 65), "first");
    ASSERT_NE(keyname(keymap, 13), nullptr);
    EXPECT_EQ(*keyname(keymap, 13), "enter");
    // No line maps 66, so keyname returns null rather than an empty name.
    EXPECT_EQ(keyname(keymap, 66), nullptr);
}

}  // namespace
}  // namespace ulvora
