// The memory image, ram.dat, and READ/RESTORE over data.dta.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "support/child.h"
#include "support/scriptedhost.h"

namespace ulvora::testing {
namespace {

namespace fs = std::filesystem;

// The value is cut toward zero and then only its low byte is kept, so 300 stores 44, -1 stores
// 255, and -2.9, cut to -2, stores 254.
TEST(Memory, PokeStoresTheLowByteOfTheWholeNumber) {
    TestMachine t;
    const struct {
        double value;
        int stored;
    } cases[] = {{300, 44}, {256, 0}, {-1, 255}, {255.9, 255}, {-2.9, 254}, {7, 7}};
    for (const auto& c : cases) {
        t.machine.poke(44000, c.value);
        EXPECT_EQ(t.machine.peek(44000), c.stored) << c.value;
    }
    t.machine.poke(44000.7, 9);
    EXPECT_EQ(t.machine.peek(44000), 9) << "addresses are cut toward zero";
}

// Addresses wrap in both directions: 65541 reaches 5 and -1 reaches 65535.
TEST(Memory, AddressesWrapAroundTheImage) {
    TestMachine t;
    t.machine.poke(65536 + 5, 1);
    EXPECT_EQ(t.machine.peek(5), 1);
    t.machine.poke(-1, 2);
    EXPECT_EQ(t.machine.peek(65535), 2);
    t.machine.poke(1e300, 3);  // far outside: still inside the image
    EXPECT_EQ(t.machine.peek(1e300), 3);
}

// saveram writes all 65536 bytes and leaves no ram.dat.tmp behind. loadram then replaces the whole
// image, so the 7s written over it are gone and bytes never poked read 0 again.
TEST(Memory, RamImageSavesAndLoadsWhole) {
    TestMachine t;
    t.machine.poke(0, 1);
    t.machine.poke(50730, 1);
    t.machine.poke(65535, 200);
    t.machine.saveram();
    const std::string bytes = readFile(t.machine.rampath());
    ASSERT_EQ(bytes.size(), 65536u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[65535]), 200);
    EXPECT_FALSE(std::filesystem::exists(t.folder / "ram.dat.tmp"));

