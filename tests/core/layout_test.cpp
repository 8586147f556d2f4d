/*
 * Checks how chooselayout picks the folders for program data, the memory image and the settings
 * from the executable's path, an environment lookup and the installed data folder, and how
 * createuserfolders and missingdatafile then act on the chosen Layout. Data files beside the
 * executable make the layout portable; otherwise the XDG base directories, or their defaults under
 * HOME, decide where the user's files go. Installation builds a fresh folder with an empty
 * executable in bin and the named files beside it. environmentOf turns a map into the lookup
 * function that chooselayout calls.
 */
#include "app/layout.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/testfiles.h"

namespace {

namespace fs = std::filesystem;
using ulvora::chooselayout;
using ulvora::createuserfolders;
using ulvora::Layout;
using ulvora::missingdatafile;
using ulvora::testing::FreshFolder;
using ulvora::testing::writeFile;

// A name absent from the map reads as unset, so an entry with an empty value and a missing entry
// are different inputs to chooselayout.
ulvora::Environment environmentOf(std::map<std::string, std::string> variables) {
    return
        [variables = std::move(variables)](const std::string& name) -> std::optional<std::string> {
            const auto found = variables.find(name);
            if (found == variables.end()) return std::nullopt;
            return found->second;
        };
}

// Returns 0 when stat fails, so a folder that was never made shows up as mode 0.
unsigned modeOf(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

const fs::path kInstalledData = "/usr/share/ulvora";

// An executable in a folder of its own, with the given files beside it.
struct Installation {
    FreshFolder folder{"ulvora-layout"};
    fs::path executable;
    explicit Installation(std::initializer_list<const char*> beside, const char* name = "ulvora") {
        fs::create_directories(folder / "bin");
        executable = folder / "bin" / name;
        writeFile(executable, "");
        for (const char* file : beside) writeFile(folder / "bin" / file, "");
    }
};

// Either data file alone is enough for portable mode.
TEST(Layout, DataFilesBesideTheExecutableMakeItPortableAsItAlwaysWas) {
    for (const auto& beside : {std::initializer_list<const char*>{"data.dta", "sounds.dat"},
                               {"data.dta"},
                               {"sounds.dat"}}) {
        const Installation installation(beside);
        const Layout layout = chooselayout(
            installation.executable,
            environmentOf({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/x/data"}}), kInstalledData);
        EXPECT_TRUE(layout.portable);
        // Bare names in the current directory, the settings beside the executable.
        EXPECT_EQ(layout.datafolder, ".");
        EXPECT_EQ(layout.ramfolder, ".");
        EXPECT_EQ(layout.settingsfile, installation.folder / "bin" / "ulvora.ini");
    }
}

TEST(Layout, WithoutDataBesideItTheProgramIsInstalled) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> environment;
        const char* executable;
        fs::path ramfolder;
        fs::path settingsfile;
    };
    // Each case gives an environment and the expected memory image folder and settings path; the
    // settings file takes its name from the executable, so ulvora-console reads
    // ulvora-console.ini.
    const Case cases[] = {
        {"the XDG folders as set",
         {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/x/config"}, {"XDG_DATA_HOME", "/x/data"}},
         "ulvora",
         "/x/data/ulvora",
         "/x/config/ulvora/ulvora.ini"},
        {"unset: their defaults under HOME",
         {{"HOME", "/home/u"}},
         "ulvora",
         "/home/u/.local/share/ulvora",
         "/home/u/.config/ulvora/ulvora.ini"},
        {"empty: as unset",
         {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}},
         "ulvora",
         "/home/u/.local/share/ulvora",
         "/home/u/.config/ulvora/ulvora.ini"},
        {"relative: ignored, base directories are absolute",
         {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"}},
         "ulvora",
         "/home/u/.local/share/ulvora",
         "/home/u/.config/ulvora/ulvora.ini"},
        {"the console: a settings file of its own",
         {{"HOME", "/home/u"}},
         "ulvora-console",
         "/home/u/.local/share/ulvora",
         "/home/u/.config/ulvora/ulvora-console.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Installation installation({}, c.executable);
        const Layout layout =
            chooselayout(installation.executable, environmentOf(c.environment), kInstalledData);
        EXPECT_FALSE(layout.portable);
        // In every case here an installed layout reads its data from the folder passed in,
        // whatever the environment says.
        EXPECT_EQ(layout.datafolder, kInstalledData);
        EXPECT_EQ(layout.ramfolder, c.ramfolder);
        EXPECT_EQ(layout.settingsfile, c.settingsfile);
    }
}

// createuserfolders returns false on success. It makes the memory image folder and the settings
// file's folder, with any missing parents, at 0700, and leaves config, which already existed, at
// 0755. A second call does not reset the 0750 given to a folder that is already there.
TEST(Layout, TheUsersFoldersAreCreatedForTheUserAlone) {
    FreshFolder home("ulvora-layout-home");
    // A base directory that is already there keeps its permissions; what is
    // made for the program (and a missing parent) is the user's alone.
    fs::create_directories(home / "config");
    fs::permissions(home / "config", fs::perms(0755), fs::perm_options::replace);
    Layout layout;
    layout.portable = false;
    layout.ramfolder = home / "local" / "share" / "ulvora";
    layout.settingsfile = home / "config" / "ulvora" / "ulvora.ini";

    EXPECT_FALSE(createuserfolders(layout));
    EXPECT_EQ(modeOf(home / "local"), 0700u);
    EXPECT_EQ(modeOf(home / "local" / "share"), 0700u);
    EXPECT_EQ(modeOf(layout.ramfolder), 0700u);
    EXPECT_EQ(modeOf(home / "config" / "ulvora"), 0700u);
    EXPECT_EQ(modeOf(home / "config"), 0755u);

    // Once made, a second start finds them as they are.
    fs::permissions(layout.ramfolder, fs::perms(0750), fs::perm_options::replace);
    EXPECT_FALSE(createuserfolders(layout));
    EXPECT_EQ(modeOf(layout.ramfolder), 0750u);
}

// With a portable layout nothing is made, even though both paths lie in folders that do not exist.
TEST(Layout, APortableFolderCreatesNothing) {
    FreshFolder home("ulvora-layout-home");
    Layout layout;  // portable
    layout.ramfolder = home / "never";
    layout.settingsfile = home / "never-either" / "ulvora.ini";
    EXPECT_FALSE(createuserfolders(layout));
    EXPECT_TRUE(fs::is_empty(home.path()));
}

// A plain file in the path of the memory image folder makes creation fail, and this is reported as
// true.
TEST(Layout, AUserFolderThatCannotBeMadeIsAnError) {
    FreshFolder home("ulvora-layout-home");
    writeFile(home / "share", "a file where a folder should be");
    Layout layout;
    layout.portable = false;
    layout.ramfolder = home / "share" / "ulvora";
    layout.settingsfile = home / "config" / "ulvora" / "ulvora.ini";
    EXPECT_TRUE(createuserfolders(layout));
}

// Names are checked in the order given, and the first missing one comes back as a full path in the
// data folder, so sounds.dat is reported before data.dta; once both exist the result is empty.
TEST(Layout, AMissingInstalledDataFileIsNamedWhereItWasLookedFor) {
    FreshFolder data("ulvora-layout-data");
    Layout installed;
    installed.portable = false;
    installed.datafolder = data.path();
    EXPECT_EQ(missingdatafile(installed, {"sounds.dat", "data.dta"}), data / "sounds.dat");
    writeFile(data / "sounds.dat", "");
    EXPECT_EQ(missingdatafile(installed, {"sounds.dat", "data.dta"}), data / "data.dta");
    writeFile(data / "data.dta", "");
    EXPECT_EQ(missingdatafile(installed, {"sounds.dat", "data.dta"}), std::nullopt);

    // A portable folder reports its missing files by bare name when it needs them.
    Layout portable;
    portable.datafolder = data / "empty";
    EXPECT_EQ(missingdatafile(portable, {"sounds.dat", "data.dta"}), std::nullopt);
}

}  // namespace
