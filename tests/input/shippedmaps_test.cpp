// The keyboard maps that go with the program, as the start-up reads them
// from the run folder.
#include <espeak-ng/speak_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "input/keymap.h"
#include "l10n/cp1250.h"

namespace ulvora {
namespace {

// Every character that can reach speakkey: a key's characters in the input
// dialog (Escape, Tab, Enter, and Ctrl with a letter or a punctuation key
// give the control characters 1 to 31), a chord's text, or a character of a
// screen line. That is every byte of the code page but NUL, which speakkey
// takes for no text, and the five bytes the code page leaves unassigned,
// which no conversion into it produces.
std::vector<std::uint8_t> speakablecharacters() {
    std::vector<std::uint8_t> codes;
    for (int c = 1; c <= 255; ++c) {
        if (cp1250ToUnicode(static_cast<unsigned char>(c)) != U'\uFFFD')
            codes.push_back(static_cast<std::uint8_t>(c));
    }
    return codes;
}

// The bytes of a UTF-8 text's characters in the code page.
std::set<std::uint8_t> cp1250set(const std::string& utf8) {
    std::set<std::uint8_t> bytes;
    for (char c : fromUtf8(utf8)) bytes.insert(static_cast<std::uint8_t>(c));
    return bytes;
}

const std::string kAsciiLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

struct MapCase {
    const char* file;
    const char* voice;  // the espeak-ng voice of the map's language
    // The letters of the language: a voice of the language says each of
    // them by its own name, so the map may leave them out. Every other
    // character needs a name: a control character alone is silence, and a
    // voice says a foreign letter as it likes, if at all.
    std::string ownletters;
    std::vector<std::pair<std::string, std::string>> names;  // character, name (UTF-8)
};

const MapCase kMaps[] = {
    {"czech.eky",
     "cs",
     kAsciiLetters + "ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽáčďéěíňóřšťúůýž",
     {{" ", "mezera"},
      {"\r", "enter"},
      {"\x1b", "escape"},
      {"\t", "tabulátor"},
      {"\x01", "kontrol A"},
      {"\x1a", "kontrol Z"},
      {"\x08", "backspace"},
      {"\x7f", "delete"},
      {",", "čárka"},
      {"§", "paragraf"},
      {"i", "měkké i"},
      {"Y", "tvrdé i"},
      {"ľ", "měkké el"},
      {"ĺ", "dlouhé el"},
      {"7", "sedm"}}},
    {"english.eky",
     "en",
     kAsciiLetters,
     {{" ", "space"},
      {"\r", "enter"},
      {"\x1b", "escape"},
      {"\t", "tab"},
      {"\x01", "control A"},
      {"\x1f", "control underscore"},
      {",", "comma"},
      {"§", "section sign"},
      {"č", "c with caron"},
      {"Ů", "u with ring"},
      {"7", "seven"}}},
    {"slovak.eky",
     "sk",
     kAsciiLetters + "ÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽáäčďéíĺľňóôŕšťúýž",
     {{" ", "medzera"},
      {"\r", "enter"},
      {"\x1b", "eskejp"},
      {"\t", "tabulátor"},
      {"\x01", "kontrol A"},
      {",", "čiarka"},
      {"§", "paragraf"},
      {"i", "mäkké i"},
      {"Y", "tvrdé i"},
      {"ä", "a s dvoma bodkami"},
      {"ř", "er s mäkčeňom"},
      {"7", "sedem"}}},
};

// Test names show the file, not the case's bytes.
void PrintTo(const MapCase& map, std::ostream* os) {
    *os << map.file;
}

class ShippedMap : public ::testing::TestWithParam<MapCase> {
  protected:
    void SetUp() override {
        ASSERT_NO_THROW(loadkeymap(std::string(ULVORA_RUN_DIR) + "/" + GetParam().file, keymap));
    }

    // What speakkey says for the character: its name, or the character.
    std::string spoken(std::uint8_t c) const {
        const std::string* name = keyname(keymap, c);
        return name != nullptr ? *name : std::string(1, static_cast<char>(c));
    }

    KeyMap keymap;
};

TEST_P(ShippedMap, NamesEveryCharacterButTheLanguagesOwnLetters) {
    const std::set<std::uint8_t> ownletters = cp1250set(GetParam().ownletters);
    for (std::uint8_t c : speakablecharacters()) {
        if (ownletters.count(c) != 0) continue;
        const std::string* name = keyname(keymap, c);
        ASSERT_NE(name, nullptr) << "no name for " << int{c} << " "
                                 << toUtf8(std::string(1, static_cast<char>(c)));
        EXPECT_FALSE(name->empty()) << "empty name for " << int{c};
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

// espeak-ng in this process, synthesising into memory.
class Synthesiser {
  public:
    Synthesiser() {
        rate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate_ > 0) espeak_SetSynthCallback(&Synthesiser::take);
    }
    ~Synthesiser() {
        if (rate_ > 0) espeak_Terminate();
    }
    Synthesiser(const Synthesiser&) = delete;
    Synthesiser& operator=(const Synthesiser&) = delete;

    bool ready() const { return rate_ > 0; }
    int rate() const { return rate_; }
    bool setvoice(const char* name) { return espeak_SetVoiceByName(name) == EE_OK; }

    // How many samples of the text's audio are louder than a whisper
    // (about -30 dB of full scale).
    int loudsamples(const std::string& utf8) {
        int loud = 0;
        espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     &loud);
        return loud;
    }

  private:
    static int take(short* samples, int count, espeak_EVENT* events) {
        int& loud = *static_cast<int*>(events->user_data);
        for (int i = 0; i < count; ++i) {
            if (samples[i] > 1000 || samples[i] < -1000) ++loud;
        }
        return 0;
    }

    int rate_ = 0;
};

// espeak-ng starts once for all the maps: after an espeak_Terminate, a
// second initialisation's own terminate never returns (espeak-ng 1.51).
class HeardMap : public ShippedMap {
  protected:
    static void SetUpTestSuite() { espeak = std::make_unique<Synthesiser>(); }
    static void TearDownTestSuite() { espeak.reset(); }
    static inline std::unique_ptr<Synthesiser> espeak;
};

// Heard as the user hears it: a name the voice of the map's language reads
// as nothing (a lone accent mark, a control character, punctuation the
// voice skips) fails here, not only a missing one.
TEST_P(HeardMap, EveryCharacterIsHeardInTheMapsLanguage) {
    ASSERT_TRUE(espeak->ready()) << "espeak-ng did not start";
    ASSERT_TRUE(espeak->setvoice(GetParam().voice));
    // A hundredth of a second of sound: the shortest letter name ("ef")
    // has about five times that; a text read as nothing has none at all.
    const int audible = espeak->rate() / 100;
    for (std::uint8_t c : speakablecharacters()) {
        const std::string text = toUtf8(spoken(c));
        EXPECT_GE(espeak->loudsamples(text), audible) << int{c} << " said as \"" << text << "\"";
    }
}

std::string languagename(const ::testing::TestParamInfo<MapCase>& p) {
    const std::string file = p.param.file;
    return file.substr(0, file.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedMap, ::testing::ValuesIn(kMaps), languagename);
INSTANTIATE_TEST_SUITE_P(Languages, HeardMap, ::testing::ValuesIn(kMaps), languagename);

}  // namespace
}  // namespace ulvora
