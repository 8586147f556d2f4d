// The string table, the language list and the Windows-1250 codec.
#include "l10n/strings.h"

#include <gtest/gtest.h>

#include "l10n/cp1250.h"

namespace ulvora {
namespace {

// Looks up the entry through TResourceLocalizer::getstring and turns its Windows-1250 bytes into
// UTF-8, so that every expectation here can be written as a UTF-8 literal.
std::string text(int base, int n) {
    return toUtf8(TResourceLocalizer::getstring(base, n));
}

TEST(Strings, LookupByBaseAndNumber) {
    EXPECT_EQ(text(1000, 0), "Čeština");
    EXPECT_EQ(text(2000, 42), "Can't find the file");
    EXPECT_EQ(text(3000, 44), "Prosím prepíš");
    EXPECT_EQ(text(1000, 25), "hotovo");
    EXPECT_EQ(text(2000, 46), "&Braille keyboard");
    EXPECT_EQ(text(3000, 43), "Nie je možné nájsť hlas, uvedený v ini súbore:");
    for (int base : {1000, 2000, 3000}) {
        // Numbers 0 through 46 must be filled for each of the three bases. Streaming base + n
        // names the failing id, for example 2046.
        for (int n = 0; n <= 46; ++n) EXPECT_FALSE(text(base, n).empty()) << base + n;
    }
}

TEST(Strings, MissingIdsGiveTheEmptyText) {
    // 2000+47 is one past the range filled above. The others are a negative number, two bases with
    // no language (4000 and 1500) and id 0. Each one gives the empty text rather than failing.
    for (auto [base, n] : {std::pair{2000, 47}, {2000, -1}, {4000, 1}, {1500, 1}, {0, 0}}) {
        EXPECT_EQ(text(base, n), "") << base << "+" << n;
    }
}

TEST(Strings, ABaseFromTheSettingsFileIsUsedUnchanged) {
    // The lookup is by id: base 1010 and string 25 is id 1035.
    EXPECT_EQ(text(1010, 25), text(1000, 35));
    EXPECT_EQ(text(1010, 25), "O progr&amu");
    // 1990 + 10 is id 2000, the first string of the next base. 1990 + 57 is id 2047, which is
    // empty as in the missing-ids test.
    EXPECT_EQ(text(1990, 10), text(2000, 0));
    EXPECT_EQ(text(1990, 57), "") << "id 2047";
}

TEST(Strings, LanguageListInProbingOrder) {
    const auto languages = TResourceLocalizer::getlanguages();
    // The list's order is checked as given: Czech at base 1000 first, English second, base 3000
    // last.
    ASSERT_EQ(languages.size(), 3u);
    EXPECT_EQ(toUtf8(languages[0].name), "Čeština");
    EXPECT_EQ(languages[0].base, 1000);
    EXPECT_EQ(toUtf8(languages[1].name), "English");
    EXPECT_EQ(languages[2].base, 3000);
}

TEST(Cp1250, CzechAndSlovakLettersAreSingleBytes) {
    const std::string utf8 = "Příliš žluťoučký kůň úpěl ďábelské ódy; ľ ĺ ŕ ô ä";
    const std::string bytes = fromUtf8(utf8);
    // The sentence is 49 characters long, counting spaces and punctuation. Each one, accented or
    // not, becomes exactly one byte.
    EXPECT_EQ(bytes.size(), 49u) << "one byte per letter";
    EXPECT_EQ(static_cast<unsigned char>(fromUtf8("č")[0]), 0xE8);
    EXPECT_EQ(static_cast<unsigned char>(fromUtf8("Š")[0]), 0x8A);
    // Decoding returns the exact input, so each of these letters maps both ways.
    EXPECT_EQ(toUtf8(bytes), utf8);
    EXPECT_EQ(fromUtf8("日本"), "??") << "characters the code page lacks";
    // A lead byte with its continuation missing gives a single '?'.
    EXPECT_EQ(fromUtf8("\xC3"), "?") << "a cut sequence";
    // A byte the code page leaves unassigned decodes to U+FFFD, the replacement character, written
    // as its three UTF-8 bytes.
    EXPECT_EQ(toUtf8("\x81"), "\xEF\xBF\xBD") << "an unassigned byte";
}

TEST(Cp1250, MalformedSequencesBecomeQuestionMarks) {
    const struct {
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {"a\xC0\xAE"
         "b",
         "a?b"},                    // overlong "."
        {"\xE0\x80\xAF", "?"},      // overlong "/"
        {"\xF0\x80\x80\xAE", "?"},  // overlong "." in four bytes
        {"\xC1\xBF", "?"},          // overlong DEL
        {"\xED\xA0\x80", "?"},      // a surrogate
        {"\xF4\x90\x80\x80", "?"},  // beyond U+10FFFF
        {"\xC2\xA0", "\xA0"},       // the smallest two-byte form is fine
        {"\xE2\x82\xAC", "\x80"},   // the euro sign
    };
    // A rejected sequence gives one '?' in place of all its bytes, and the ASCII around it is
    // kept, as the first case shows.
    for (const auto& c : cases) EXPECT_EQ(fromUtf8(c.utf8), c.bytes) << c.utf8;
}

}  // namespace
}  // namespace ulvora
