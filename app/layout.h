// Where a program finds its data and keeps the user's files.
//
// Portable: a folder holding the executable together with its data files
// (the build's run folder, an unpacked copy). Everything stays as it always
// was: the data files and ram.dat by bare name in the current directory, the
// settings file beside the executable.
//
// Installed: an executable with no data files beside it (/usr/bin/ulvora).
// The data files are read from the data folder chosen when the program was
// built (<prefix>/share/ulvora); the settings file is
// $XDG_CONFIG_HOME/ulvora/<executable name>.ini and ram.dat lives in
// $XDG_DATA_HOME/ulvora/, the XDG base directories defaulting to ~/.config
// and ~/.local/share. Nothing is ever written beside the executable or into
// the data folder, so a package's files stay as the package left them.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace ulvora {

struct Layout {
    bool portable = true;
    std::filesystem::path datafolder = ".";  // data.dta, sounds.dat, czech.ebt, the keyboard maps
    std::filesystem::path ramfolder = ".";   // ram.dat
    std::filesystem::path settingsfile;      // the program's .ini file
};

// The value of an environment variable, or nothing when it is not set.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;

// Any of these beside the executable makes its folder a portable one.
inline constexpr std::string_view kPortableMarks[] = {"data.dta", "sounds.dat"};

// Decides the layout of `executable` (an absolute path, symbolic links
// resolved) from the files beside it; `installeddata` is the build's data
// folder. Reads nothing but whether the marks exist.
Layout chooselayout(const std::filesystem::path& executable, const Environment& environment,
                    const std::filesystem::path& installeddata);

// This process's environment. HOME, when unset, comes from the user's entry
// in the password database, as a login would have set it.
Environment processenvironment();

// Creates the folders an installed program writes into, and any missing
// parent, readable by the user alone (an existing folder keeps its
// permissions). Nothing to do for a portable one.
std::error_code createuserfolders(const Layout& layout);

// The first of the named data files that the installed data folder lacks,
// as the full path where it was looked for. A portable layout reports its
// missing files itself, by bare name, when it first needs them.
std::optional<std::filesystem::path> missingdatafile(const Layout& layout,
                                                     std::initializer_list<std::string_view> names);

}  // namespace ulvora
