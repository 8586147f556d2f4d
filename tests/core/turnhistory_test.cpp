// The history of turns as the machine feeds it: what begins a turn, what
// stays inside one, text that CLS wiped, what the repeat key says, the
// answers kept for recall, and the bound on what is kept.
#include "runtime/turnhistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "l10n/cp1250.h"
#include "support/scriptedhost.h"

namespace ulvora::testing {
namespace {

using Lines = std::vector<std::string>;

class TurnsTest : public ::testing::Test {
  protected:
    // Speech is allowed for every test, since the repeat test expects what was spoken to be
    // recorded.
    TurnsTest() { t.machine.voiceallowed = true; }

    // Encodes to Windows-1250 before printing. Mode 1 leaves the line open, as the prompt tests
    // show.
    void say(const std::string& utf8, std::uint8_t mode = 0) {
        t.machine.print(fromUtf8(utf8), mode);
    }
    std::string ask() {
        std::string answer;
        t.machine.inputstr(answer, 0);
        return toUtf8(answer);
    }
    // Turn `index` as UTF-8 lines, trailing blanks kept.
    Lines turn(std::size_t index) const {
        Lines lines;
        for (const std::string& line : t.machine.history.lines(index))
            lines.push_back(toUtf8(line));
        return lines;
    }
    const TurnHistory& history() const { return t.machine.history; }

