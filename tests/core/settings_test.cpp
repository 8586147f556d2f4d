/*
 * Exercises the settings file through one temporary folder per test: each test writes raw bytes
 * with spit, opens a SettingsFile over them, calls the readers and writers from the settings
 * headers, and compares the exact bytes read back with slurp. SetUp makes a fresh folder and
 * TearDown deletes it, so no test sees another's file. The expectations fix how values are parsed
 * and defaulted, how a write edits only its own line and keeps every other byte, how failures are
 * reported without leaving temporary files, and how text sizes, contrast, echo and voice values
 * are stepped and clamped. SaverTest builds on the fixture and blocks and frees the file's folder
 * to check how a saver reports failures.
 */
#include "app/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/settingsfile.h"
#include "app/settingssaver.h"
#include "app/voicesteps.h"

namespace fs = std::filesystem;
using ulvora::SettingsFile;

namespace {

// Reads the whole file in binary mode so carriage returns reach the comparisons unchanged; a
// missing file yields an empty string because the unopened stream reads nothing.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes in binary mode so line ends are stored exactly as given; the temporary stream is flushed
// and closed at the end of the statement, before any SettingsFile opens the path.
void spit(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

class SettingsTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::path(testing::TempDir()) / "settings-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place inside pattern's buffer, which is why
        // folder_ is taken from pattern only after the call; a null result ends the test through
        // ASSERT_NE.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    // Owner permissions are added back before removal so remove_all can enter and delete
    // everything; errors go to ignored so a failing cleanup reports nothing.
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder_, ignored);
    }

    fs::path iniPath() const { return folder_ / "ulvora.ini"; }
    // Writes the content first and only then constructs the SettingsFile, so the file sees the
    // prepared bytes.
    SettingsFile fileWith(const std::string& content) const {
        spit(iniPath(), content);
        return SettingsFile(iniPath());
    }
    std::string content() const { return slurp(iniPath()); }
    // Directory order is unspecified, so callers either expect a single name or sort the list
    // first.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Unique per test: created by SetUp and deleted with its contents by TearDown.
    fs::path folder_;
};

// Each pass removes the ini first so both passes are a first start; the expected bytes show that
// only voiceallowed, set to whether an engine exists, is written, while the other values come back
// as defaults without being stored.
TEST_F(SettingsTest, FirstStartWritesOnlyWhetherAnEngineCanSpeak) {
    for (const bool engine : {false, true}) {
        SCOPED_TRACE(engine ? "with an engine" : "without an engine");
        fs::remove(iniPath());
        SettingsFile file(iniPath());
        const auto loaded = ulvora::loadsettings(file, engine);

        EXPECT_EQ(loaded.voiceallowed, engine);
        EXPECT_TRUE(loaded.ulvorasounds);
        EXPECT_EQ(loaded.sndvolume, 0);
        EXPECT_FALSE(loaded.braillekeys);
        EXPECT_FALSE(loaded.sapi5);
        EXPECT_EQ(content(), std::string("[voice]\nvoiceallowed=") + (engine ? "1" : "0") + "\n");
    }
}

// A missing file reads as language 1000, speech allowed and a voice with volume 255, and exists()
// stays false afterward, so these readers do not create the file.
TEST_F(SettingsTest, ReadersOfAMissingFileGetDefaultsAndCreateNothing) {
    SettingsFile file(iniPath());
    EXPECT_EQ(ulvora::readlanguage(file), 1000);
    EXPECT_TRUE(ulvora::readspeechallowed(file));
    const auto voice = ulvora::readvoicesettings(file);
    EXPECT_EQ(voice.person, "");
    EXPECT_EQ(voice.pitch, 0);
    EXPECT_EQ(voice.speed, 0);
    EXPECT_EQ(voice.volume, 255);
    EXPECT_FALSE(file.exists());
}

