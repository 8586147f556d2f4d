/*
 * Checks the eight 45-byte rows of charsettable and iscapital. For most rows, a named character
 * set, read through glibc's iconv or through the recode program, must turn the row back into the
 * accented letters, lower case before capital, followed by one last sign. Row 4 is checked on its
 * own, with its last byte compared as a number. iscapital(byte, row) must find capitals only at
 * the capital positions of that row, must follow ASCII below 128, and must find none above 127 for
 * a row outside 0 to 7.
 */
#include "input/charsettable.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/input/tempfolder.h"

namespace ulvora {
namespace {

// 22 pairs, small letter first: 44 letters, and each row adds one more byte.
constexpr const char* kLetters = "áÁäÄčČďĎéÉěĚíÍĺĹľĽňŇóÓôÔöÖŕŔřŘšŠťŤúÚůŮüÜýÝžŽ";

// The bytes in `charset`, as glibc's iconv reads them, in UTF-8.
std::string iconvToUtf8(const std::string& bytes, const char* charset) {
    const iconv_t cd = iconv_open("UTF-8", charset);
    // Errors come back as text, so they show up in the EXPECT_EQ that compares the result.
    if (cd == reinterpret_cast<iconv_t>(-1)) return "iconv has no " + std::string(charset);
    std::string in = bytes;
    // UTF-8 needs at most four bytes for a character, and each input byte yields at most one
    // character.
    std::string out(in.size() * 4, '\0');
    char* inp = in.data();
    char* outp = out.data();
    std::size_t inleft = in.size();
    std::size_t outleft = out.size();
    const std::size_t result = iconv(cd, &inp, &inleft, &outp, &outleft);
    iconv_close(cd);
    if (result == static_cast<std::size_t>(-1)) return "not convertible";
    // Keeps only the bytes iconv wrote.
    out.resize(out.size() - outleft);
    return out;
}

// The same through the recode program, for the sets glibc lacks.
std::string recodeToUtf8(const std::string& bytes, const char* charset) {
    inputtest::TempFolder folder;
    const auto file = folder.write("row", bytes);
    const std::string command = std::string("recode ") + charset + "..UTF-8 < " + file.string();
    // The deleter runs pclose on every return, so the recode process is always waited for.
    struct Closer {
        void operator()(std::FILE* f) const { pclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> pipe(popen(command.c_str(), "r"));
    if (!pipe) return "recode did not start";
    std::string out;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
        out.append(buffer, n);
    }
    return out;
}

struct RowCase {
    int row;
    const char* charset;
    bool recode;
    std::string utf8;  // what the 45 bytes of the row read as
};

// CP437 and ASCII lack most of these letters, so for those rows the expected text holds the plain
// forms.
const RowCase kRows[] = {
    {0, "KEYBCS2", true, std::string(kLetters) + "§"},
    {1, "CP852", false, std::string(kLetters) + "§"},
    {2, "CP1250", false, std::string(kLetters) + "§"},
    {3, "ISO-8859-2", false, std::string(kLetters) + "§"},
    {5, "MAC-CENTRALEUROPE", false, std::string(kLetters) + "§"},
    {6, "CP437", false, "áAäÄcCdDéÉeEíIlLlLnNóOôOöÖrRrRsStTúUuUüÜyYzZ¡"},
    {7, "ASCII", false, "aAaAcCdDeEeEiIlLlLnNoOoOoOrRrRsStTuUuUuUyYzZ "},
};

class CharsetRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(CharsetRow, ConvertsBackToTheLetters) {
    const RowCase& c = GetParam();
    // The cast is needed because row is an int, so that row 8 and -1 can also be tested below.
    const std::string& row = charsettable[static_cast<std::size_t>(c.row)];
    ASSERT_EQ(row.size(), 45u);
    EXPECT_EQ(c.recode ? recodeToUtf8(row, c.charset) : iconvToUtf8(row, c.charset), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Rows, CharsetRow, ::testing::ValuesIn(kRows),
                         [](const auto& p) { return "Row" + std::to_string(p.param.row); });

TEST(CharsetRow, KoiCsLettersConvertBackAndTheLastByteIs0x83) {
    const std::string& row = charsettable[4];
    ASSERT_EQ(row.size(), 45u);
    // Only the 44 letters are converted; the last byte is compared as a number.
    EXPECT_EQ(recodeToUtf8(row.substr(0, 44), "KOI-8_CS2"), kLetters);
    EXPECT_EQ(static_cast<unsigned char>(row[44]), 0x83);
}

TEST(IsCapital, AsciiAndWindows1250Examples) {
    struct {
        unsigned char c;
        bool capital;
    } const cases[] = {
        {'A', true},   {'Z', true}, {'a', false}, {'[', false}, {'@', false}, {0xC1, true},  // Á
        {0xE1, false},                                                                       // á
        {0xC8, true},                                                                        // Č
        {0x8E, true},                                                                        // Ž
        {0xE8, false},                                                                       // č
        {0x9E, false},                                                                       // ž
        {0xA7, false},                                                                       // §
        {0x80, false},  // €, no letter
        {0xDF, false},  // ß, not among the letters
    };
    // Row 2 is the CP1250 row in kRows, so the bytes are read as CP1250.
    for (const auto& c : cases) EXPECT_EQ(iscapital(c.c, 2), c.capital) << int{c.c};
}

TEST(IsCapital, EveryRowHasItsCapitalsAtEvenPositions) {
    for (int r = 0; r < 8; ++r) {
        const std::string& row = charsettable[static_cast<std::size_t>(r)];
        for (std::size_t k = 0; k < 44; ++k) {
            const auto c = static_cast<std::uint8_t>(row[k]);
            // k counts from 0, so odd k are positions 2, 4 and so on, the capital of each pair in
            // the row.
            const bool capital = k % 2 == 1;
            if (c >= 128) {
                EXPECT_EQ(iscapital(c, r), capital) << "row " << r << " position " << k + 1;
            } else {
                EXPECT_EQ(iscapital(c, r), c >= 'A' && c <= 'Z');
            }
        }
        // The 45th byte is never a capital.
        EXPECT_FALSE(iscapital(static_cast<std::uint8_t>(row[44]), r)) << "row " << r;
    }
}

TEST(IsCapital, UnknownRowFindsNoCapitalAboveAscii) {
    // For a row outside 0 to 7, no byte above 127 is a capital, while ASCII letters are still
    // classified.
    EXPECT_FALSE(iscapital(0xC1, 8));
    EXPECT_FALSE(iscapital(0xC1, -1));
    EXPECT_TRUE(iscapital('Q', 8));
}

}  // namespace
}  // namespace ulvora
