// What typing a key into a line says: the key itself, the word it ends, both
// or neither, as the user chose. Many fast typists want only the words, or
// silence, while the tones and clicks of the keys stay.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ulvora {

// The characters that end a word: a blank, a comma, and Enter.
inline constexpr std::string_view worddelimiters = "\r ,";

// In the order of the sounds dialog's choices and of the settings file's
// numbers.
enum class EchoMode { characters = 0, words = 1, charactersandwords = 2, none = 3 };
inline constexpr int kEchoModeCount = 4;

// A number from the settings file; one that is no choice gives the default.
EchoMode echomodeof(int value);

struct TypedEcho {
    bool character = false;  // say the typed key's name
    std::string word;        // then this word; empty: no word
};

// What typing `typed` (Windows-1250, not yet in the line) at `caret` of
// `line` says in `mode`: a word is said when a delimiter ends it.
TypedEcho typedecho(EchoMode mode, const std::string& line, std::size_t caret,
                    const std::string& typed);

// The word that ends at `caret`: from the delimiter before it, or the start
// of the line; empty when the caret follows a delimiter.
std::string wordbefore(const std::string& line, std::size_t caret);

// Backspace and Delete say the removed character in every mode but none.
inline bool saysremoved(EchoMode mode) {
    return mode != EchoMode::none;
}

}  // namespace ulvora