// Section and key names differ in case from those loadsettings asks for, lines end in CRLF, and
// sndvolume is hexadecimal: 0x10 reads as 16.
TEST_F(SettingsTest, LoadSettingsReadsEveryKeyOfAnExistingFile) {
    auto file = fileWith(
        "[VOICE]\r\nvoiceallowed=0\r\nSAPI5=1\r\n"
        "[Sounds]\r\nUlvoraSounds=0\r\nsndvolume=0x10\r\n"
        "[keyboard]\r\nbraillekeys=1\r\n");
    const auto loaded = ulvora::loadsettings(file, true);
    EXPECT_FALSE(loaded.voiceallowed);
    EXPECT_FALSE(loaded.ulvorasounds);
    EXPECT_EQ(loaded.sndvolume, 16);
    EXPECT_TRUE(loaded.braillekeys);
    EXPECT_TRUE(loaded.sapi5);
}

// A value that is not an integer falls back to the reader's default: sndvolume gives 0 and
// voiceallowed gives true even though the engine argument is false, so for an existing file the
// engine flag is not the fallback.
TEST_F(SettingsTest, AWordWhereANumberBelongsReadsAsTheDefault) {
    auto file = fileWith("[sounds]\nsndvolume=loud\n[voice]\nvoiceallowed=yes\n");
    const auto loaded = ulvora::loadsettings(file, false);
    EXPECT_EQ(loaded.sndvolume, 0);
    EXPECT_TRUE(loaded.voiceallowed);
}

TEST_F(SettingsTest, IntegerValues) {
    struct Case {
        const char* value;
        int expected;
    };
    // Every case is read with the fallback 77, which no valid case produces, so a parse failure is
    // told apart from a parsed value. Accepted are one optional sign, a 0x or 0X prefix,
    // surrounding spaces or tabs and double quotes around the number; rejected are trailing text,
    // inner spaces, doubled signs, a prefix with no digits, decimals and anything outside the
    // 32-bit signed range, where 0x80000000 does not wrap to a negative.
    const Case cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+5", 5},
        {"0x10", 16},
        {"0X1f", 31},
        {"-0x10", -16},
        {"  12\t", 12},
        {"\"3\"", 3},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"0", 0},
        // Not integers: the default.
        {"", 77},
        {"word", 77},
        {"12abc", 77},
        {"1 2", 77},
        {"0x", 77},
        {"0xG", 77},
        {"--5", 77},
        {"+-5", 77},
        {"-", 77},
        {"2147483648", 77},
        {"0x80000000", 77},
        {"1.5", 77},
    };
    // fileWith rewrites the same file on each pass, and the trace names the value so a failing
    // case can be identified.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("value \"") + c.value + "\"");
        const auto file = fileWith(std::string("[s]\nn=") + c.value + "\n");
        EXPECT_EQ(file.readInteger("s", "n", 77), c.expected);
    }
}

TEST_F(SettingsTest, BooleansAreIntegersAndAnythingButZeroIsTrue) {
    struct Case {
        const char* value;
        bool fallback;
        bool expected;
    };
    // readBool parses the value as an integer, so 0 and 0x0 are false and any other integer,
    // negative included, is true; text that is no integer returns the fallback, which is why word
    // gives true in one case and false in the other.
    const Case cases[] = {
        {"0", true, false},   {"1", false, true},   {"2", false, true},     {"-1", false, true},
        {"0x0", true, false}, {"word", true, true}, {"word", false, false}, {"", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("value \"") + c.value + "\"");
        const auto file = fileWith(std::string("[s]\nb=") + c.value + "\n");
        EXPECT_EQ(file.readBool("s", "b", c.fallback), c.expected);
    }
}

// The value 2 loads as true and savesettings stores it as 1; because the file has only a voice
// section, the sounds and keyboard sections are appended in that order, holding the loaded
// defaults 1 and 0.
TEST_F(SettingsTest, AnUnusualTrueIsWrittenBackAsOne) {
    auto file = fileWith("[voice]\nvoiceallowed=2\n");
    const auto loaded = ulvora::loadsettings(file, false);
    ASSERT_TRUE(loaded.voiceallowed);
    ulvora::savesettings(file, loaded.voiceallowed, loaded.ulvorasounds, loaded.sndvolume,
                         loaded.braillekeys);
    EXPECT_EQ(content(),
              "[voice]\nvoiceallowed=1\n[sounds]\nulvorasounds=1\nsndvolume=0\n"
              "[keyboard]\nbraillekeys=0\n");
}