    TestMachine t;
};

TEST_F(TurnsTest, ARunsFirstTurnIsWhatItPrintsBeforeItsFirstAnswerAndEachAnswerBeginsOne) {
    // The spaces around "  sever " are trimmed both in what ask returns and in the turn's first
    // line.
    t.host.feed({"  sever ", "ber knihu"});
    t.machine.resetrun();
    say("Jsi v hale.");
    say("co teď?");
    EXPECT_EQ(ask(), "sever");
    say("Jsi v chodbě.");
    // An empty print still makes a row, and the turn keeps it as "".
    say("");
    say("co teď?");
    ask();
    say("oukej");

    // One turn for what came before the first answer, then one turn for each answer.
    ASSERT_EQ(history().count(), 3u);
    EXPECT_EQ(turn(0), (Lines{"Jsi v hale.", "co teď?"}));
    EXPECT_EQ(turn(1), (Lines{"> sever", "Jsi v chodbě.", "", "co teď?"}))
        << "the answer first, as typed but for the blanks around it; an empty row kept";
    EXPECT_EQ(turn(2), (Lines{"> ber knihu", "oukej"}));

    // A new Start begins a new turn, though no answer was taken.
    t.machine.resetrun();
    say("Dneska už sis zahrál dost a ");
    ASSERT_EQ(history().count(), 4u);
    EXPECT_EQ(turn(3), (Lines{"Dneska už sis zahrál dost a "}));
    // Answers kept for recall are not reset by a new run.
    EXPECT_EQ(history().answers().size(), 2u);
}

TEST_F(TurnsTest, WhatAsksForNoAnswerStaysInsideTheTurn) {
    // Comma items are taken from the line already typed; a number that does
    // not convert is asked for again after "please retype", and only that
    // new answer begins a turn; a key ends the screen-full pause.
    t.host.feed({"vezmi, knihu", "x1", "7"});
    // The key ends the pause that comes when the 30 rows fill the screen.
    t.host.keys.push_back("\r");
    t.machine.resetrun();
    say("co teď?");
    ask();
    std::string second;
    // Mode 1 takes the next comma item from "vezmi, knihu", trimmed to "knihu", without taking a
    // new answer.
    t.machine.inputstr(second, 1);
    EXPECT_EQ(toUtf8(second), "knihu");
    say("Kolik?");
    double number = 0;
    // "x1" does not convert, so inputnum shows the retype text and then takes "7".
    t.machine.inputnum(number, 0);
    EXPECT_EQ(number, 7);
    // Silent printing, as the repeat test shows, puts text on the page without speaking it.
    t.machine.setprintsilent(1);
    for (int n = 1; n <= 30; ++n) say("řádek " + std::to_string(n));
    t.machine.setprintsilent(0);

    ASSERT_EQ(history().count(), 4u)
        << "three answers taken: the comma item and the pause are none";
    EXPECT_EQ(turn(1), (Lines{"> vezmi, knihu", "Kolik?"}));
    // getstring(44) is the retype text in the machine's current language.
    EXPECT_EQ(turn(2), (Lines{"> x1", toUtf8(t.machine.getstring(44))}))
        << "\"please retype\" belongs to the answer it rejects";
    Lines rows{"> 7"};
    for (int n = 1; n <= 30; ++n) rows.push_back("řádek " + std::to_string(n));
    EXPECT_EQ(turn(3), rows) << "the pause cleared the screen, the turn kept every row";
}

TEST_F(TurnsTest, TextThatADeathWipedIsKeptAndRowsAreLaidOutAsOnTheScreen) {
    t.machine.resetrun();
    say("Skočil jsi do propasti.");
    // 100 characters wrap into rows of 80 and 20.
    say(std::string(100, 'a'));  // wraps at the 80th column
    say("Je zde ", 1);
    // The open line from mode 1 joins this print into the single row "Je zde kniha, ".
    say("kniha, ");
    // cls empties the screen, but the turn keeps every row printed before it.
    t.machine.cls();
    say("Zde leží hrdina.");
    EXPECT_EQ(t.row(0), "Zde leží hrdina.") << "the screen itself was cleared";
    EXPECT_EQ(turn(0), (Lines{"Skočil jsi do propasti.", std::string(80, 'a'), std::string(20, 'a'),
                              "Je zde kniha, ", "Zde leží hrdina."}));
}

TEST_F(TurnsTest, AnAnswerAfterAPromptLeftOpenBeginsWhereTheCursorStood) {
    t.host.feed({"Petr"});
    t.machine.resetrun();
    say("Jméno: ", 1);
    ask();
    say("Ahoj.");
    // The answer takes no screen row: the text goes on after the prompt. The turn record, however,
    // starts a new turn with the answer.
    EXPECT_EQ(t.row(0), "Jméno: Ahoj.") << "the screen goes on in the prompt's row";
    EXPECT_EQ(turn(1), (Lines{"> Petr", "Ahoj."}));
}

TEST_F(TurnsTest, TheRepeatSaysWhatWasSpokenSinceTheLastAnswerButNotWhatWasPrintedInTheDark) {
    t.host.feed({"sever"});
    t.machine.resetrun();
    say("Jsi v hale.");
    say("co teď?");
    // spoken() joins the utterances since the last answer with newlines.
    EXPECT_EQ(toUtf8(history().spoken()), "Jsi v hale.\nco teď?") << "the question included";
    ask();
    EXPECT_EQ(history().spoken(), "") << "nothing yet since the answer";
    say("Zhasla světla.");
    t.machine.setprintsilent(1);
    say("Jsi v temné chodbě.");
    t.machine.setprintsilent(0);
    say("...ticho");
    // The spoken record has "ticho" without the leading dots, while the page keeps "...ticho". The
    // silent line appears only on the page.
    EXPECT_EQ(toUtf8(history().spoken()), "Zhasla světla.\nticho")
        << "what was spoken, as spoken; the dark's text only on the page";
    EXPECT_EQ(turn(1), (Lines{"> sever", "Zhasla světla.", "Jsi v temné chodbě.", "...ticho"}));
}

TEST_F(TurnsTest, AnswersAreKeptForRecallAcrossRunsButNotEmptyOnes) {
    // The empty middle answer is left out of recall. The answer from after the second resetrun is
    // kept.
    t.host.feed({"a", "", "b"});
    t.machine.resetrun();
    ask();
    ask();
    t.machine.resetrun();
    ask();
    EXPECT_EQ(history().answers(), (std::deque<std::string>{"a", "b"}));
}

TEST(TurnHistory, KeepsTheLastTenThousandTurnsOldestDroppedFirst) {
    TurnHistory history;
    history.beginrun(0);
    // kKeptTurns + 25 answers make kKeptTurns + 26 turns, counting the run's first one. Dropping
    // 26 leaves answer 26 as the oldest.
    const std::size_t taken = TurnHistory::kKeptTurns + 25;
    for (std::size_t n = 1; n <= taken; ++n) {
        // Each answer begins a turn whose first line is "> " followed by the answer, and is also
        // kept for recall.
        history.answered("odpověď " + std::to_string(n), 0);
        history.write(0, "řádek " + std::to_string(n));
        history.newrow();
    }
    ASSERT_EQ(history.count(), TurnHistory::kKeptTurns);
    EXPECT_EQ(history.lines(0), (std::vector<std::string>{"> odpověď 26", "řádek 26"}))
        << "the run's first turn and the 25 oldest answers went first";
    EXPECT_EQ(history.lines(history.count() - 1).back(), "řádek " + std::to_string(taken));
    // Recall is bounded on its own by kKeptAnswers, with the newest answer at the back.
    EXPECT_EQ(history.answers().size(), TurnHistory::kKeptAnswers);
    EXPECT_EQ(history.answers().back(), "odpověď " + std::to_string(taken));
}

TEST(TurnHistory, AProgramThatPrintsWithoutEndDoesNotTakeAllTheMemory) {
    TurnHistory history;
    history.beginrun(0);
    history.answered("smycka", 0);
    const std::string row(80, 'x');
    // kRowsPerTurn + 10 rows are written to one turn, and only kRowsPerTurn are kept.
    for (std::size_t n = 0; n < TurnHistory::kRowsPerTurn + 10; ++n) {
        history.write(0, row);
        history.newrow();
    }
    EXPECT_EQ(history.turn(history.count() - 1).rows.size(), TurnHistory::kRowsPerTurn);
    EXPECT_LE(history.bytes(), TurnHistory::kMaxBytes);
    // "smycka" is 6 bytes and is counted twice, once in the turn and once in recall. The total is
    // kRowsPerTurn × 80 + 12.
    EXPECT_EQ(history.bytes(), TurnHistory::kRowsPerTurn * row.size() + 2 * 6)
        << "the count follows what is kept: the rows, the turn's answer and the answer kept "
           "for recall";
}

TEST(TurnHistory, EverythingKeptCountsAgainstTheBoundTheCurrentTurnsSpeechIncluded) {
    // A program that prints and says a line in a loop, never asking: one
    // turn that grows without end. Its rows are bounded by count; what it
    // said must be bounded too, and what is kept is the newest.
    TurnHistory history;
    history.beginrun(0);
    history.answered("smycka", 0);
    const std::string line(10000, 'y');
    // Each utterance is over 10000 bytes, so 200 more than kMaxBytes / 10000 of them pass the
    // bound by about 2,000,000 bytes.
    const std::size_t said = TurnHistory::kMaxBytes / line.size() + 200;
    for (std::size_t n = 0; n < said; ++n) {
        history.write(0, "radek");
        history.newrow();
        history.spoke(line + std::to_string(n));
    }
    const TurnHistory::Turn& turn = history.turn(history.count() - 1);
    // Adds up every part of the turn and of recall independently of bytes(), so that the two can
    // be compared.
    std::size_t kept = turn.answer.size() + turn.spoken.size();
    for (const std::string& row : turn.rows) kept += row.size();
    for (const std::string& answer : history.answers()) kept += answer.size();
    EXPECT_EQ(history.bytes(), kept) << "the count follows what is kept";
    EXPECT_LE(kept, TurnHistory::kMaxBytes);
    const std::string last = line + std::to_string(said - 1);
    ASSERT_GE(turn.spoken.size(), last.size());
    EXPECT_EQ(turn.spoken.substr(turn.spoken.size() - last.size()), last) << "the newest is kept";
    // The oldest kept utterance starts with a whole line, so old speech is dropped an utterance at
    // a time, never cut inside one.
    EXPECT_EQ(turn.spoken.substr(0, line.size()), line) << "whole utterances are kept";
}

TEST(TurnHistory, AnswersKeptForRecallCountToo) {
    TurnHistory history;
    history.beginrun(0);
    // Each answer is kMaxBytes / 1000 bytes, so keeping all 1500 would hold 1.5 × kMaxBytes in
    // recall alone.
    const std::string answer(TurnHistory::kMaxBytes / 1000, 'a');
    for (int n = 0; n < 1500; ++n) history.answered(answer, 0);
    std::size_t recalled = 0;
    for (const std::string& kept : history.answers()) recalled += kept.size();
    EXPECT_LE(recalled, TurnHistory::kMaxBytes);
    EXPECT_LE(history.bytes(), TurnHistory::kMaxBytes);
    // Bounding recall must drop only the oldest answers, not empty the list.
    EXPECT_FALSE(history.answers().empty());
}

}  // namespace
}  // namespace ulvora::testing
