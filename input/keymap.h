// The keyboard map: the spoken name of each character, read from the map
// file of the user-interface language ("czech.eky", "english.eky",
// "slovak.eky"). speakkey says a key by its name here.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace ulvora {

struct KeyMapEntry {
    std::uint8_t key = 0;  // a Windows-1250 character code
    std::string text;      // its spoken name (Windows-1250), possibly empty
};

using KeyMap = std::array<KeyMapEntry, 256>;

// The file could not be read, or a line is malformed. The message is the
// one the start-up shows, and names the file: "<file>: File not found" for a
// missing file, "<file>, line <n>: '<text>' is not a valid integer value"
// for a line whose number does not convert (the text cut short and without
// control characters, see quotedPiece()).
class KeyMapError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads the file into `keymap` in file order, one entry per non-empty line
// (number "=" name; the key is the number's low 8 bits; after entry 255 the
// count starts again at 0). On an error the entries read before stay and
// KeyMapError is raised.
void loadkeymap(const std::filesystem::path& file, KeyMap& keymap);

// The name of the first entry whose key is `c`, or nullptr when none has it.
const std::string* keyname(const KeyMap& keymap, std::uint8_t c);

}  // namespace ulvora