// Existing keys are rewritten where they stand even though the file puts keyboard before sounds,
// and the missing ulvorasounds is appended to the end of the existing sounds section instead of a
// new one.
TEST_F(SettingsTest, SaveSettingsWritesAllFourKeysWithCurrentValues) {
    auto file =
        fileWith("[voice]\nvoiceallowed=1\n[keyboard]\nbraillekeys=0\n[sounds]\nsndvolume=-100\n");
    ulvora::savesettings(file, false, false, -2500, true);
    EXPECT_EQ(content(),
              "[voice]\nvoiceallowed=0\n[keyboard]\nbraillekeys=1\n"
              "[sounds]\nsndvolume=-2500\nulvorasounds=0\n");
    const auto loaded = ulvora::loadsettings(file, true);
    EXPECT_FALSE(loaded.voiceallowed);
    EXPECT_FALSE(loaded.ulvorasounds);
    EXPECT_EQ(loaded.sndvolume, -2500);
    EXPECT_TRUE(loaded.braillekeys);
    // The file was replaced whole; nothing was left beside it.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"ulvora.ini"});
}

// The hand-written file tests the matching rules: orphan=1 comes before any header and so belongs
// to no section; the header [ Sounds ] matches despite its inner spaces and trailing words; the
// padded UlvoraSounds line matches without case and is rewritten trimmed, in its own spelling and
// with its CRLF; only the first of the two sounds sections is used.
TEST_F(SettingsTest, AWriteChangesOneKeyAndKeepsEverythingElse) {
    auto file = fileWith(
        "; written by hand\r\n"
        "orphan=1\r\n"
        "[Environment]\r\n"
        "Language = 2000\r\n"
        "\r\n"
        "[ Sounds ] trailing words\r\n"
        "  UlvoraSounds = 1  \r\n"
        "not an entry\r\n"
        "sndvolume=-300\r\n"
        "\r\n"
        "[keyboard]\r\n"
        "braillekeys=1\r\n"
        "[sounds]\r\n"
        "ulvorasounds=1\r\n");
    file.writeBool("sounds", "ulvorasounds", false);
    // A new key in an existing section, found here through SOUNDS without case, goes after
    // sndvolume=-300 and before the blank line, and takes the file's CRLF line end.
    file.writeInteger("SOUNDS", "extra", 5);
    // Only the written line changed and one line was added; every other
    // line kept its bytes, its line end included.
    EXPECT_EQ(content(),
              "; written by hand\r\n"
              "orphan=1\r\n"
              "[Environment]\r\n"
              "Language = 2000\r\n"
              "\r\n"
              "[ Sounds ] trailing words\r\n"
              "UlvoraSounds=0\r\n"
              "not an entry\r\n"
              "sndvolume=-300\r\n"
              "extra=5\r\n"
              "\r\n"
              "[keyboard]\r\n"
              "braillekeys=1\r\n"
              "[sounds]\r\n"
              "ulvorasounds=1\r\n");
    // Spaces around the equals sign are trimmed, so Language = 2000 reads as 2000.
    EXPECT_EQ(ulvora::readlanguage(file), 2000);
    EXPECT_EQ(file.readInteger("sounds", "extra", 0), 5);
    // The fallback none comes back because orphan sits above every header, outside environment.
    EXPECT_EQ(file.readString("environment", "orphan", "none"), "none");
}

