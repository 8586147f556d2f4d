/*
 * Splits a text into trimmed sentences in one left-to-right scan. A line end always closes the
 * current piece. A run of end marks, with any closers after it, closes the piece only when a
 * blank, a line end or the end of the text follows. keep drops pieces that are blank.
 */
#include "speech/sentences.h"

namespace ulvora {
namespace {

bool isendmark(char c) {
    return c == '.' || c == '!' || c == '?';
}

// What may stand between the end marks and the blank: a closing quote or
// bracket belongs to the sentence it closes.
bool iscloser(char c) {
    return c == '"' || c == '\'' || c == ')' || c == ']';
}

bool islineend(char c) {
    return c == '\n' || c == '\r';
}

bool isblank(char c) {
    return c == ' ' || c == '\t';
}

void keep(std::vector<std::string>& sentences, std::string_view piece) {
    const std::size_t first = piece.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return;
    const std::size_t last = piece.find_last_not_of(" \t\r\n");
    sentences.emplace_back(piece.substr(first, last - first + 1));
}

}  // namespace

std::vector<std::string> splitsentences(std::string_view text) {
    std::vector<std::string> sentences;
    std::size_t begin = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (islineend(text[at])) {
            keep(sentences, text.substr(begin, at - begin));
            // For "\r\n" the '\n' closes an empty piece, which keep discards.
            begin = ++at;
            continue;
        }
        if (!isendmark(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && isendmark(text[end])) ++end;
        while (end < text.size() && iscloser(text[end])) ++end;
        // For "3.5" the scan stops at '5', so no sentence ends and scanning resumes there.
        if (end == text.size() || isblank(text[end]) || islineend(text[end])) {
            keep(sentences, text.substr(begin, end - begin));
            begin = end;
        }
        at = end;
    }
    // Whatever follows the last break, unterminated text included.
    keep(sentences, text.substr(begin));
    return sentences;
}

}  // namespace ulvora
