// Converts a UTF-8 text file of the repository into the Windows-1250 bytes
// that the program reads (keyboard maps, the Braille table). A character the
// code page lacks, or malformed UTF-8, stops the build with its line number
// instead of slipping into the data as "?".
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "l10n/cp1250.h"

namespace {

// The length of the UTF-8 sequence that begins with `lead`, 0 if none does.
std::size_t sequencelength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: cp1250file INPUT-UTF8 OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequencelength(static_cast<unsigned char>(text[i]));
        const std::string_view sequence = std::string_view(text).substr(i, n == 0 ? 1 : n);
        const std::string converted = ulvora::fromUtf8(sequence);
        const bool lost = n == 0 || sequence.size() != n || (converted == "?" && sequence != "?");
        if (lost) {
            std::cerr << argv[1] << ":" << line << ": \"" << sequence
                      << "\" has no Windows-1250 byte\n";
            return 1;
        }
        if (text[i] == '\n') ++line;
        out += converted;
        i += n;
    }
    std::ofstream file(argv[2], std::ios::binary);
    file << out;
    if (!file.flush()) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