// In the case [Voice]\npitch=1\r the lone carriage return is part of the value, so the line end
// added after it is CRLF although the file's first line ends in LF: a plain LF would turn that CR
// into a CRLF line end and drop it from the value.
TEST_F(SettingsTest, WritingAKeyLeavesEveryOtherLineByteForByte) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        // A value ending in a lone carriage return keeps it, and its meaning.
        {"[Voice]\npitch=1\r\r\n", "[Voice]\npitch=1\r\r\nspeed=3\n"},
        {"[Voice]\r\npitch=1\r\r\n", "[Voice]\r\npitch=1\r\r\nspeed=3\r\n"},
        // Mixed line ends stay mixed; the new line takes the file's first kind.
        {"[Voice]\r\nperson=Jana\npitch=2\r\n", "[Voice]\r\nperson=Jana\npitch=2\r\nspeed=3\r\n"},
        // A last line without a line end gains one, and nothing else changes.
        {"[Voice]\npitch=2", "[Voice]\npitch=2\nspeed=3\n"},
        {"[sounds]\nx=1", "[sounds]\nx=1\n[Voice]\nspeed=3\n"},
        {"[Voice]\npitch=1\r", "[Voice]\npitch=1\r\r\nspeed=3\n"},
        // The written line keeps its own line end.
        {"[Voice]\r\nspeed=1\r\npitch=1\r\r\n", "[Voice]\r\nspeed=3\r\npitch=1\r\r\n"},
        {"[Voice]\nspeed=1", "[Voice]\nspeed=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.before)));
        auto file = fileWith(c.before);
        // Reading pitch before the write captures the value, lone CR included, that must survive
        // the edit.
        const int pitch = file.readInteger("Voice", "pitch", 77);
        file.writeInteger("Voice", "speed", 3);
        EXPECT_EQ(content(), c.after);
        // The same pitch afterward shows that the bytes kept on its line still mean the same
        // value.
        EXPECT_EQ(file.readInteger("Voice", "pitch", 77), pitch);
        EXPECT_EQ(file.readInteger("Voice", "speed", 77), 3);
    }
}

// writesapi5 spells its key SAPI5, as the next test shows, yet the existing sapi5 line is updated
// in place and keeps its lowercase spelling instead of gaining a second entry.
TEST_F(SettingsTest, KeysMatchingWithoutCaseStayOneEntry) {
    auto file = fileWith("[voice]\nvoiceallowed=1\nsapi5=0\n");
    ulvora::writesapi5(file, true);
    EXPECT_EQ(content(), "[voice]\nvoiceallowed=1\nsapi5=1\n");
    EXPECT_TRUE(ulvora::loadsettings(file, false).sapi5);
}

// With no file, the section and key are created in the writer's own spelling, Voice and SAPI5.
TEST_F(SettingsTest, NewSectionsAreSpelledAsTheWriterSpellsThem) {
    SettingsFile file(iniPath());
    ulvora::writesapi5(file, true);
    EXPECT_EQ(content(), "[Voice]\nSAPI5=1\n");
}

// After a first start has written [voice], later writers that ask for Voice add their keys to that
// section, so no second voice section appears; the appended lines follow the order of the writes.
TEST_F(SettingsTest, VoiceKeysJoinTheVoiceSectionOfTheFirstStart) {
    SettingsFile file(iniPath());
    ulvora::loadsettings(file, true);
    ulvora::writevoicesettings(file, {"Eliška", -3, 7, 200});
    ulvora::writesapi5(file, false);
    EXPECT_EQ(content(),
              "[voice]\nvoiceallowed=1\nperson=Eliška\npitch=-3\nspeed=7\nvolume=200\n"
              "SAPI5=0\n");
    const auto voice = ulvora::readvoicesettings(file);
    EXPECT_EQ(voice.person, "Eliška");
    EXPECT_EQ(voice.pitch, -3);
    EXPECT_EQ(voice.speed, 7);
    EXPECT_EQ(voice.volume, 200);
}

// readlanguage returns 1000 while the key is absent; writelanguage appends an environment section
// at the end because none exists.
TEST_F(SettingsTest, LanguageRoundTrips) {
    auto file = fileWith("[sounds]\nsndvolume=0\n");
    EXPECT_EQ(ulvora::readlanguage(file), 1000);
    ulvora::writelanguage(file, 3000);
    EXPECT_EQ(ulvora::readlanguage(file), 3000);
    EXPECT_EQ(content(), "[sounds]\nsndvolume=0\n[environment]\nlanguage=3000\n");
}

// screenreader is absent both here and after a first start, so it reads false; the first write
// appends the key to the end of the sounds section and the second changes that line in place.
TEST_F(SettingsTest, TheScreenReaderSettingIsOffUntilWrittenAndRoundTrips) {
    auto file = fileWith("[sounds]\nulvorasounds=0\nsndvolume=-200\n");
    EXPECT_FALSE(ulvora::loadsettings(file, true).screenreader);
    ulvora::writescreenreader(file, true);
    EXPECT_EQ(content(), "[sounds]\nulvorasounds=0\nsndvolume=-200\nscreenreader=1\n");
    const auto on = ulvora::loadsettings(file, true);
    EXPECT_TRUE(on.screenreader);
    EXPECT_FALSE(on.ulvorasounds) << "the other keys of the section are read as before";
    EXPECT_EQ(on.sndvolume, -200);
    ulvora::writescreenreader(file, false);
    EXPECT_FALSE(ulvora::loadsettings(file, true).screenreader);
    EXPECT_EQ(content(), "[sounds]\nulvorasounds=0\nsndvolume=-200\nscreenreader=0\n");

    fs::remove(iniPath());
    SettingsFile first(iniPath());
    EXPECT_FALSE(ulvora::loadsettings(first, true).screenreader) << "off at the first start";
}

