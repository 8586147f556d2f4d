// Keyboard map files: the reader either fills the map or stops with its own
// error (short, printable, naming the file), and what it read is what it would read again from the
// map written out plainly (each entry as its code, "=" and its name), so no line of a file can give
// a name with a line end in it or lose part of one.
#include <string>

#include "fuzzcheck.h"
#include "input/keymap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ulvora;
    const auto file = fuzz::scratchFolder() / "fuzz.eky";
    fuzz::writeBytes(file, std::string(reinterpret_cast<const char*>(data), size));
    KeyMap keymap;
    try {
        loadkeymap(file, keymap);
    } catch (const KeyMapError& error) {
        // A malformed line or an unreadable file: reported, not a fault; but
        // the report is short and printable, whatever the line held.
        FUZZ_CHECK(fuzz::shortAndPrintable(error.what(), file),
                   "the message is long or unprintable");
        return 0;
    }
    std::string plain;
    for (const KeyMapEntry& entry : keymap) {
        FUZZ_CHECK(entry.text.find_first_of("\r\n") == std::string::npos,
                   "a name holds a line end");
        plain += std::to_string(entry.key) + "=" + entry.text + "\n";
    }
    fuzz::writeBytes(file, plain);
    KeyMap again;
    loadkeymap(file, again);
    for (std::size_t i = 0; i < keymap.size(); ++i) {
        FUZZ_CHECK(again[i].key == keymap[i].key && again[i].text == keymap[i].text,
                   "the map written out plainly reads back differently");
    }
    return 0;
}