    t.machine.ramimage.fill(7);
    t.machine.loadram();
    EXPECT_EQ(t.machine.peek(0), 1);
    EXPECT_EQ(t.machine.peek(1), 0);
    EXPECT_EQ(t.machine.peek(50730), 1);
}

// loadram copies at most 65536 bytes of the file and zeroes the rest of the image, so the 5s never
// survive. A 100-byte file fills 0 to 99 with 9, a longer one fills all of it, and a missing or
// empty one leaves all zeros. Whatever was loaded, saveram writes a full image.
TEST(Memory, ShortEmptyLongAndMissingImages) {
    const struct {
        const char* what;
        std::optional<std::size_t> size;
        int at99;
        int at100;
    } cases[] = {{"missing", std::nullopt, 0, 0},
                 {"empty", 0, 0, 0},
                 {"100 bytes", 100, 9, 0},
                 {"too long", 70000, 9, 9}};
    for (const auto& c : cases) {
        TestMachine t;
        if (c.size) t.writeFile("ram.dat", std::string(*c.size, '\x09'));
        t.machine.ramimage.fill(5);
        t.machine.loadram();
        EXPECT_EQ(t.machine.peek(99), c.at99) << c.what;
        EXPECT_EQ(t.machine.peek(100), c.at100) << c.what;
        EXPECT_EQ(t.machine.peek(65535), c.size && *c.size > 65535 ? 9 : 0) << c.what;
        t.machine.saveram();
        EXPECT_EQ(std::filesystem::file_size(t.machine.rampath()), 65536u) << c.what;
    }
}

TEST(Memory, AFailedSaveNamesRamDatAndKeepsTheOldImage) {
    TestMachine t;
    // The temporary file cannot be made: its folder is a plain file.
    t.writeFile("plain", "x");
    // A second Machine rooted at the plain file puts the temporary file in a folder that is really
    // a file, so the save fails at creation with ENOTDIR.
    Machine inPlain(t.host, t.speech, t.sound, t.folder / "plain");
    try {
        inPlain.saveram();
        ADD_FAILURE() << "no error";
    } catch (const MachineError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write " + inPlain.rampath().string() + ": Not a directory");
    }

    // A folder that this user may not write (as root, nobody may not).
    t.writeFile("ram.dat", std::string(kRamSize, '\x03'));
    fs::permissions(t.folder, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    // The save runs in a child as an ordinary user, so the folder's permissions apply; afterwards
    // the old image of 3s must be intact.
    const auto message = inChild(
        [&t] {
            try {
                t.machine.saveram();
                return std::string("no error");
            } catch (const MachineError& error) {
                return std::string(error.what());
            }
        },
        {.ordinaryUser = true});
    // Write permission is given back before the checks, so the later parts of this test can remove
    // and create entries here.
    fs::permissions(t.folder, fs::perms::owner_all);
    EXPECT_EQ(message, "Cannot write " + t.machine.rampath().string() + ": Permission denied")
        << "the file the user knows, not the temporary file";
    EXPECT_EQ(readFile(t.machine.rampath()), std::string(kRamSize, '\x03'));

    // The rename fails: a folder stands where ram.dat belongs.
    fs::remove(t.machine.rampath());
    fs::create_directory(t.machine.rampath());
    try {
        t.machine.saveram();
        ADD_FAILURE() << "no error";
    } catch (const MachineError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot replace " + t.machine.rampath().string() + ": Is a directory");
    }
    // The two entries are plain and the folder at ram.dat, so the temporary file made before the
    // failed rename is gone.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(t.folder), {}).size(), 2u)
        << "no temporary file is left behind";
}

// A ram.dat that is there but cannot be read is not an empty one: the
// session reports it once, leaves it as it is, and saves under a new name.
struct UnreadableCase {
    const char* what;
    std::function<void(const fs::path& ram)> make;
    const char* reason;
    std::function<bool(const fs::path& ram)> untouched;
};

// The 0x07 bytes are what the no-permission case writes, which tells its old image apart from any
// saved one.
bool holdsTheOldImage(const fs::path& ram) {
    return readFile(ram) == std::string(kRamSize, '\x07');
}

TEST(Memory, AnUnreadableRamDatIsReportedKeptAndTheImageSavedBesideIt) {
    const UnreadableCase cases[] = {
        {"no permission",
         [](const fs::path& ram) {
             writeFile(ram, std::string(kRamSize, '\x07'));
             fs::permissions(ram, fs::perms::none);
         },
         "Permission denied",
         [](const fs::path& ram) {
             // Read permission is given back first so the test itself can read the file it made
             // unreadable.
             fs::permissions(ram, fs::perms::owner_read);
             return holdsTheOldImage(ram);
         }},
        // Reading a process's own memory at address 0 fails with EIO: a
        // real read error from a file that opens as a regular one.
        {"input/output error",
         [](const fs::path& ram) { fs::create_symlink("/proc/self/mem", ram); },
         "Input/output error",
         [](const fs::path& ram) { return fs::read_symlink(ram) == "/proc/self/mem"; }},
        {"a folder", [](const fs::path& ram) { fs::create_directory(ram); }, "Is a directory",
         [](const fs::path& ram) { return fs::is_directory(fs::symlink_status(ram)); }},
        // Opening a FIFO for reading waits for a writer: it must not be opened.
        {"a FIFO", [](const fs::path& ram) { ::mkfifo(ram.c_str(), 0666); }, "Not a regular file",
         [](const fs::path& ram) { return fs::is_fifo(ram); }},
        {"a link to a device node",
         [](const fs::path& ram) { fs::create_symlink("/dev/null", ram); }, "Not a regular file",
         [](const fs::path& ram) {
             return fs::read_symlink(ram) == "/dev/null" && fs::is_character_file("/dev/null");
         }},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine t;
        // The ordinary user the child runs as must be able to create the .saved files beside
        // ram.dat.
        fs::permissions(t.folder, fs::perms::all);  // the ordinary user may write here
        const fs::path ram = t.machine.rampath();
        c.make(ram);
        // Two sessions, each as an ordinary user and in a child that may not
        // block: neither replaces ram.dat, nor the image the first one saved.
        for (const int session : {1, 2}) {
            const auto messages = inChild(
                [&t, session] {
                    t.machine.loadram();
                    t.machine.poke(44000, session);
                    t.machine.saveram();
                    std::string all;
                    for (const std::string& m : t.host.messages) all += m + "\n";
                    return all;
                },
                {.ordinaryUser = true});
            ASSERT_TRUE(messages) << "the session blocked or failed";
            // Each child starts from the same machine state, so only the files on disk differ: the
            // first session saves to ram.dat.saved, and the second finds that name taken and uses
            // ram.dat.saved-2, so neither image replaces the one before.
            const std::string saved =
                session == 1 ? ram.string() + ".saved" : ram.string() + ".saved-2";
            EXPECT_EQ(*messages, ram.string() + ": cannot be read: " + c.reason +
                                     ". It is left as it is; this session's memory image will "
                                     "be saved as " +
                                     saved + ".\n");
            const std::string image = readFile(saved);
            ASSERT_EQ(image.size(), kRamSize);
            // Byte 44000 holds the session number poked just before the save, which shows the
            // saved image is this session's own.
            EXPECT_EQ(image[44000], session);
        }
        EXPECT_TRUE(c.untouched(ram));
        // Also confirms that no case replaced or changed the device node itself.
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
}

// Judging by these cases, a file is removed only when its name is ram.dat. plus six letters or
// digits, it is a regular file owned by this user, it is two minutes old rather than just written,
// and no one holds its lock. loadram does this cleanup without any message.
TEST(Memory, AStartRemovesOnlyTheStaleTemporaryFilesOfKilledSaves) {
    TestMachine t;
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    const auto make = [&t, old](const std::string& name, bool aged = true) {
        t.writeFile(name, "x");
        if (aged) fs::last_write_time(t.folder / name, old);
    };
    make("ram.dat.Ab3xY9");         // a killed save's: removed
    make("ram.dat.fresh1", false);  // may be one that another instance writes now
    make("ram.dat.locked");         // old, but its writer still holds the lock
    make("ram.dat.toolong");        // not our pattern
    make("ram.dat.ab_123");
    make("other.dat.Ab3xY9");
    make("target");
    fs::create_symlink("target", t.folder / "ram.dat.link12");
    fs::create_directory(t.folder / "ram.dat.fold12");
    fs::last_write_time(t.folder / "ram.dat.fold12", old);
    ::mkfifo((t.folder / "ram.dat.fifo12").c_str(), 0600);
    // Only root can give a file to another owner, so this case is set up and checked only then.
    if (::geteuid() == 0) {
        make("ram.dat.other1");  // another user's
        ASSERT_EQ(::chown((t.folder / "ram.dat.other1").c_str(), 65534, 65534), 0);
    }
    // The exclusive lock is taken here and held while the child starts, so the start sees a file
    // whose writer is still at work.
    const int lock = ::open((t.folder / "ram.dat.locked").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    // Runs in a child so that a start that waited on the lock, or opened the FIFO, shows as a
    // blocked one.
    const auto outcome = inChild([&t] {
        t.machine.loadram();
        return std::string("done");
    });
    ::close(lock);
    ASSERT_EQ(outcome, "done") << "the start blocked";
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.folder / "ram.dat.Ab3xY9")));
    for (const char* kept :
         {"ram.dat.fresh1", "ram.dat.locked", "ram.dat.toolong", "ram.dat.ab_123",
          "other.dat.Ab3xY9", "target", "ram.dat.link12", "ram.dat.fold12", "ram.dat.fifo12"}) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(t.folder / kept))) << kept;
    }
    if (::geteuid() == 0) {
        EXPECT_TRUE(fs::exists(t.folder / "ram.dat.other1"));
    }
    EXPECT_TRUE(t.host.messages.empty());
}

