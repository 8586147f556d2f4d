// A whole game kept in the day's transcript, and the history of its turns:
// the file holds what the game printed and the answers typed, each line
// there before the next question; the history's pages hold the same.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "gamerig.h"
#include "routes.h"

namespace ulvora::testing {
namespace {

using namespace std::chrono_literals;

// Lines of text (UTF-8) laid out as the screen's rows of 80 columns.
std::string screenrows(const std::string& utf8) {
    std::istringstream lines(fromUtf8(utf8));
    std::string rows;
    for (std::string line; std::getline(lines, line);) {
        do {
            rows += toUtf8(line.substr(0, kScreenColumns)) + "\n";
            line.erase(0, std::min<std::size_t>(line.size(), kScreenColumns));
        } while (!line.empty());
    }
    return rows;
}

TEST(GameTranscript, AWholeGameIsInTheFileAsPrintedWithTheAnswersTyped) {
    GameRig rig;
    rig.machine.transcript.setenabled(true);
    const std::filesystem::path file = rig.folder / "transcript-2026-12-11.txt";
    const Script lines = walkthrough();
    int behind = 0;
    rig.host.beforeLine = [&](int asked) {
        // The win comes on the next day: the run's file stays the same.
        if (asked == static_cast<int>(lines.size()) - 1) rig.host.date = {12, 12, 2026};
        // Everything printed so far was handed over before this question.
        if (!rig.machine.transcript.flush(10s) || readFile(file) != rig.transcript()) ++behind;
    };
    rig.run(lines);
    EXPECT_TRUE(rig.host.lines.empty()) << "the game ended before the walkthrough did";
    EXPECT_EQ(behind, 0) << "questions asked before the lines printed were handed over";
    ASSERT_TRUE(rig.machine.transcript.flush(10s));
    EXPECT_EQ(readFile(file), rig.transcript());
    EXPECT_GT(rig.transcript().size(), 10000u);
    EXPECT_FALSE(std::filesystem::exists(rig.folder / "transcript-2026-12-12.txt"));

    // A second run the same day goes on in the same file.
    const std::string first = rig.transcript();
    rig.forget();
    rig.host.date = {11, 12, 2026};
    rig.run({});  // the same day the adventure refuses another game
    ASSERT_TRUE(rig.machine.transcript.flush(10s));
    EXPECT_EQ(readFile(file), first + rig.transcript());
}

TEST(GameTurns, AfterADeathTheCurrentTurnHoldsTheTextThatKilledThePlayer) {
    GameRig rig;
    rig.run(kNoInstructions + Script{"v", "v", "v"} + kNoMore);
    const std::string& out = rig.transcript();
    const auto epitaph = out.find("Zde leží Vojta Pátral");
    ASSERT_NE(epitaph, std::string::npos) << out;

    // The page of the turn in which the player died: from the answer to the
    // play-again question, the death's text that the screen lost included.
    const TurnHistory& history = rig.machine.history;
    std::string page;
    for (std::size_t turn = history.count(); turn-- > 0;) {
        std::string text;
        for (const std::string& line : history.lines(turn)) text += toUtf8(line) + "\n";
        if (text.find("Zde leží Vojta Pátral") != std::string::npos) {
            page = text;
            break;
        }
    }
    ASSERT_FALSE(page.empty());
    const auto answer = out.rfind("\n> ", epitaph);
    ASSERT_NE(answer, std::string::npos);
    const std::string killed = out.substr(answer + 1, out.find("\n> ", epitaph) - answer);
    EXPECT_EQ(page, screenrows(killed)) << "the turn holds all that the transcript shows for it";
    bool wiped = true;
    for (int row = 0; row < kScreenRows; ++row)
        if (toUtf8(rig.machine.printmemo[static_cast<std::size_t>(row)])
                .find(toUtf8(history.lines(history.count() - 1).front())) != std::string::npos)
            wiped = false;
    EXPECT_TRUE(wiped) << "the screen no longer shows how the turn began";
}

}  // namespace
}  // namespace ulvora::testing
