// Braille tables: any file loads (malformed lines never stop it, and their
// report is short and printable) or stops with the reader's own error; then every chord, typed
// after any other, types either nothing, the space, or a text the table defines, and leaves either
// no prefix or one the table names.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzzcheck.h"
#include "input/brailletable.h"

namespace {

// The 63 chords as dot strings ("1" to "123456"), the space chord and no chord.
std::vector<std::string> allchords() {
    std::vector<std::string> chords{" ", ""};
    for (int mask = 1; mask < 64; ++mask) {
        std::string dots;
        for (int dot = 0; dot < 6; ++dot) {
            if ((mask & (1 << dot)) != 0) dots += static_cast<char>('1' + dot);
        }
        chords.push_back(dots);
    }
    return chords;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ulvora;
    const auto file = fuzz::scratchFolder() / "fuzz.ebt";
    fuzz::writeBytes(file, std::string(reinterpret_cast<const char*>(data), size));
    BrailleTable table;
    try {
        const std::string faults = table.loadbrailletable(file);
        FUZZ_CHECK(faults.empty() || fuzz::shortAndPrintable(faults, file),
                   "the report of faults is long or unprintable");
    } catch (const BrailleTableError&) {
        return 0;
    }
    const auto defined = [&table](const std::string& text) {
        return std::any_of(table.brailletable.begin(), table.brailletable.end(),
                           [&text](const BrailleCharacterEntry& e) { return e.text == text; });
    };
    const auto named = [&table](const std::string& prefix) {
        return prefix.empty() ||
               std::any_of(table.prefixtable.begin(), table.prefixtable.end(),
                           [&prefix](const BraillePrefixEntry& e) { return e.name == prefix; });
    };
    static const std::vector<std::string> chords = allchords();
    for (const std::string& before : chords) {
        for (const std::string& chord : chords) {
            table.brailleprefix.clear();
            table.translatechord(before);
            const std::string typed = table.translatechord(chord);
            FUZZ_CHECK(typed.empty() || typed == " " || defined(typed),
                       "a chord typed a text the table does not define");
            FUZZ_CHECK(chord != " " || (typed == " " && table.brailleprefix.empty()),
                       "the space chord did not type a space and end the prefix");
            FUZZ_CHECK(named(table.brailleprefix), "the active prefix is not one of the table's");
        }
    }
    return 0;
}