// ram.dat links to store/link, which links relatively to image in its own folder. Saving follows
// the whole chain and replaces only image, leaving both links in place.
TEST(Memory, SavingThroughALinkReplacesTheFileItPointsAt) {
    TestMachine t;
    fs::create_directory(t.folder / "store");
    t.writeFile("store/image", std::string(65536, '\x01'));
    fs::create_symlink("image", t.folder / "store" / "link");  // a chain, relative links
    fs::create_symlink("store/link", t.machine.rampath());
    t.machine.poke(7, 42);
    t.machine.saveram();
    EXPECT_TRUE(fs::is_symlink(t.machine.rampath()));
    EXPECT_TRUE(fs::is_symlink(t.folder / "store" / "link"));
    const std::string image = readFile(t.folder / "store" / "image");
    ASSERT_EQ(image.size(), 65536u);
    EXPECT_EQ(image[7], 42);
    // Byte 8 was never poked, so the 0 there shows the whole image replaced the old 1s, not just
    // the changed byte.
    EXPECT_EQ(image[8], 0);

    // A link to a file that is not there yet makes that file.
    fs::remove(t.folder / "store" / "image");
    t.machine.saveram();
    EXPECT_TRUE(fs::is_symlink(t.machine.rampath()));
    EXPECT_EQ(fs::file_size(t.folder / "store" / "image"), 65536u);
}

