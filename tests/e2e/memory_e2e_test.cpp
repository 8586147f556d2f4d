// The player's memory on the real desktop: a game played to a death, then
// F3 says it all again, the screen review's PageUp goes back to the turn the
// death wiped from the screen and reads it aloud, and the day's transcript
// holds the game as it was printed and answered.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "support/desktopsession.h"
#include "support/scenariochecks.h"

namespace ulvora::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Something is heard after `key`, and it is words (most of a second and
// more), not a click.
SteadyTime expectWords(DesktopSession& session, SteadyTime key, const std::string& what) {
    const auto heard = expectHeard(session, key, what);
    const auto quiet = waitForSpeechOver(session, heard, what);
    const auto sounded = session.soundBetween(key, quiet);
    if (sounded < 900ms) session.fail(what + " sounded only " + ms(sounded));
    return quiet;
}

std::string todaysTranscript() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char name[48];
    std::snprintf(name, sizeof name, "transcript-%04d-%02d-%02d.txt", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday);
    return name;
}

TEST(EndToEndMemory, AfterADeathF3AndThePagesOfTheReviewSayItAgain) {
    DesktopSession session;
    session.startProgram();
    session.press(session.mainWindow(), "ctrl+s");
    session.waitForInputDialog(kReadingEnds, "after the title and the instructions question");
    // Three steps east from the hall: the crocodile cliff kills.
    for (const char* command : {"ne", "v", "v", "v"}) session.answer(command);
    const XWindow question = session.waitForInputDialog(kReadingEnds, "after the death");
    waitForSpeechOver(session, Clock::now(), "the death and the question");

    // F3: the death's text, the epitaph and the question, said again.
    expectWords(session, session.press(question, "F3"), "F3 after the death");
    EXPECT_EQ(session.inputLine(question), "") << "F3 typed nothing";

    // The review opens on the screen, which the death cleared.
    session.press(question, "Up");
    const auto review = session.display.waitFor(DesktopSession::kScreenTitle, 5s);
    ASSERT_TRUE(review) << session.diagnostics();
    waitForSpeechOver(session, Clock::now(), "the review's opening");
    const std::string screen = session.copyText(*review);
    ASSERT_NE(screen.find("Zde leží Vojta Pátral"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("> v"), std::string::npos) << "the screen shows no answers";

    // PageUp: the whole turn since the last answer, its number, the answer
    // and the text it brought said: the death's own words.
    expectWords(session, session.press(*review, "Prior"), "PageUp");
    const std::string page = session.copyText(*review);
    EXPECT_EQ(page.rfind("> v\n", 0), 0u) << page;
    EXPECT_NE(page.find("Zde leží Vojta Pátral"), std::string::npos) << page;
    const std::string killed = page.substr(4, page.find('\n', 4) - 4);
    EXPECT_FALSE(killed.empty()) << page;
    EXPECT_EQ(screen.find(killed), std::string::npos)
        << "the page holds the text that the death wiped: " << killed;

    session.press(*review, "Escape");
    ASSERT_TRUE(session.display.waitUntilGone(DesktopSession::kScreenTitle, 5s));
    const auto declined = session.answer("ne", kReadingEnds);
    waitForSpeechOver(session, declined, "declining another game");
    session.stopProgram();

    // The day's transcript: the answers in order, each after what asked it.
    const auto bytes = readFile(session.programFolder() / todaysTranscript());
    const std::string transcript(bytes.begin(), bytes.end());
    std::size_t at = 0;
    for (const char* line : {"> ne\n", "> v\n", "> v\n", "> v\n", "Zde leží Vojta Pátral",
                             "Chceš si zahrát ještě jednou? Napiš ano nebo ne\n> ne\n"}) {
        at = transcript.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " in\n" << transcript;
    }
    EXPECT_NE(transcript.find("> v\n" + killed), std::string::npos)
        << "the page's text is the transcript's";
}

}  // namespace
}  // namespace ulvora::testing
