// The console executable in both layouts, run as a person's launcher runs
// it: from the home folder, with the XDG base directories in a folder of
// the test's own. The installed one is a build of the console whose data
// folder is in the build tree (ULVORA_STAGED_CONSOLE, ULVORA_STAGED_DATA_DIR).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "support/testfiles.h"

namespace {

namespace fs = std::filesystem;
using ulvora::testing::FreshFolder;
using ulvora::testing::readFile;
using ulvora::testing::writeFile;

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

unsigned modeOf(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

// Every file and folder under `folder`, relative to it.
std::set<std::string> contentsOf(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        names.insert(fs::relative(entry.path(), folder).string());
    }
    return names;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// A machine of the test's own: bin/ holds the console (with the files asked
// for beside it), home/ is the user's home and the current folder, and the
// XDG base directories point into xdg/ unless a test leaves them unset.
class ConsoleMachine {
  public:
    ConsoleMachine(const fs::path& console, std::initializer_list<const char*> beside) {
        fs::create_directories(root_ / "bin");
        fs::create_directories(home());
        fs::copy_file(console, bin() / "ulvora-console");
        for (const char* name : beside) {
            fs::copy_file(fs::path(ULVORA_SOURCE_DIR) / "data" / name, bin() / name);
        }
    }
    ~ConsoleMachine() {
        // Writable again, so that the folder can be removed by a user who is not root.
        std::error_code ignored;
        fs::permissions(bin(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    fs::path bin() const { return root_ / "bin"; }
    fs::path home() const { return root_ / "home"; }
    fs::path config() const { return root_ / "xdg" / "config"; }
    fs::path data() const { return root_ / "xdg" / "data"; }
    bool xdgset = true;

    // Runs the console from `from` (the home folder unless told otherwise)
    // with `input` on its standard input.
    Outcome run(const std::string& input, const fs::path& from = {}) const {
        writeFile(root_ / "in.txt", input);
        std::string environment = "env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME=" + quoted(home());
        if (xdgset) {
            environment +=
                " XDG_CONFIG_HOME=" + quoted(config()) + " XDG_DATA_HOME=" + quoted(data());
        }
        const std::string command = "cd " + quoted(from.empty() ? home() : from) + " && " +
                                    environment + " " + quoted(bin() / "ulvora-console") + " < " +
                                    quoted(root_ / "in.txt") + " > " + quoted(root_ / "out.txt") +
                                    " 2> " + quoted(root_ / "err.txt");
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(root_ / "out.txt"),
                readFile(root_ / "err.txt")};
    }

  private:
    FreshFolder root_{"ulvora-layout-console"};
};

constexpr const char* kSecondStartCzech = "Dneska už sis zahrál dost a \nhotovo\n";
constexpr const char* kSecondStartEnglish = "Dneska už sis zahrál dost a \nready\n";

TEST(InstalledConsole, KeepsItsFilesInTheUsersFoldersAndWritesNothingElsewhere) {
    ConsoleMachine machine(ULVORA_STAGED_CONSOLE, {});
    const fs::path installed = ULVORA_STAGED_DATA_DIR;
    const auto installedBefore = contentsOf(installed);
    // An installed program's folder is read-only; so it stays, to root too.
    fs::permissions(machine.bin(), fs::perms(0555), fs::perm_options::replace);

    const Outcome first = machine.run("a\nPetře\n");
    EXPECT_EQ(first.exitCode, 0) << first.err;
    // The program read the installed data (its first game builds the object
    // table from data.dta) and kept its memory in the user's data folder.
    EXPECT_NE(first.out.find("Hodně zdaru!"), std::string::npos) << first.out;
    const fs::path ram = machine.data() / "ulvora" / "ram.dat";
    ASSERT_TRUE(fs::exists(ram)) << "ram.dat in $XDG_DATA_HOME/ulvora";
    EXPECT_EQ(fs::file_size(ram), 65536u);
    EXPECT_EQ(modeOf(machine.data() / "ulvora"), 0700u);
    EXPECT_EQ(modeOf(machine.config() / "ulvora"), 0700u);

    // Its settings are read from $XDG_CONFIG_HOME/ulvora, under its own name.
    writeFile(machine.config() / "ulvora" / "ulvora-console.ini", "[environment]\nlanguage=2000\n");
    const Outcome second = machine.run("");
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, kSecondStartEnglish) << "the memory image of the first start was kept";

    EXPECT_EQ(contentsOf(machine.bin()), std::set<std::string>{"ulvora-console"});
    EXPECT_EQ(contentsOf(installed), installedBefore);
    EXPECT_TRUE(fs::is_empty(machine.home())) << "nothing in the current folder";
    EXPECT_EQ(contentsOf(machine.config()),
              (std::set<std::string>{"ulvora", "ulvora/ulvora-console.ini"}));
}

TEST(InstalledConsole, WithoutXdgFoldersUsesTheirDefaultsInTheHomeFolder) {
    ConsoleMachine machine(ULVORA_STAGED_CONSOLE, {});
    machine.xdgset = false;
    EXPECT_EQ(machine.run("a\nPetře\n").exitCode, 0);
    const fs::path home = machine.home();
    EXPECT_EQ(fs::file_size(home / ".local" / "share" / "ulvora" / "ram.dat"), 65536u);
    for (const auto& folder : {home / ".local", home / ".local/share", home / ".local/share/ulvora",
                               home / ".config", home / ".config/ulvora"}) {
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    }
    EXPECT_EQ(machine.run("").out, kSecondStartCzech);
}

TEST(InstalledConsole, APortableFolderKeepsEverythingBesideTheExecutable) {
    // The build's run folder, or a copy of it: the data beside the program,
    // started from there.
    ConsoleMachine machine(fs::path(ULVORA_RUN_DIR) / "ulvora-console", {"data.dta"});
    EXPECT_EQ(machine.run("a\nPetře\n", machine.bin()).exitCode, 0);
    EXPECT_EQ(fs::file_size(machine.bin() / "ram.dat"), 65536u);
    writeFile(machine.bin() / "ulvora-console.ini", "[environment]\nlanguage=2000\n");
    EXPECT_EQ(machine.run("", machine.bin()).out, kSecondStartEnglish);
    EXPECT_FALSE(fs::exists(machine.config()));
    EXPECT_FALSE(fs::exists(machine.data()));
    EXPECT_TRUE(fs::is_empty(machine.home()));
}

TEST(InstalledConsole, MissingInstalledDataIsNamedWhereItWasLookedForAndNothingIsCreated) {
    // The console as built for <prefix>: nothing beside it.
    const fs::path expected = fs::path(ULVORA_INSTALLED_DATA_DIR) / "data.dta";
    if (fs::exists(expected)) GTEST_SKIP() << expected << " is installed on this machine";
    ConsoleMachine machine(fs::path(ULVORA_RUN_DIR) / "ulvora-console", {});
    const Outcome outcome = machine.run("");
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "Nelze nalézt soubor " + expected.string() + "\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_FALSE(fs::exists(machine.config()));
    EXPECT_FALSE(fs::exists(machine.data()));
    EXPECT_TRUE(fs::is_empty(machine.home()));
}

}  // namespace
