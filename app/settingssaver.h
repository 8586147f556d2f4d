// The one way a changed setting reaches the settings file.
//
// Every handler that changes a setting makes the change take effect first
// and then hands the writing here: a file that cannot be written costs the
// user only the keeping of the change for the next start, never the change
// itself. The failure is said with its reason, once: the same failure again
// (a key held down repeats, each press writing) is kept quiet until a write
// succeeds; a failure with another reason is said again.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/settingsfile.h"

namespace ulvora {

class SettingsSaver {
  public:
    // Says a failure to the user; the reason is UTF-8.
    using Report = std::function<void(const std::string& reason)>;

    SettingsSaver(std::filesystem::path path, Report report);

    const std::filesystem::path& path() const { return path_; }
    // The file to read the settings from.
    SettingsFile file() const { return SettingsFile(path_); }

    // Runs `write` on the settings file. A failure ends the writing there
    // and is reported as above; true when everything was written.
    bool save(const std::function<void(SettingsFile&)>& write);

  private:
    std::filesystem::path path_;
    Report report_;
    std::optional<std::string> reported_;  // said, and nothing written since
};

}  // namespace ulvora
