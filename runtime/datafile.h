// The program's number file data.dta, read one number at a time by READ.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace ulvora {

class DataFile {
  public:
    // Reads the whole file; false when it does not exist. A file that is
    // there but cannot be read throws MachineError naming the file and the
    // reason.
    bool open(const std::filesystem::path& path);
    // Takes the file's bytes directly, positioned at the first number.
    void load(std::string bytes);
    void close();
    bool isOpen() const { return content_.has_value(); }

    // The next token: characters up to a comma or a line end, blanks and
    // control characters dropped. Throws MachineError when it is not a
    // decimal number (an empty token, the end of the file, a letter).
    double next();

  private:
    bool atEnd() const;
    bool atLineEnd() const;

    std::optional<std::string> content_;
    std::size_t position_ = 0;
};

}  // namespace ulvora
