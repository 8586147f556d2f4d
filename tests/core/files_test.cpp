// Reading and writing whole files: the routines ram.dat, the settings file,
// data.dta and the wave bank share.
#include "runtime/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "audio/wavebank.h"
#include "support/child.h"
#include "support/testfiles.h"

namespace ulvora::testing {
namespace {

namespace fs = std::filesystem;

// Keeps the permission, setuid, setgid and sticky bits and masks off the file type; info is zeroed
// first, so a path that stat cannot reach reads as 0.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// A new file gets 0644, and replacing a file narrowed to 0600 keeps 0600; the second content has a
// zero byte in the middle, to show that the bytes after it are kept too.
TEST(Files, AReplacedFileKeepsItsModeAndANewOneIsReadableByAll) {
    FreshFolder folder;
    writeFileAtomically(folder / "new", "abc");
    EXPECT_EQ(readFile(folder / "new"), "abc");
    EXPECT_EQ(modeOf(folder / "new"), 0644u);

    fs::permissions(folder / "new", fs::perms::owner_read | fs::perms::owner_write);
    writeFileAtomically(folder / "new", std::string("d\0e", 3));
    EXPECT_EQ(readFile(folder / "new"), std::string("d\0e", 3));
    EXPECT_EQ(modeOf(folder / "new"), 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1)
        << "no temporary file is left";
}

// readWholeFile reports a failure as an errno value in its error field and leaves bytes empty; the
// second argument caps the read, so 100 bytes with a cap of 10 give the first 10.
TEST(Files, ReadingReportsWhyAFileCouldNotBeRead) {
    FreshFolder folder;
    fs::create_directory(folder / "folder");
    const struct {
        const char* name;
        int error;
    } cases[] = {{"missing", ENOENT}, {"folder", EISDIR}};
    for (const auto& c : cases) {
        const FileContent content = readWholeFile(folder / c.name);
        EXPECT_EQ(content.error, c.error) << c.name;
        EXPECT_EQ(content.bytes, "") << c.name;
    }
    writeFile(folder / "long", std::string(100, 'x'));
    EXPECT_EQ(readWholeFile(folder / "long", 10).bytes, std::string(10, 'x'));
}

TEST(Files, OnlyRegularFilesAreReadOrReplacedAndNothingBlocks) {
    FreshFolder folder;
    writeFile(folder / "plain", "abc");
    fs::create_symlink("plain", folder / "link");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", folder / "device");
    // The reads run in a child so that one which blocked, as opening a FIFO would, shows up as a
    // failed child instead of a hung test; a link to a regular file is followed, and an error of 0
    // reads as Success.
    const auto read = inChild([&folder] {
        std::string seen;
        for (const char* name : {"plain", "link", "fifo", "device"}) {
            const FileContent content = readWholeFile(folder / name);
            seen += std::string(name) + "=" + content.bytes + "/" + errorText(content.error) + ";";
        }
        return seen;
    });
    EXPECT_EQ(read,
              "plain=abc/Success;link=abc/Success;fifo=/Not a regular file;"
              "device=/Not a regular file;")
        << "a FIFO is never opened for reading, which would block";

    // Replacing: a FIFO stays a FIFO. (A device node through a link is the
    // same case; it is not tried here, where the tests may run as root.)
    const auto written = inChild([&folder] {
        try {
            writeFileAtomically(folder / "fifo", "x");
            return std::string("written");
        } catch (const FileWriteError& error) {
            return std::string(error.what());
        }
    });
    // The message names the path asked for and the reason, the FIFO stays in place, and the folder
    // still holds just its four entries, so no temporary file remains.
    EXPECT_EQ(written, "Cannot replace " + (folder / "fifo").string() + ": Not a regular file");
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 4);
}

// quotedPiece wraps the bytes in single quotes and writes control bytes such as 0, 31 and 127 as
// \xHH in upper-case hex. Bytes above 127 become UTF-8 letters, and at most 40 bytes are kept, so
// 40 pass whole and ten million become 40 followed by an ellipsis.
TEST(Files, AQuotedPieceIsShortPrintableAndUtf8) {
    const struct {
        std::string bytes;
        std::string quoted;
    } cases[] = {
        {"12", "'12'"},
        {std::string("a\0b\x1f\x7f", 5), "'a\\x00b\\x1F\\x7F'"},
        {"\xe8\x8a", "'\u010d\u0160'"},
        {std::string(40, 'x'), "'" + std::string(40, 'x') + "'"},
        {std::string(10'000'000, 'x'), "'" + std::string(40, 'x') + "...'"},
    };
    for (const auto& c : cases) EXPECT_EQ(quotedPiece(c.bytes), c.quoted);
}

// A missing bank is not an error, and load returns an empty optional; a path that exists but
// cannot be read throws WaveBankError naming it and the errno text.
TEST(Files, AWaveBankThatCannotBeReadIsAWaveBankErrorNamingItAndTheReason) {
    FreshFolder folder;
    EXPECT_FALSE(WaveBank::load(folder / "sounds.dat").has_value()) << "missing: no bank";
    fs::create_directory(folder / "sounds.dat");
    try {
        WaveBank::load(folder / "sounds.dat");
        ADD_FAILURE() << "no error";
    } catch (const WaveBankError& error) {
        EXPECT_EQ(std::string(error.what()),
                  (folder / "sounds.dat").string() + ": cannot be read: Is a directory");
    }
}

}  // namespace
}  // namespace ulvora::testing