// A 3043-byte name (2040 + 3 + 1000) is stored whole, but readers return at most its first 2047
// bytes; a 2047-byte value reads back unchanged, so the limit includes 2047.
TEST_F(SettingsTest, LongTextsAreWrittenWholeAndReadUpTo2047Characters) {
    // Bytes of the 8-bit character set pass through untouched.
    const std::string name = std::string(2040, 'a') + "\xE8\x9A\xED" + std::string(1000, 'b');
    SettingsFile file(iniPath());
    file.writeString("Voice", "person", name);
    EXPECT_EQ(content(), "[Voice]\nperson=" + name + "\n");
    EXPECT_EQ(ulvora::readvoicesettings(file).person, name.substr(0, 2047));

    file.writeString("Voice", "person", name.substr(0, 2047));
    EXPECT_EQ(file.readString("Voice", "person", ""), name.substr(0, 2047));
}

// Only the file's own extension is replaced, or .ini appended when it has none: dots in folder
// names such as ulvora.d or ulvora-1.7 stay as they are, and a bare file name gives a bare result.
TEST_F(SettingsTest, SettingsPathIsTheExecutableWithIniExtension) {
    struct Case {
        const char* executable;
        const char* expected;
    };
    const Case cases[] = {
        {"/opt/ulvora/ulvora", "/opt/ulvora/ulvora.ini"},
        {"/home/jana/games/basic.exe", "/home/jana/games/basic.ini"},
        {"/srv/ulvora.d/game.exe", "/srv/ulvora.d/game.ini"},
        {"/srv/ulvora-1.7/ulvora", "/srv/ulvora-1.7/ulvora.ini"},
        {"basic.exe", "basic.ini"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ulvora::settingsPathFor(c.executable), fs::path(c.expected)) << c.executable;
    }
}

// Three paths cannot be created: one whose folder is a plain file, one whose folder does not
// exist, and one taken by a folder. Reading each still gives the default 1000, while writing
// throws a runtime_error whose message contains the path.
TEST_F(SettingsTest, AFileThatCannotBeWrittenThrows) {
    spit(folder_ / "plain", "x");
    fs::create_directory(folder_ / "taken.ini");
    const fs::path unwritable[] = {
        folder_ / "plain" / "ulvora.ini",    // its folder is a file
        folder_ / "missing" / "ulvora.ini",  // its folder does not exist
        folder_ / "taken.ini",               // a folder stands in its place
    };
    for (const auto& path : unwritable) {
        SCOPED_TRACE(path.string());
        SettingsFile file(path);
        EXPECT_EQ(ulvora::readlanguage(file), 1000);
        try {
            file.writeInteger("environment", "language", 2000);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos)
                << error.what();
        }
    }
    // No temporary file was left behind.
    auto names = folderEntries();
    // Sorting makes the comparison independent of directory order; only the two prepared entries
    // remain, so neither a temporary file nor the missing folder was created.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"plain", "taken.ini"}));
}

