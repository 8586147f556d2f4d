/*
 * Decides what typing speaks, from the chosen mode and the line before the caret.
 */
#include "input/typingecho.h"

#include <algorithm>

namespace ulvora {

EchoMode echomodeof(int value) {
    if (value < 0 || value >= kEchoModeCount) return EchoMode::characters;
    return static_cast<EchoMode>(value);
}

std::string wordbefore(const std::string& line, std::size_t caret) {
    // A caret past the end counts as the end.
    caret = std::min(caret, line.size());
    if (caret == 0) return {};
    // Searches back from the character before the caret: "ab cd" with caret 5 finds the blank at 2
    // and gives "cd".
    const std::size_t delimiter = line.find_last_of(worddelimiters, caret - 1);
    const std::size_t from = delimiter == std::string::npos ? 0 : delimiter + 1;
    return line.substr(from, caret - from);
}

TypedEcho typedecho(EchoMode mode, const std::string& line, std::size_t caret,
                    const std::string& typed) {
    TypedEcho echo;
    echo.character = mode == EchoMode::characters || mode == EchoMode::charactersandwords;
    const bool words = mode == EchoMode::words || mode == EchoMode::charactersandwords;
    // Only the first typed byte decides whether a word ends.
    if (words && !typed.empty() && worddelimiters.find(typed[0]) != std::string_view::npos)
        echo.word = wordbefore(line, caret);
    return echo;
}

}  // namespace ulvora
