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

// The adventure's record of a day, as it keeps the day of its last start at
// 44070: day, month, the first two and the last two digits of the year.
inline std::array<unsigned char, 4> dateRecordOf(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    const int year = local.tm_year + 1900;
    return {static_cast<unsigned char>(local.tm_mday), static_cast<unsigned char>(local.tm_mon + 1),
            static_cast<unsigned char>(year / 100), static_cast<unsigned char>(year % 100)};
}

// The date record in a memory image is of a day from `since` (taken before
// the run began) to now: a run that crosses midnight records the day it
// began, which a check after it must still take.
inline void expectDateRecordSince(const std::vector<unsigned char>& image, std::time_t since) {
    constexpr std::size_t kDateRecord = 44070;
    ASSERT_GE(image.size(), kDateRecord + 4);
    const std::array<unsigned char, 4> recorded = {image[kDateRecord], image[kDateRecord + 1],
                                                   image[kDateRecord + 2], image[kDateRecord + 3]};
    std::vector<std::array<unsigned char, 4>> days;
    for (std::time_t day = since; day < std::time(nullptr) + 86400; day += 86400)
        days.push_back(dateRecordOf(std::min(day, std::time(nullptr))));
    EXPECT_NE(std::find(days.begin(), days.end(), recorded), days.end())
        << "date record " << int{recorded[0]} << "." << int{recorded[1]} << "." << int{recorded[2]}
        << int{recorded[3]} << " is not of a day since the run began";
}

// Still the day of `since`: what the adventure does "the same day" can only
// be checked while it is.
inline bool sameDaySince(std::time_t since) {
    return dateRecordOf(since) == dateRecordOf(std::time(nullptr));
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
