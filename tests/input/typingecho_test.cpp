#include "input/typingecho.h"

#include <gtest/gtest.h>

#include <string>

namespace ulvora {
namespace {

struct EchoCase {
    EchoMode mode;
    std::string line;  // before the key is inserted
    std::size_t caret;
    std::string typed;
    bool character;
    std::string word;
};

TEST(TypingEcho, EachModeSaysWhatWasChosen) {
    // clang-format off
    const EchoCase cases[] = {
        // Letters: the key in the character modes, nothing else.
        {EchoMode::characters,         "jd",       2, "i",  true,  ""},
        {EchoMode::words,              "jd",       2, "i",  false, ""},
        {EchoMode::charactersandwords, "jd",       2, "i",  true,  ""},
        {EchoMode::none,               "jd",       2, "i",  false, ""},
        // A blank, a comma or Enter ends the word before the caret.
        {EchoMode::characters,         "jdi",      3, " ",  true,  ""},
        {EchoMode::words,              "jdi",      3, " ",  false, "jdi"},
        {EchoMode::words,              "vem klic", 8, ",",  false, "klic"},
        {EchoMode::words,              "sever",    5, "\r", false, "sever"},
        {EchoMode::charactersandwords, "a,b",      3, " ",  true,  "b"},
        {EchoMode::none,               "jdi",      3, " ",  false, ""},
        // The word ends at the caret, wherever it stands in the line.
        {EchoMode::words,              "vem klic", 3, " ",  false, "vem"},
        {EchoMode::words,              "vem klic", 6, " ",  false, "kl"},
        // No word: after a delimiter, or at the start.
        {EchoMode::words,              "jdi ",     4, " ",  false, ""},
        {EchoMode::words,              "",         0, " ",  false, ""},
        {EchoMode::words,              "jdi",      0, ",",  false, ""},
        // A caret past the end (a stale position) is taken as the end.
        {EchoMode::words,              "jdi",      9, " ",  false, "jdi"},
        // Nothing typed (a dead key): nothing to end.
        {EchoMode::words,              "jdi",      3, "",   false, ""},
    };
    // clang-format on
    for (const EchoCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)) + " line '" + c.line +
                     "' caret " + std::to_string(c.caret) + " typed '" + c.typed + "'");
        const TypedEcho echo = typedecho(c.mode, c.line, c.caret, c.typed);
        EXPECT_EQ(echo.character, c.character);
        EXPECT_EQ(echo.word, c.word);
    }
}

TEST(TypingEcho, SettingNumbersOutsideTheChoicesGiveCharacters) {
    EXPECT_EQ(echomodeof(0), EchoMode::characters);
    EXPECT_EQ(echomodeof(1), EchoMode::words);
    EXPECT_EQ(echomodeof(2), EchoMode::charactersandwords);
    EXPECT_EQ(echomodeof(3), EchoMode::none);
    EXPECT_EQ(echomodeof(4), EchoMode::characters);
    EXPECT_EQ(echomodeof(-1), EchoMode::characters);
}

}  // namespace
}  // namespace ulvora
