#include "input/brailletable.h"

#include <cstddef>

#include "input/textfile.h"

namespace ulvora {
namespace {

constexpr const char* kCapitalPrefix = "#cap";

bool isheader(const std::string& line) {
    return !line.empty() && line.front() == '[';
}

// The header line without its first and its last character, exactly.
std::string sectionname(const std::string& header) {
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

}  // namespace

void BrailleTable::loadbrailletable(const std::filesystem::path& file) {
    brailletable.clear();
    std::vector<std::string> lines;
    if (std::string error = readtextlines(file, lines); !error.empty()) {
        throw BrailleTableError(error);
    }
    std::size_t i = 0;
    while (i < lines.size() && !isheader(lines[i])) ++i;  // nothing counts before a header
    while (i < lines.size()) {
        const std::string name = sectionname(lines[i++]);
        const bool prefixes = name == "prefixes";
        const bool characters = name == "characters" || (!name.empty() && name.front() == '#');
        if (prefixes) prefixtable.clear();
        for (; i < lines.size() && !isheader(lines[i]); ++i) {
            const std::string& line = lines[i];
            if (prefixes && !line.empty() && line.front() == '#') {
                Split s = splitline(line);
                prefixtable.push_back({std::move(s.before), std::move(s.after)});
            } else if (characters && !line.empty()) {
                Split s = splitline(line);
                brailletable.push_back({name == "characters" ? std::string() : name,
                                        std::move(s.before), std::move(s.after), s.hasequals});
            }
        }
    }
}

std::string BrailleTable::translatechord(const std::string& dots) {
    if (dots == " ") {
        brailleprefix.clear();
        return " ";
    }
    if (dots.empty()) return {};
    for (const BraillePrefixEntry& p : prefixtable) {
        if (p.dots == dots) {
            brailleprefix = p.name;
            return {};
        }
    }
    for (const BrailleCharacterEntry& c : brailletable) {
        if (c.haschord && c.dots == dots && c.section == brailleprefix) {
            if (brailleprefix == kCapitalPrefix) brailleprefix.clear();
            return c.text;
        }
    }
    return {};
}

}  // namespace ulvora
