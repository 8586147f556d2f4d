// Helpers shared by the test suites: files, fresh folders, and the screen
// and transcript texts as tests compare them.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "l10n/cp1250.h"
#include "runtime/machine.h"

namespace ulvora::testing {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A new empty folder under the temporary folder, removed with everything
// in it when the object goes.
class FreshFolder {
  public:
    explicit FreshFolder(const std::string& prefix = "ulvora-test") {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~FreshFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FreshFolder(const FreshFolder&) = delete;
    FreshFolder& operator=(const FreshFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// A text as the transcript shows it when printed with mode 0.
inline std::string line(std::string_view text) {
    return std::string(text) + "\n";
}

// The adventure's prompt as the transcript shows it.
inline const std::string kPrompt = "\nco teď?\n";

// A row of the text screen as UTF-8, trailing blanks removed.
inline std::string screenRow(const Machine& machine, int row) {
    std::string text = toUtf8(machine.printmemo.at(static_cast<std::size_t>(row)));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace ulvora::testing
