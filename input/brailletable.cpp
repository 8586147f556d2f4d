/*
 * Loads a braille table file into a prefix table and a character table, then turns chords (dot
 * strings) into typed text. loadbrailletable ignores lines before the first header. It reads
 * "#"-lines of a "[prefixes]" section as prefix entries. It reads non-empty lines of
 * "[characters]" or of a section named "#…" as characters tied to that section's prefix. Faulty
 * entry lines are still stored, but they are reported together in one message. translatechord
 * keeps the active prefix in brailleprefix across calls.
 */
#include "input/brailletable.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "input/textfile.h"
#include "runtime/files.h"

namespace ulvora {

namespace {

struct LanguageTable {
    int languagebase;
    const char* file;
};

constexpr LanguageTable kLanguageTables[] = {
    {3000, "slovak.ebt"},
};

}  // namespace

// A language base with no row here falls back to kBrailleTableFile.
const char* brailletablefile(int languagebase) {
    for (const LanguageTable& row : kLanguageTables)
        if (row.languagebase == languagebase) return row.file;
    return kBrailleTableFile;
}

namespace {

constexpr const char* kCapitalPrefix = "#cap";

bool isheader(const std::string& line) {
    return !line.empty() && line.front() == '[';
}

// The header line without its first and its last character, exactly.
std::string sectionname(const std::string& header) {
    // The first and last characters are dropped without checking them: "[prefixes]" gives
    // "prefixes", "[characters" gives "character", and "[" gives an empty name.
    return header.size() < 2 ? std::string() : header.substr(1, header.size() - 2);
}

// The parts before and after the first "="; a line without one is both.
struct Split {
    std::string before;
    std::string after;
    bool hasequals;
};

Split splitline(const std::string& line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return {line, line, false};
    return {line.substr(0, equals), line.substr(equals + 1), true};
}

// A chord's dots: digits 1 to 6, each once, in ascending order.
bool isdots(std::string_view dots) {
    // Each digit must exceed the one before, starting from '0': "135" passes, while "153", "113"
    // and "7" fail, and an empty string fails at the end.
    char last = '0';
    for (const char c : dots) {
        if (c <= last || c > '6') return false;
        last = c;
    }
    return !dots.empty();
}

bool hascontrol(std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// Why an entry line is wrong, or nullptr. Such a line still takes its entry,
// by the file's rules; the user is told, since it never types anything.
const char* faultof(const std::string& line, const Split& split) {
    if (hascontrol(line)) return "holds a control character";
    if (!split.hasequals) return "has no \"=\", so it defines no chord";
    if (!isdots(split.after)) {
        return "defines no chord: the dots after \"=\" must be digits 1 to 6 in ascending order";
    }
    return nullptr;
}

// The first faulty line, told in full, and how many there were.
class Faults {
  public:
    void note(std::size_t number, const std::string& line, const char* reason) {
        // Every fault is counted, but only the first is kept; three faults report the first line
        // and then "(and 2 more faulty lines)".
        if (count_++ > 0) return;
        number_ = number;
        piece_ = quotedPiece(line);
        reason_ = reason;
    }
    bool any() const { return count_ > 0; }
    std::string report(const std::filesystem::path& file) const {
        std::string text = atline(file, number_) + piece_ + " " + reason_;
        if (count_ > 1) text += " (and " + std::to_string(count_ - 1) + " more faulty lines)";
        return text;
    }

  private:
    std::size_t count_ = 0;
    std::size_t number_ = 0;
    std::string piece_;
    const char* reason_ = "";
};

}  // namespace

BrailleSection::BrailleSection(std::string name)
    : name_(std::make_shared<const std::string>(std::move(name))) {}

const std::string& BrailleSection::none() {
    static const std::string none;
    return none;
}

std::string BrailleTable::loadbrailletable(const std::filesystem::path& file) {
    // Only the character table is cleared here; prefixtable is cleared only when a "[prefixes]"
    // section is met, so without one the earlier prefixes stay.
    brailletable.clear();
    std::vector<std::string> lines;
    // A file that cannot be read throws; malformed content returns a report instead.
    if (std::string error = readtextlines(file, lines); !error.empty()) {
        throw BrailleTableError(error);
    }
    Faults faults;
    std::size_t i = 0;
    while (i < lines.size() && !isheader(lines[i])) ++i;  // nothing counts before a header
    while (i < lines.size()) {
        std::string name = sectionname(lines[i++]);
        const bool prefixes = name == "prefixes";
        const bool characters = name == "characters" || (!name.empty() && name.front() == '#');
        if (prefixes) prefixtable.clear();
        // The name is moved only after the tests above have used it; "[characters]" entries get
        // the empty section, so they match only while no prefix is active.
        const BrailleSection section(name == "characters" ? std::string() : std::move(name));
        for (; i < lines.size() && !isheader(lines[i]); ++i) {
            const std::string& line = lines[i];
            const bool entry =
                (prefixes && !line.empty() && line.front() == '#') || (characters && !line.empty());
            if (!entry) continue;
            Split s = splitline(line);
            // The fault is given as i + 1 because lines are reported counting from 1.
            if (const char* fault = faultof(line, s)) faults.note(i + 1, line, fault);
            if (prefixes) {
                prefixtable.push_back({std::move(s.before), std::move(s.after)});
            } else {
                brailletable.push_back(
                    {section, std::move(s.before), std::move(s.after), s.hasequals});
            }
        }
    }
    // A report of faulty lines takes precedence over the empty-table message.
    if (faults.any()) return faults.report(file);
    if (brailletable.empty()) return file.string() + ": defines no characters";
    return {};
}

std::string BrailleTable::translatechord(const std::string& dots) {
    // The space chord is tested first, so it always types a space and ends any prefix.
    if (dots == " ") {
        brailleprefix.clear();
        return " ";
    }
    if (dots.empty()) return {};
    // Prefixes are searched before characters, so a chord defined as both always sets the prefix
    // and types nothing.
    for (const BraillePrefixEntry& p : prefixtable) {
        if (p.dots == dots) {
            brailleprefix = p.name;
            return {};
        }
    }
    for (const BrailleCharacterEntry& c : brailletable) {
        // Lines without "=" have haschord false and never match; among the rest, the first entry
        // with these dots under the active prefix wins.
        if (c.haschord && c.dots == dots && c.section == brailleprefix) {
            // The capital prefix applies to one character only; any other prefix lasts until the
            // space chord or another prefix.
            if (brailleprefix == kCapitalPrefix) brailleprefix.clear();
            return c.text;
        }
    }
    // An unknown chord types nothing and leaves the prefix as it is.
    return {};
}

}  // namespace ulvora
