#include "app/settingsfile.h"

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/files.h"

namespace ulvora {

namespace {

// The profile functions hand back at most this many characters of a text.
constexpr std::size_t kMaxTextLength = 2047;
constexpr std::string_view kBlanks = " \t";

// A line of the file as it stands: its text and its own line end ("\n",
// "\r\n", or nothing on a last line without one). A write changes one
// line's text, or inserts lines, and leaves every other line's bytes as
// they were.
struct Line {
    std::string text;
    std::string end;
};
using Lines = std::vector<Line>;

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

char foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    }
    return true;
}

// "[name]" with optional blanks around and inside the brackets; anything after
// the closing bracket is ignored, as the profile functions do.
std::optional<std::string_view> sectionOf(std::string_view line) {
    const auto text = trim(line);
    if (text.empty() || text.front() != '[') return std::nullopt;
    const auto close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trim(text.substr(1, close - 1));
}

struct Entry {
    std::string_view key;
    std::string_view value;
};

// "key=value"; a line without "=" is not an entry and is only carried along.
std::optional<Entry> entryOf(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return Entry{trim(line.substr(0, equals)), trim(line.substr(equals + 1))};
}

// The profile functions drop one pair of matching quotes around a value.
std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

Lines splitLines(const std::string& content) {
    Lines lines;
    std::size_t start = 0;
    while (start < content.size()) {
        auto end = content.find('\n', start);
        Line line;
        if (end == std::string::npos) {
            end = content.size();
            line.text = content.substr(start);
        } else {
            line.text = content.substr(start, end - start);
            line.end = "\n";
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.pop_back();
                line.end = "\r\n";
            }
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string joinLines(const Lines& lines) {
    std::string content;
    for (const auto& line : lines) {
        content += line.text;
        content += line.end;
    }
    return content;
}

// A new line ends as the file's lines end; the line before it gains an end
// if it was the file's last line and had none.
void insertLine(Lines& lines, std::size_t at, std::string text) {
    std::string end = "\n";
    for (const auto& line : lines) {
        if (!line.end.empty()) {
            end = line.end;
            break;
        }
    }
    if (at > 0 && lines[at - 1].end.empty()) {
        // A carriage return at its end stays part of its text: "\n" alone
        // would turn it into a line end and change the value's meaning.
        Line& last = lines[at - 1];
        last.end = !last.text.empty() && last.text.back() == '\r' ? "\r\n" : end;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), end});
}

// A file that is missing or cannot be read has no lines: every reader then
// gets its default, which is what the profile functions give.
Lines readLines(const std::filesystem::path& path) {
    return splitLines(readWholeFile(path).bytes);
}

// Where a key is, or would go, in the lines of a file. Only the first
// section of a name counts, for reading and for writing alike.
struct Place {
    std::optional<std::size_t> header;
    std::size_t insertAt = 0;  // just after the section's last non-blank line
    std::optional<std::size_t> entry;
};

Place locate(const Lines& lines, std::string_view section, std::string_view key) {
    Place place;
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        const auto name = sectionOf(lines[i].text);
        if (name && sameName(*name, section)) break;
    }
    if (i == lines.size()) return place;
    place.header = i;
    place.insertAt = i + 1;
    for (++i; i < lines.size() && !sectionOf(lines[i].text); ++i) {
        if (!trim(lines[i].text).empty()) place.insertAt = i + 1;
        const auto entry = entryOf(lines[i].text);
        if (!place.entry && entry && sameName(entry->key, key)) place.entry = i;
    }
    return place;
}

std::optional<std::string> lookup(const std::filesystem::path& path, std::string_view section,
                                  std::string_view key) {
    const auto lines = readLines(path);
    const auto place = locate(lines, trim(section), trim(key));
    if (!place.entry) return std::nullopt;
    auto value = unquote(entryOf(lines[*place.entry].text)->value);
    if (value.size() > kMaxTextLength) value = value.substr(0, kMaxTextLength);
    return std::string(value);
}

// Decimal, or hexadecimal after "0x"/"0X", with an optional sign; the whole
// value must be the number and it must fit an int.
std::optional<int> parseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Unsigned, so that from_chars refuses a second sign.
    unsigned long long magnitude = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, magnitude, base);
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    const auto limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                : static_cast<long long>(std::numeric_limits<int>::max());
    if (magnitude > static_cast<unsigned long long>(limit)) return std::nullopt;
    const auto value = static_cast<long long>(magnitude);
    return static_cast<int>(negative ? -value : value);
}

// A name or value that would change the shape of the file (a line break, a
// bracket or "=" in the wrong place) would corrupt other settings: refuse it.
void checkName(std::string_view name, std::string_view what, std::string_view forbidden) {
    if (trim(name).empty()) {
        throw std::invalid_argument("A settings " + std::string(what) + " name cannot be empty");
    }
    if (name.find_first_of(forbidden) != std::string_view::npos) {
        throw std::invalid_argument("The settings " + std::string(what) + " name \"" +
                                    std::string(name) + "\" holds a character it cannot hold");
    }
}

void checkValue(std::string_view value) {
    if (value.find_first_of("\r\n") != std::string_view::npos) {
        throw std::invalid_argument("A settings value cannot hold a line break");
    }
}

}  // namespace

SettingsFile::SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}

bool SettingsFile::exists() const {
    std::error_code error;
    return std::filesystem::exists(path_, error);
}

int SettingsFile::readInteger(const std::string& section, const std::string& key,
                              int defaultValue) const {
    const auto value = lookup(path_, section, key);
    if (!value) return defaultValue;
    return parseInteger(*value).value_or(defaultValue);
}

bool SettingsFile::readBool(const std::string& section, const std::string& key,
                            bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::string SettingsFile::readString(const std::string& section, const std::string& key,
                                     const std::string& defaultValue) const {
    return lookup(path_, section, key).value_or(defaultValue);
}

void SettingsFile::writeInteger(const std::string& section, const std::string& key, int value) {
    writeString(section, key, std::to_string(value));
}

void SettingsFile::writeBool(const std::string& section, const std::string& key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

void SettingsFile::writeString(const std::string& section, const std::string& key,
                               const std::string& value) {
    checkName(section, "section", "]\r\n");
    checkName(key, "key", "=[\r\n");
    checkValue(value);
    const auto sectionName = trim(section);
    const auto keyName = trim(key);

    // A file that is there but cannot be read must not be replaced by one
    // holding only this key: that would lose every other setting.
    const auto existing = readWholeFile(path_);
    if (existing.error != 0 && existing.error != ENOENT) {
        throw std::runtime_error(cannotRead(path_, existing.error));
    }
    auto lines = splitLines(existing.bytes);
    const auto place = locate(lines, sectionName, keyName);
    if (place.entry) {
        // The key keeps the spelling it already has in the file.
        auto& text = lines[*place.entry].text;
        text = std::string(entryOf(text)->key) + "=" + value;
    } else if (place.header) {
        insertLine(lines, place.insertAt, std::string(keyName) + "=" + value);
    } else {
        insertLine(lines, lines.size(), "[" + std::string(sectionName) + "]");
        insertLine(lines, lines.size(), std::string(keyName) + "=" + value);
    }
    writeFileAtomically(path_, joinLines(lines));
}

std::filesystem::path settingsPathFor(const std::filesystem::path& executable) {
    auto path = executable;
    path.replace_extension(".ini");
    return path;
}

}  // namespace ulvora
