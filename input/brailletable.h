// The Braille table: which text each six-dot chord types, read from
// "czech.ebt" at start-up, and the active prefix that changes the meaning of
// the following chords (the capital sign, the number sign and the like).
//
// A chord is a dot string: the digits of its dots in ascending order ("1" to
// "123456"), " " for the space chord, the empty text for no chord. Texts are
// Windows-1250 bytes and are compared exactly, never trimmed or case-folded.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ulvora {

inline constexpr const char* kBrailleTableFile = "czech.ebt";

// The table of an interface language (its string base): Slovak has a table
// of its own, with its letters ä, ô and ŕ; the others type Czech.
const char* brailletablefile(int languagebase);

struct BraillePrefixEntry {
    std::string name;  // begins with "#", e.g. "#cap"
    std::string dots;
};

// The name of the section a character entry came from. The entries of one
// section share one copy of it, so that a long header line costs its length
// once and not once for every entry under it.
class BrailleSection {
  public:
    BrailleSection() = default;
    explicit BrailleSection(std::string name);
    const std::string& str() const { return name_ ? *name_ : none(); }
    operator const std::string&() const { return str(); }  // NOLINT: reads as the text it is
    bool empty() const { return str().empty(); }
    friend bool operator==(const BrailleSection& a, const BrailleSection& b) {
        return a.str() == b.str();
    }
    friend bool operator==(const BrailleSection& a, const std::string& b) { return a.str() == b; }
    friend std::ostream& operator<<(std::ostream& out, const BrailleSection& s) {
        return out << s.str();
    }

  private:
    static const std::string& none();
    std::shared_ptr<const std::string> name_;
};

struct BrailleCharacterEntry {
    BrailleSection section;  // empty for the base section, else the prefix's name
    std::string text;        // what the chord types
    std::string dots;
    // False for a line without "=": its text and dots are both the whole
    // line, and it never matches a chord, even a line made only of digits.
    bool haschord = true;
};

// The file could not be read. The message is the one the start-up shows:
// "<file>: File not found" for a missing file (see readtextlines for the
// others).
class BrailleTableError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The two tables and the active prefix. One exists per process; the main
// window and the input dialog share it, so a prefix typed in one holds in
// the other.
class BrailleTable {
  public:
    // In file order. The tables grow as the file needs: a file with more
    // than 10 prefixes or 255 characters keeps working with all of them,
    // where fixed tables of those sizes would have to drop its last lines.
    std::vector<BraillePrefixEntry> prefixtable;
    std::vector<BrailleCharacterEntry> brailletable;

    // Empty, or the name of the active prefix.
    std::string brailleprefix;

    // Reads the file into the two tables. The character table starts empty;
    // each "[prefixes]" section starts the prefix table again. Raises
    // BrailleTableError when the file cannot be read; malformed lines never
    // stop the load. Returns what is wrong with a table that loaded, for the
    // user to be told once, or the empty text: the first line that defines
    // no chord (no "=", dots that are not digits 1 to 6 in ascending order)
    // or holds a control character, with its number, a short piece of it,
    // the reason and how many more such lines follow; or, when no line was
    // wrong, that the file defines no characters at all.
    std::string loadbrailletable(const std::filesystem::path& file);

    // The text that chord `dots` types, possibly empty, reading and updating
    // brailleprefix: the space chord types " " and ends any prefix; a prefix
    // chord types nothing and makes its prefix active; any other chord is
    // looked up in the active prefix's section ("#cap" holds for one
    // character, other prefixes until the space chord or another prefix); an
    // undefined chord types nothing and leaves the prefix as it was.
    std::string translatechord(const std::string& dots);
};

}  // namespace ulvora
