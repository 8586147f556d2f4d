/*
 * Runs each write on a fresh SettingsFile for the saver's path and turns any std::exception into a
 * reason, which is reported only when it differs from the last one reported.
 */
#include "app/settingssaver.h"

#include <exception>
#include <utility>

namespace ulvora {

SettingsSaver::SettingsSaver(std::filesystem::path path, Report report)
    : path_(std::move(path)), report_(std::move(report)) {}

bool SettingsSaver::save(const std::function<void(SettingsFile&)>& write) {
    std::string reason;
    try {
        SettingsFile settings(path_);
        write(settings);
        // Clearing after a success lets the next failure be reported even if its reason repeats.
        reported_.reset();
        return true;
    } catch (const std::exception& error) {
        reason = error.what();
    }
    if (reported_ == reason) return false;
    reported_ = reason;
    if (report_) report_(reason);
    return false;
}

}  // namespace ulvora
