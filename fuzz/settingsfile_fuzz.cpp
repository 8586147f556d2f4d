// The settings file: writing one key changes that key's line, or adds its
// line (and its section header), and leaves every other line byte for byte
// as it was; the key then reads back as written.
#include <string>
#include <vector>

#include "app/settingsfile.h"
#include "fuzzcheck.h"
#include "runtime/files.h"

namespace {

struct Line {
    std::string text;  // without the line end
    std::string end;   // "\n", "\r\n" or nothing
};

std::vector<Line> linesOf(const std::string& content) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        auto stop = content.find('\n', start);
        Line line;
        if (stop == std::string::npos) {
            stop = content.size();
            line.text = content.substr(start);
        } else {
            line.text = content.substr(start, stop - start);
            line.end = "\n";
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.pop_back();
                line.end = "\r\n";
            }
        }
        lines.push_back(line);
        start = stop + 1;
    }
    return lines;
}

// Whether `after` is `before` with one line changed, one line inserted, or
// two lines (a header and the key) appended.
bool oneChange(const std::vector<Line>& before, const std::vector<Line>& after) {
    if (after.size() < before.size() || after.size() > before.size() + 2) return false;
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head].text == after[head].text &&
           before[head].end == after[head].end) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail].text == after[after.size() - 1 - tail].text &&
           before[before.size() - 1 - tail].end == after[after.size() - 1 - tail].end) {
        ++tail;
    }
    const std::size_t removed = before.size() - head - tail;
    const std::size_t added = after.size() - head - tail;
    if (removed == 0) return added <= 1 || (added == 2 && tail == 0);  // 0: the same value
    if (removed == 1 && added == 1) return true;
    return false;
}

bool changedOnlyOneKey(std::vector<Line> before, const std::vector<Line>& after) {
    if (oneChange(before, after)) return true;
    // Lines added after a last line without a line end give it one.
    if (before.empty() || !before.back().end.empty()) return false;
    for (const char* end : {"\n", "\r\n"}) {
        before.back().end = end;
        if (oneChange(before, after)) return true;
    }
    return false;
}

struct Key {
    const char* section;
    const char* key;
};
constexpr Key kKeys[] = {
    {"Voice", "pitch"}, {"environment", "language"}, {"sounds", "sndvolume"}, {"new", "key"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Key& key = kKeys[data[0] % std::size(kKeys)];
    const std::string before(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto path = ulvora::fuzz::scratchFolder() / "settings.ini";
    ulvora::fuzz::writeBytes(path, before);
    ulvora::SettingsFile file(path);
    file.writeString(key.section, key.key, "7");
    const auto after = ulvora::readWholeFile(path);
    FUZZ_CHECK(after.error == 0, "the written file cannot be read");
    FUZZ_CHECK(changedOnlyOneKey(linesOf(before), linesOf(after.bytes)),
               "writing one key changed other lines");
    FUZZ_CHECK(file.readString(key.section, key.key, "") == "7", "the key does not read back");
    return 0;
}
