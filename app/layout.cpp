/*
 * Chooses between the portable and the installed layout by looking for data files beside the
 * executable, and for an installed one derives the data, memory image and settings paths from the
 * XDG base directories. processenvironment supplies the variables, with HOME falling back to the
 * password database. createuserfolders and missingdatafile act only on an installed layout, and
 * create folders private to the user.
 */
#include "app/layout.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "app/settingsfile.h"

namespace ulvora {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderName = "ulvora";

// An XDG base directory: the variable when it holds an absolute path (a
// relative one is ignored, as XDG base directories must be absolute), else
// its default under HOME.
fs::path basedirectory(const Environment& environment, const std::string& variable,
                       const fs::path& underhome) {
    const auto value = environment(variable);
    // An unset, empty or relative value falls back: XDG_DATA_HOME=data gives $HOME/.local/share.
    if (value && !value->empty() && fs::path(*value).is_absolute()) return *value;
    // Without any HOME the path stays relative, under the current directory.
    return fs::path(environment("HOME").value_or("")) / underhome;
}

bool portable(const fs::path& executable) {
    const auto folder = executable.parent_path();
    for (const auto mark : kPortableMarks) {
        std::error_code error;
        // A mark that cannot be checked counts as absent.
        if (fs::exists(folder / mark, error)) return true;
    }
    return false;
}

std::optional<std::string> passwordhome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may give -1 when there is no limit; a fixed buffer is used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr) {
        return std::nullopt;
    }
    return std::string(found->pw_dir);
}

// mkdir -p with mode 0700 given at creation, so that no other user can look
// in between the folder's creation and a later chmod.
std::error_code createprivate(const fs::path& folder) {
    fs::path prefix;
    for (const auto& part : folder) {
        prefix /= part;
        // Existing parts pass on EEXIST, even a file that is not a folder, which the check below
        // catches.
        if (::mkdir(prefix.c_str(), S_IRWXU) == 0 || errno == EEXIST) continue;
        return {errno, std::generic_category()};
    }
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return error ? error : make_error_code(std::errc::not_a_directory);
    return {};
}

}  // namespace

Layout chooselayout(const fs::path& executable, const Environment& environment,
                    const fs::path& installeddata) {
    Layout layout;
    // Portable keeps the "." defaults for both folders.
    if (portable(executable)) {
        layout.settingsfile = settingsPathFor(executable);
        return layout;
    }
    layout.portable = false;
    layout.datafolder = installeddata;
    layout.ramfolder = basedirectory(environment, "XDG_DATA_HOME", ".local/share") / kFolderName;
    layout.settingsfile = basedirectory(environment, "XDG_CONFIG_HOME", ".config") / kFolderName /
                          settingsPathFor(executable).filename();
    return layout;
}

Environment processenvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        // A variable set to an empty string counts as unset.
        if (const char* value = std::getenv(name.c_str()); value != nullptr && *value != '\0') {
            return std::string(value);
        }
        if (name == "HOME") return passwordhome();
        return std::nullopt;
    };
}

std::error_code createuserfolders(const Layout& layout) {
    if (layout.portable) return {};
    // The memory image's folder comes first; its failure stops before the settings folder is
    // tried.
    if (auto error = createprivate(layout.ramfolder)) return error;
    return createprivate(layout.settingsfile.parent_path());
}

std::optional<fs::path> missingdatafile(const Layout& layout,
                                        std::initializer_list<std::string_view> names) {
    if (layout.portable) return std::nullopt;
    for (const auto name : names) {
        std::error_code error;
        const auto path = layout.datafolder / name;
        // A path that cannot be checked, or that is a folder, counts as missing.
        if (!fs::is_regular_file(path, error)) return path;
    }
    return std::nullopt;
}

}  // namespace ulvora
