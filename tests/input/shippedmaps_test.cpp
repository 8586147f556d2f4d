// The keyboard maps that go with the program, as the start-up reads them
// from the run folder.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "input/keymap.h"
#include "l10n/cp1250.h"

namespace ulvora {
namespace {

// Every character that needs a spoken name: carriage return, space, the
// digits, the ASCII punctuation and the symbols of Windows-1250's upper half.
std::vector<int> namedcharacters() {
    std::vector<int> codes = {13, 32};
    for (int c = 33; c <= 64; ++c) codes.push_back(c);  // punctuation, digits
    for (int c = 91; c <= 96; ++c) codes.push_back(c);
    for (int c = 123; c <= 126; ++c) codes.push_back(c);
    // € ‚ „ … † ‡ ‰ ‹ ‘ ’ “ ” • – — ™ ›
    for (int c : {0x80, 0x82, 0x84, 0x85, 0x86, 0x87, 0x89, 0x8B, 0x91, 0x92, 0x93, 0x94, 0x95,
                  0x96, 0x97, 0x99, 0x9B}) {
        codes.push_back(c);
    }
    // no-break space ˇ ˘ ¤ ¦ § ¨ © « ¬ soft hyphen ® ° ± ˛ ´ µ ¶ · ¸ » ˝ × ÷ ˙
    for (int c : {0xA0, 0xA1, 0xA2, 0xA4, 0xA6, 0xA7, 0xA8, 0xA9, 0xAB, 0xAC, 0xAD, 0xAE, 0xB0,
                  0xB1, 0xB2, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xBB, 0xBD, 0xD7, 0xF7, 0xFF}) {
        codes.push_back(c);
    }
    return codes;
}

struct MapCase {
    const char* file;
    std::vector<std::pair<std::string, std::string>> names;  // character, name (UTF-8)
};

const MapCase kMaps[] = {
    {"czech.eky",
     {{" ", "mezera"},
      {"\r", "enter"},
      {",", "čárka"},
      {"§", "paragraf"},
      {"i", "měkké i"},
      {"Y", "tvrdé i"},
      {"ľ", "měkké el"},
      {"7", "sedm"}}},
    {"english.eky",
     {{" ", "space"}, {"\r", "enter"}, {",", "comma"}, {"§", "section sign"}, {"7", "seven"}}},
    {"slovak.eky",
     {{" ", "medzera"},
      {"\r", "enter"},
      {",", "čiarka"},
      {"§", "paragraf"},
      {"i", "mäkké i"},
      {"Y", "tvrdé i"},
      {"ä", "a s dvoma bodkami"},
      {"7", "sedem"}}},
};

class ShippedMap : public ::testing::TestWithParam<MapCase> {
  protected:
    void SetUp() override {
        ASSERT_NO_THROW(loadkeymap(std::string(ULVORA_RUN_DIR) + "/" + GetParam().file, keymap));
    }
    KeyMap keymap;
};

TEST_P(ShippedMap, NamesEveryPunctuationMarkSymbolAndDigit) {
    for (int c : namedcharacters()) {
        const std::string* name = keyname(keymap, static_cast<std::uint8_t>(c));
        ASSERT_NE(name, nullptr) << "no name for " << c;
        EXPECT_FALSE(name->empty()) << "empty name for " << c;
    }
}

TEST_P(ShippedMap, HasTheExpectedNames) {
    for (const auto& [character, name] : GetParam().names) {
        const std::string bytes = fromUtf8(character);
        ASSERT_EQ(bytes.size(), 1u);
        const std::string* found = keyname(keymap, static_cast<std::uint8_t>(bytes[0]));
        ASSERT_NE(found, nullptr) << character;
        EXPECT_EQ(toUtf8(*found), name);
    }
}

TEST_P(ShippedMap, EachCharacterOnceAndNoControlBytesInNames) {
    std::set<int> seen;
    for (const KeyMapEntry& e : keymap) {
        if (e.key == 0 && e.text.empty()) continue;  // unfilled entry
        EXPECT_TRUE(seen.insert(e.key).second) << "second line for " << int{e.key};
        for (char c : e.text) EXPECT_GE(static_cast<unsigned char>(c), 32) << int{e.key};
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedMap, ::testing::ValuesIn(kMaps), [](const auto& p) {
    const std::string file = p.param.file;
    return file.substr(0, file.find('.'));
});

}  // namespace
}  // namespace ulvora
