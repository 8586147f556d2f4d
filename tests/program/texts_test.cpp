// Every text of the adventure must survive the machine's Windows-1250 code
// page: a character outside it would reach the screen and the voice as "?".
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "gamerig.h"
#include "l10n/cp1250.h"

namespace ulvora::testing {
namespace {

std::vector<std::string> literalsOf(const std::string& source) {
    static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), literal);
         it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1].str());
    }
    return found;
}

// Every source file of the program counts, so that a text moved into a new
// file is checked too.
TEST(Texts, EveryTextFitsTheCodePage) {
    const auto programFolder = std::filesystem::path(ULVORA_SOURCE_DIR) / "program";
    int files = 0;
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(programFolder)) {
        const auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".h") continue;
        ++files;
        for (const std::string& text : literalsOf(readFile(entry.path()))) {
            EXPECT_EQ(toUtf8(fromUtf8(text)), text) << entry.path().filename() << ": " << text;
            ++checked;
        }
    }
    EXPECT_GT(files, 4);
    EXPECT_GT(checked, 300);
}

}  // namespace
}  // namespace ulvora::testing