// A file size limit stops every writer, root included.
TEST_F(SettingsTest, AWriteThatFailsHalfwayThrowsAndKeepsTheFile) {
    // The file is 28 bytes, under the 40-byte limit set below, while the rewrite needs 28 + 8 for
    // [Voice]\n + 108 for the person line = 144 bytes, so the write fails partway.
    auto file = fileWith("[environment]\nlanguage=2000\n");
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that passing the limit makes the write fail with an error instead of
    // ending the test process; the old handler is kept for restoring.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, which the process may raise back to old without privileges.
    small.rlim_cur = 40;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    try {
        file.writeString("Voice", "person", std::string(100, 'a'));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        // The file the user knows, not the temporary file that failed.
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write " + iniPath().string() + ": File too large");
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the handler are restored before any check, so later writes in this process are
    // not cut short.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(content(), "[environment]\nlanguage=2000\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"ulvora.ini"}) << "no temporary file left";
}

// Links that point at each other cannot be read by anyone, root included.
TEST_F(SettingsTest, AFileThatCannotBeReadGivesDefaultsAndIsNotOverwritten) {
    // The two links point at each other, so opening either fails with too many levels of symbolic
    // links.
    fs::create_symlink("other.ini", iniPath());
    fs::create_symlink("ulvora.ini", folder_ / "other.ini");
    SettingsFile file(iniPath());
    // An unreadable file reads as defaults, but a write refuses to replace it and throws with the
    // read error, so both links survive.
    EXPECT_EQ(ulvora::readlanguage(file), 1000);
    try {
        ulvora::writesapi5(file, true);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  iniPath().string() + ": cannot be read: Too many levels of symbolic links");
    }
    EXPECT_TRUE(fs::is_symlink(iniPath()));
    EXPECT_TRUE(fs::is_symlink(folder_ / "other.ini"));
    EXPECT_EQ(folderEntries().size(), 2u);
}

// Each refused argument would change the file's structure if written: a newline in a value starts
// new lines, an equals sign in a key splits it, a closing bracket ends the header early, and a
// name of a single space gives an empty header. Each throws invalid_argument and the file keeps
// its bytes.
TEST_F(SettingsTest, ValuesThatWouldBreakTheFileAreRefused) {
    auto file = fileWith("[Voice]\nperson=Jana\n");
    EXPECT_THROW(file.writeString("Voice", "person", "Jana\n[environment]\nlanguage=3000"),
                 std::invalid_argument);
    EXPECT_THROW(file.writeString("Voice", "per=son", "x"), std::invalid_argument);
    EXPECT_THROW(file.writeString("Vo]ice", "person", "x"), std::invalid_argument);
    EXPECT_THROW(file.writeString(" ", "person", "x"), std::invalid_argument);
    EXPECT_EQ(content(), "[Voice]\nperson=Jana\n");
}

// The write replaces the link's target, real.ini, so the link stays a link and the target now
// holds voiceallowed=0, which readspeechallowed reads as false.
TEST_F(SettingsTest, AWriteThroughALinkReplacesTheFileItPointsAt) {
    spit(folder_ / "real.ini", "[voice]\nvoiceallowed=1\n");
    fs::create_symlink("real.ini", iniPath());
    SettingsFile file(iniPath());
    ulvora::savesettings(file, false, true, 0, false);
    EXPECT_TRUE(fs::is_symlink(iniPath()));
    EXPECT_FALSE(ulvora::readspeechallowed(SettingsFile(folder_ / "real.ini")));
}

}  // namespace

