/*
 * Reads a table file whole, turns a failing errno into the message the user sees, and splits the
 * bytes at line ends.
 */
#include "input/textfile.h"

#include <cerrno>

#include "runtime/files.h"

namespace ulvora {
namespace {

std::string errortext(int error) {
    // A missing folder on the way counts as a missing file, and a folder in the file's place
    // counts as denied access.
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "File not found";
        case EACCES:
        case EPERM:
        case EISDIR:
            return "File access denied";
        default:
            return errorText(error);
    }
}

void splitlines(const std::string& text, std::vector<std::string>& lines) {
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\r' && text[i] != '\n') {
            ++i;
            continue;
        }
        lines.emplace_back(text, start, i - start);
        // CR followed by LF is one end, so "a\r\n\r\nb" gives "a", "", "b"; a final end adds no
        // empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = ++i;
    }
    if (start < text.size()) lines.emplace_back(text, start);
}

}  // namespace

std::string readtextlines(const std::filesystem::path& file, std::vector<std::string>& lines) {
    lines.clear();
    const FileContent content = readWholeFile(file);
    // On failure lines stays empty, because it was cleared first.
    if (content.error != 0) return file.string() + ": " + errortext(content.error);
    splitlines(content.bytes, lines);
    return {};
}

std::string atline(const std::filesystem::path& file, std::size_t number) {
    return file.string() + ", line " + std::to_string(number) + ": ";
}

}  // namespace ulvora