// Numbers are separated by commas and line ends alike, and restoredata starts reading again from
// the first one.
TEST(DataFile, ReadsNumbersAcrossLinesAndRestores) {
    TestMachine t;
    t.writeFile("data.dta", "12,3\r\n7\r\n");
    t.machine.opendatafile();
    double v = 0;
    for (double expected : {12.0, 3.0, 7.0}) {
        t.machine.readnum(v);
        EXPECT_EQ(v, expected);
    }
    t.machine.restoredata();
    t.machine.readnum(v);
    EXPECT_EQ(v, 12);
}

// Blanks and control characters are dropped inside a token, so 1 2 reads as 12; character 26 stops
// reading, so the 77 after it is never reached.
TEST(DataFile, TokenRules) {
    const struct {
        const char* content;
        std::vector<double> numbers;
    } cases[] = {
        {"1 2, 3\t4", {12, 34}},  // blanks and controls vanish inside a number
        {"5\n6\n", {5, 6}},       // Unix line ends
        {"9,8\x1a"
         "77",
         {9, 8}},  // character 26 ends the file
        {"-4,+2,1.5", {-4, 2, 1.5}},
    };
    for (const auto& c : cases) {
        TestMachine t;
        t.writeFile("data.dta", c.content);
        t.machine.opendatafile();
        for (double expected : c.numbers) {
            double v = 0;
            t.machine.readnum(v);
            EXPECT_EQ(v, expected) << c.content;
        }
    }
}

// For 7 and 1,,2 one good read comes first, so the failure checked is the end of the file or the
// empty token between two commas; every other content fails on its first read.
TEST(DataFile, BadTokensRaiseAMachineError) {
    for (const char* content :
         {"1,,2", "x", "7", "", "nan", "inf", "-infinity", "0x10", "1e", ".", "1e999"}) {
        TestMachine t;
        t.writeFile("data.dta", content);
        t.machine.opendatafile();
        double v = 0;
        if (std::string(content) == "7") t.machine.readnum(v);  // then the end of the file
        if (std::string(content) == "1,,2") t.machine.readnum(v);
        EXPECT_THROW(t.machine.readnum(v), MachineError) << content;
    }
}

// A data.dta that exists but cannot be read fails already in opendatafile, unlike a missing one.
TEST(DataFile, AFileThatCannotBeReadIsAnErrorNamingItAndTheReason) {
    TestMachine t;
    fs::create_directory(t.machine.datapath());
    try {
        t.machine.opendatafile();
        ADD_FAILURE() << "no error";
    } catch (const MachineError& error) {
        EXPECT_EQ(std::string(error.what()),
                  t.machine.datapath().string() + ": cannot be read: Is a directory");
    }
}

// The error names the file by its bare name and quotes the token as quotedPiece does: cut to 40
// characters with an ellipsis, and a byte above 127 shown as its UTF-8 letter.
TEST(DataFile, ABadNumberIsQuotedShortAndPrintable) {
    const struct {
        const char* what;
        std::string content;
        std::string message;
    } cases[] = {
        {"ten megabytes of digits", std::string(10'000'000, '7') + "x",
         "data.dta: '" + std::string(40, '7') + "...' is not a valid number"},
        {"a Windows-1250 letter", "\xe8", "data.dta: '\u010d' is not a valid number"},
    };
    for (const auto& c : cases) {
        TestMachine t;
        t.writeFile("data.dta", c.content);
        t.machine.opendatafile();
        double v = 0;
        try {
            t.machine.readnum(v);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const MachineError& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.what;
        }
    }
}

// With no data.dta, opendatafile itself does not fail. The first readnum shows the message and
// ends the process with a nonzero code, thrown as ProcessEnded, and restoredata ends it the same
// way.
TEST(DataFile, MissingFileShowsTheMessageAndEndsTheProcess) {
    TestMachine t;
    t.machine.languagebase = 2000;
    t.machine.opendatafile();
    double v = 0;
    try {
        t.machine.readnum(v);
        FAIL() << "the process should have ended";
    } catch (const ProcessEnded& ended) {
        EXPECT_NE(ended.exitCode, 0);
    }
    EXPECT_EQ(t.host.messages, std::vector<std::string>{"Can't find the file data.dta"});
    EXPECT_THROW(t.machine.restoredata(), ProcessEnded);
}

}  // namespace
}  // namespace ulvora::testing
