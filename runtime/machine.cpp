/*
 * Builds the Machine from its host, outputs and folders, and looks up the current language's
 * strings by their offset from languagebase. It also holds toWhole and trimmed, the two helpers
 * that the other runtime files use to convert numbers and clean texts.
 */
#include "runtime/machine.h"

#include <cmath>
#include <limits>

#include "l10n/strings.h"

namespace ulvora {

// ramfolder is declared after folder, so it is initialized after it; an empty ramfolder_ can
// therefore fall back to the folder already moved in.
Machine::Machine(Host& host_, SpeechOutput& speech_, SoundDevice& sounddev_,
                 std::filesystem::path folder_, std::filesystem::path ramfolder_)
    : host(host_),
      speech(speech_),
      sounddev(sounddev_),
      folder(std::move(folder_)),
      ramfolder(ramfolder_.empty() ? folder : std::move(ramfolder_)),
      printmemo(kScreenRows) {}

std::string Machine::getstring(int n) const {
    return TResourceLocalizer::getstring(languagebase, n);
}

std::int64_t toWhole(double value) {
    if (std::isnan(value)) return 0;
    // This limit lies just below 2^63 (about 9.22e18), so the cast after it cannot overflow.
    constexpr double kLimit = 9.2e18;
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(value));
}

std::string trimmed(const std::string& text) {
    std::size_t first = 0;
    while (first < text.size() && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    std::size_t last = text.size();
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return text.substr(first, last - first);
}

}  // namespace ulvora
