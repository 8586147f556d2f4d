#include "input/keymap.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "input/textfile.h"
#include "runtime/files.h"

namespace ulvora {
namespace {

// A whole number as the platform's string-to-integer conversion reads it:
// leading blanks, an optional sign, decimal digits and nothing after them,
// within the 32-bit range. The "$" hexadecimal form of that conversion is not
// taken: the file's numbers are decimal, and "$41" would only hide a typing
// error behind an unexpected key.
std::optional<std::int32_t> strtoint(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        value = value * 10 + (s[i] - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

void loadkeymap(const std::filesystem::path& file, KeyMap& keymap) {
    std::vector<std::string> lines;
    if (std::string error = readtextlines(file, lines); !error.empty()) throw KeyMapError(error);
    std::uint8_t entry = 0;  // counts in 8 bits: line 257 fills entry 0 again
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (line.empty()) continue;
        // A line without "=" has no number part and never converts; the
        // message then quotes the start of the line, so the user can find it.
        const std::size_t equals = line.find('=');
        const std::string_view number = std::string_view(line).substr(0, equals);
        const std::optional<std::int32_t> value =
            equals == std::string::npos ? std::nullopt : strtoint(number);
        if (!value) {
            throw KeyMapError(atline(file, n + 1) + quotedPiece(number) +
                              " is not a valid integer value");
        }
        keymap[entry].key = static_cast<std::uint8_t>(static_cast<std::uint32_t>(*value) & 0xFF);
        keymap[entry].text = line.substr(equals + 1);
        ++entry;
    }
}

const std::string* keyname(const KeyMap& keymap, std::uint8_t c) {
    for (const KeyMapEntry& e : keymap) {
        if (e.key == c) return &e.text;
    }
    return nullptr;
}

}  // namespace ulvora
