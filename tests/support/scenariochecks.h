// Checks the end-to-end scenarios share: what was heard after an action,
// and what the program left in its files.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/desktopsession.h"

namespace ulvora::testing {

inline std::string ms(std::chrono::nanoseconds d) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) + " ms";
}

// The sound that an action causes begins within kHeardWithin; returns when.
inline SteadyTime expectHeard(DesktopSession& session, SteadyTime action, const std::string& what) {
    using namespace std::chrono_literals;
    const auto heard = session.recorder.firstSoundAfter(action, kHeardWithin + 2s);
    if (!heard || *heard - action > kHeardWithin)
        session.fail("nothing was heard within " + ms(kHeardWithin) + " of " + what);
    session.note("heard " + what + " after " + ms(*heard - action));
    return *heard;
}

// Quiet this long means the program has stopped speaking.
inline constexpr std::chrono::milliseconds kSpeechOver{1500};

// Waits until the program has stopped sounding, quiet for `hold`; returns
// when it fell quiet.
inline SteadyTime waitForQuiet(DesktopSession& session, SteadyTime after, const std::string& what,
                               std::chrono::milliseconds hold = kSpeechOver) {
    const auto quiet = session.waitForQuiet(after, hold, kReadingEnds);
    if (!quiet) session.fail("the sound did not end after " + what);
    session.note("quiet after " + what);
    return *quiet;
}

inline SteadyTime waitForSpeechOver(DesktopSession& session, SteadyTime after,
                                    const std::string& what) {
    return waitForQuiet(session, after, what);
}

inline std::vector<unsigned char> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The adventure's record of its last start, at 44070: day, month, the first
// two and the last two digits of the year.
inline std::array<unsigned char, 4> todaysDateRecord() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const int year = local.tm_year + 1900;
    return {static_cast<unsigned char>(local.tm_mday), static_cast<unsigned char>(local.tm_mon + 1),
            static_cast<unsigned char>(year / 100), static_cast<unsigned char>(year % 100)};
}

// The text without its white space: the screen wraps long lines at 80
// columns and pads them with spaces.
inline std::string squeezed(const std::string& text) {
    std::string result;
    std::copy_if(text.begin(), text.end(), std::back_inserter(result),
                 [](char c) { return std::isspace(static_cast<unsigned char>(c)) == 0; });
    return result;
}

// The lines of docs/walkthrough.md's command block, each up to its comment.
inline std::vector<std::string> walkthrough() {
    std::ifstream doc(std::filesystem::path(ULVORA_SOURCE_DIR) / "docs" / "walkthrough.md");
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(doc, line);) {
        if (!inside) {
            inside = line == "```text";
            continue;
        }
        if (line.starts_with("```")) break;
        if (const auto comment = line.find("  #"); comment != std::string::npos)
            line.erase(comment);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace ulvora::testing
