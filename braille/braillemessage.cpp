/*
 * Splits a message's text into the lines it is read in, and moves a BrailleMessage's place among
 * them. messagelines makes one pass, cutting at line breaks and at a sentence end followed by a
 * blank, and addline trims each piece. Every move goes through moveto, which also records whether
 * the line is entered from its end.
 */
#include "braille/braillemessage.h"

#include <algorithm>

namespace ulvora {
namespace {

bool blank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n';
}

bool sentenceend(char32_t c) {
    return c == U'.' || c == U'!' || c == U'?';
}

void addline(std::vector<std::u32string>& lines, std::u32string_view text) {
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // A piece of nothing but blanks is dropped, so "a.\n\nb" gives the two lines "a." and "b".
    if (first < last) lines.emplace_back(first, last);
}

}  // namespace

std::vector<std::u32string> messagelines(std::u32string_view text) {
    std::vector<std::u32string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        // A line break of the text's own ends a line; so does a sentence's
        // end followed by a blank ("3.5" or "Ctrl+S." at the very end stay).
        const bool linebreak = c == U'\r' || c == U'\n';
        // For example, "3.5" is not cut, because the character after the '.' is '5'.
        const bool sentence = sentenceend(c) && i + 1 < text.size() && blank(text[i + 1]);
        if (!linebreak && !sentence) continue;
        addline(lines, text.substr(start, i + 1 - start));
        start = i + 1;
    }
    // The rest after the last cut; when the text ends at a cut, this piece is empty and dropped.
    addline(lines, text.substr(std::min(start, text.size())));
    return lines;
}

bool BrailleMessage::moveto(std::size_t at, bool atend) {
    // Only the line index decides the answer; atend_ is set even when the line stays.
    const bool moved = at != at_;
    at_ = at;
    atend_ = atend;
    return moved;
}

bool BrailleMessage::lineup() {
    return at_ > 0 && moveto(at_ - 1, false);
}

bool BrailleMessage::linedown() {
    return at_ + 1 < lines_.size() && moveto(at_ + 1, false);
}

bool BrailleMessage::top() {
    return moveto(0, false);
}

bool BrailleMessage::bottom() {
    return moveto(lines_.size() - 1, false);
}

bool BrailleMessage::panbefore() {
    // Panning back enters the line before it at its end.
    return at_ > 0 && moveto(at_ - 1, true);
}

bool BrailleMessage::panafter() {
    return linedown();
}

}  // namespace ulvora
