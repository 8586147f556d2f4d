// The history of turns: everything the machine printed since the program
// started, kept turn by turn, so that a player can go back and read it again
// after the screen has scrolled or been cleared.
//
// A turn begins when an answer is taken (the input dialog closed with OK)
// and holds that answer and everything printed until the next answer. What
// a run prints before its first answer is that run's first turn. Keys that
// end a screen-full pause, INPUT items taken from a line already typed and
// "please retype" ask for no answer, so they stay inside their turn. Text
// that CLS wiped from the screen stays here.
//
// Reading it: turns are numbered from 0 (the oldest kept) to count() - 1
// (the current turn, still growing). lines(i) is turn i laid out as the
// screen laid it out, one row a line, with its answer first ("> answer").
// A reader walks back by asking for lines(count() - 1), lines(count() - 2)
// and so on; every call costs the size of that one turn, never the size of
// the whole history. spoken() is what was spoken since the last answer (the
// repeat key says it again); answers() the answers typed, oldest first.
//
// The machine feeds it from PRINT, CLS, INPUT and the start of a run; the
// front ends only read it. Texts are Windows-1250 bytes.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace ulvora {

class TurnHistory {
  public:
    // At least this many turns are kept; older ones go first.
    static constexpr std::size_t kKeptTurns = 10000;
    // Answers kept for recall, oldest dropped first.
    static constexpr std::size_t kKeptAnswers = 10000;
    // A program that prints without end must not take all the memory: a turn
    // keeps its last rows, and the whole history at most this many bytes of
    // everything it keeps (rows, spoken text, answers). The oldest turns go
    // first, then the oldest answers kept for recall; the current turn is
    // never dropped, but when it alone is over, its oldest spoken text and
    // rows go.
    static constexpr std::size_t kRowsPerTurn = 100000;
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

    struct Turn {
        bool answered = false;         // begun by an answer (not a run's first turn)
        std::string answer;            // the line typed
        std::deque<std::string> rows;  // as the screen laid them out, without padding
        std::string spoken;            // what was spoken, utterances separated by '\n'
    };

    // --- Reading --------------------------------------------------------------
    std::size_t count() const { return turns_.size(); }
    const Turn& turn(std::size_t index) const { return turns_[index]; }
    // Turn `index` as lines: "> answer" first when it has one, then its rows.
    std::vector<std::string> lines(std::size_t index) const;
    // What was spoken since the last answer (or since the run began); empty
    // when nothing was.
    std::string spoken() const;
    const std::deque<std::string>& answers() const { return answers_; }
    // The bytes of text kept (rows, answers, spoken text, recalled answers).
    std::size_t bytes() const { return bytes_; }

    // --- Fed by the machine ---------------------------------------------------
    // A run starts with the screen's cursor at `column`: a new turn begins.
    void beginrun(int column);
    // An answer was taken with the cursor at `column`: a new turn begins.
    void answered(const std::string& line, int column);
    // `piece` was written into the cursor's row at `column`.
    void write(int column, std::string_view piece);
    // The cursor went on to the start of the next row.
    void newrow();
    // The screen was cleared: the next text starts a row of its own.
    void cleared();
    // `text` was spoken as printed output.
    void spoke(std::string_view text);

  private:
    Turn& current();
    void beginturn(bool answered, const std::string& answer, int column);
    void add(std::size_t size) { bytes_ += size; }
    void remove(std::size_t size) { bytes_ -= size; }
    void dropoldest();
    // Keeps the whole within kMaxBytes (see there).
    void bound();
    void trimcurrent();
    static std::size_t size(const Turn& turn);

    std::deque<Turn> turns_;
    std::deque<std::string> answers_;
    std::size_t bytes_ = 0;
    // The cursor's row has a row of the current turn.
    bool rowopen_ = false;
    // The screen column at which the current turn's first row began (an
    // answer taken after a prompt that ended mid-row).
    int base_ = 0;
};

}  // namespace ulvora