// The sizes offered end at the largest that fits, which is always reached;
// a size that is no step, or beyond it, is the default.
TEST(TextSizes, TheStepsEndAtTheLargestThatFits) {
    using ulvora::textsizestep;
    using ulvora::textsizesteps;
    // As the cases show, steps come from 100, 125, 150, 175, 200, 250, 300, 400 and 500, cut at
    // largest, with largest itself appended when it is not among them; 300 is among them and not
    // repeated, and 60, below 100, leaves just 100.
    const struct {
        int largest;
        std::vector<int> steps;
    } cases[] = {
        {329, {100, 125, 150, 175, 200, 250, 300, 329}},
        {300, {100, 125, 150, 175, 200, 250, 300}},  // a step itself: not twice
        {130, {100, 125, 130}},
        {100, {100}},
        {60, {100}},  // the desktop's font is too large already: the default alone
        {1000, {100, 125, 150, 175, 200, 250, 300, 400, 500, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.largest);
        EXPECT_EQ(textsizesteps(c.largest), c.steps);
    }
    // textsizestep returns a size's index in the list: 329 is the eighth entry, index 7, and 150
    // is index 2; sizes not in the list, 400 beyond the largest included, give 0, the index of
    // 100.
    const std::vector<int> steps = textsizesteps(329);
    EXPECT_EQ(textsizestep(steps, 329), 7);
    EXPECT_EQ(textsizestep(steps, 150), 2);
    for (const int bad : {0, 99, 137, 400, -150}) EXPECT_EQ(textsizestep(steps, bad), 0) << bad;
}

// Defaults are 100 and desktop; blackonwhite is stored as 2, and 3, -1 and values that are no
// integer all read back as desktop.
TEST_F(SettingsTest, TextSizeAndContrastKeepTheirValuesAndFallBackOnNonsense) {
    SettingsFile file(iniPath());
    EXPECT_EQ(ulvora::readtextsize(file), 100);
    EXPECT_EQ(ulvora::readcontrast(file), ulvora::Contrast::desktop);
    ulvora::writetextsize(file, 175);
    ulvora::writecontrast(file, ulvora::Contrast::blackonwhite);
    EXPECT_EQ(ulvora::readtextsize(file), 175);
    EXPECT_EQ(ulvora::readcontrast(file), ulvora::Contrast::blackonwhite);
    EXPECT_EQ(content(), "[environment]\ntextsize=175\ncontrast=2\n");
    for (const char* bad : {"3", "-1", "two", ""}) {
        file.writeString("environment", "contrast", bad);
        EXPECT_EQ(ulvora::readcontrast(file), ulvora::Contrast::desktop) << bad;
    }
}

// The default, characters, is returned without writing anything; none is stored as 3 at the end of
// the sounds section, and 4, -1 or non-integers read as characters.
TEST_F(SettingsTest, TheEchoModeJoinsTheSoundsSectionAndFallsBackOnNonsense) {
    auto file = fileWith("[sounds]\nulvorasounds=1\nsndvolume=0\n");
    EXPECT_EQ(ulvora::readechomode(file), ulvora::EchoMode::characters);
    EXPECT_EQ(content(), "[sounds]\nulvorasounds=1\nsndvolume=0\n") << "reading writes nothing";
    ulvora::writeechomode(file, ulvora::EchoMode::none);
    EXPECT_EQ(content(), "[sounds]\nulvorasounds=1\nsndvolume=0\necho=3\n");
    EXPECT_EQ(ulvora::readechomode(file), ulvora::EchoMode::none);
    for (const char* bad : {"4", "-1", "words", ""}) {
        file.writeString("sounds", "echo", bad);
        EXPECT_EQ(ulvora::readechomode(file), ulvora::EchoMode::characters) << bad;
    }
}

// The system voice lives in its own voice5 section, so its rate and volume read 0 while Voice
// holds speed 20 and volume 200, and writing it leaves those keys alone.
TEST_F(SettingsTest, TheSystemVoiceKeepsItsRateAndVolumeApartFromTheEngineVoice) {
    auto file = fileWith("[Voice]\nperson=Czech\nspeed=20\nvolume=200\n");
    EXPECT_EQ(ulvora::readsystemvoice(file).rate, 0);
    EXPECT_EQ(ulvora::readsystemvoice(file).volume, 0);
    ulvora::writesystemvoice(file, {30, -20});
    EXPECT_EQ(content(),
              "[Voice]\nperson=Czech\nspeed=20\nvolume=200\n[voice5]\nrate=30\nvolume=-20\n");
    EXPECT_EQ(ulvora::readsystemvoice(file).rate, 30);
    EXPECT_EQ(ulvora::readsystemvoice(file).volume, -20);
    EXPECT_EQ(ulvora::readvoicesettings(file).speed, 20) << "the engine voice's keys stay";
    // A value beyond the server's range is taken as its end.
    file.writeString("voice5", "rate", "250");
    file.writeString("voice5", "volume", "-999");
    EXPECT_EQ(ulvora::readsystemvoice(file).rate, 100);
    EXPECT_EQ(ulvora::readsystemvoice(file).volume, -100);
}

// One stepping case: the starting value, which value is stepped, the direction, and the expected
// value, edge flag and spoken text.
struct SystemVoiceStepCase {
    int rate;
    ulvora::VoiceValue value;
    int direction;
    int after;  // the value stepped
    bool atedge;
    const char* said;
};

TEST(SystemVoiceSteps, StepsOfTenStopAtEitherEndWithTheEdgeTold) {
    using ulvora::VoiceValue;
    // clang-format off
    const SystemVoiceStepCase cases[] = {
        {0,    VoiceValue::speed,  +1, 10,   false, "Speed 10"},
        {0,    VoiceValue::speed,  -1, -10,  false, "Speed -10"},
        {95,   VoiceValue::speed,  +1, 100,  false, "Speed 100"},
        {100,  VoiceValue::speed,  +1, 100,  true,  "Speed 100"},
        {100,  VoiceValue::speed,  -1, 90,   false, "Speed 90"},
        {-100, VoiceValue::speed,  -1, -100, true,  "Speed -100"},
        {-100, VoiceValue::volume, -1, -100, true,  "Volume -100"},
        {100,  VoiceValue::volume, +1, 100,  true,  "Volume 100"},
    };
    // clang-format on
    for (const SystemVoiceStepCase& c : cases) {
        SCOPED_TRACE(c.said);
        // Both values start at the same number so the unstepped one can be checked against c.rate.
        // Steps are 10 and clamp at plus or minus 100: 95 + 10 = 105 becomes 100 without the edge
        // flag, since the value still changed, while a step from 100 itself sets atedge.
        ulvora::SystemVoiceSettings voice{c.rate, c.rate};
        const ulvora::VoiceStep step = ulvora::stepsystemvoice(voice, c.value, c.direction, 2000);
        const int stepped = c.value == VoiceValue::speed ? voice.rate : voice.volume;
        const int other = c.value == VoiceValue::speed ? voice.volume : voice.rate;
        EXPECT_EQ(stepped, c.after);
        EXPECT_EQ(other, c.rate) << "the other value stays";
        EXPECT_EQ(step.atedge, c.atedge);
        EXPECT_EQ(step.said, c.said);
    }
    // A default voice steps volume from 0 to 10; with 1000 instead of 2000 as the last argument
    // the spoken text takes the other wording.
    ulvora::SystemVoiceSettings voice;
    EXPECT_EQ(ulvora::stepsystemvoice(voice, VoiceValue::volume, 1, 1000).said, "Hlasitost 10");
}

namespace {

// A saver whose file can be blocked and freed again: its folder is made a
// plain file (which stops root too) or a folder once more.
class SaverTest : public SettingsTest {
  protected:
    // The saver's file sits in a settings subfolder, so making that folder a plain file fails
    // every write until unblock turns it back into a folder.
    fs::path blockedPath() const { return folder_ / "settings" / "ulvora.ini"; }
    void block() {
        fs::remove_all(folder_ / "settings");
        spit(folder_ / "settings", "not a folder");
    }
    void unblock() {
        fs::remove(folder_ / "settings");
        fs::create_directory(folder_ / "settings");
    }
};

}  // namespace

// The saver reports through the callback only a failure that differs from the last one reported or
// that follows a success: two blocked writes give one report, a bad key name a second, and a
// failure after a successful write a third.
TEST_F(SaverTest, AFailureIsSaidOnceUntilAWriteSucceedsOrTheReasonChanges) {
    const auto write = [](SettingsFile& file) { file.writeInteger("sounds", "sndvolume", -100); };
    const auto badname = [](SettingsFile& file) { file.writeInteger("sounds", "a=b", 1); };
    std::vector<std::string> reports;
    ulvora::SettingsSaver saver(
        blockedPath(), [&reports](const std::string& reason) { reports.push_back(reason); });
    block();
    EXPECT_FALSE(saver.save(write));
    EXPECT_FALSE(saver.save(write));
    ASSERT_EQ(reports.size(), 1u) << "the same failure again is not said again";
    // The report names the path, which contains the settings folder.
    EXPECT_NE(reports[0].find("settings"), std::string::npos) << reports[0];

    EXPECT_FALSE(saver.save(badname));
    EXPECT_EQ(reports.size(), 2u) << "another reason is said";

    unblock();
    EXPECT_TRUE(saver.save(write));
    // saver.file() is the SettingsFile the saver writes to, so the saved value can be read back
    // from it.
    EXPECT_EQ(saver.file().readInteger("sounds", "sndvolume", 0), -100);
    block();
    EXPECT_FALSE(saver.save(write));
    EXPECT_EQ(reports.size(), 3u) << "a failure after a write succeeded is news";
}
