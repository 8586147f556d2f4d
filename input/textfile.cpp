#include "input/textfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace ulvora {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string errortext(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "File not found";
        case EACCES:
        case EPERM:
        case EISDIR:
            return "File access denied";
        default:
            return std::strerror(error);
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
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = ++i;
    }
    if (start < text.size()) lines.emplace_back(text, start);
}

}  // namespace

std::string readtextlines(const std::filesystem::path& file, std::vector<std::string>& lines) {
    lines.clear();
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "rb"));
    if (!f) return errortext(errno != 0 ? errno : ENOENT);
    std::string text;
    char buffer[4096];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
        text.append(buffer, n);
        if (n < sizeof buffer) break;
    }
    if (std::ferror(f.get())) return errortext(errno != 0 ? errno : EIO);
    splitlines(text, lines);
    return {};
}

}  // namespace ulvora
