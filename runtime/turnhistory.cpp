#include "runtime/turnhistory.h"

#include <algorithm>

namespace ulvora {

std::size_t TurnHistory::size(const Turn& turn) {
    std::size_t total = turn.answer.size() + turn.spoken.size();
    for (const std::string& row : turn.rows) total += row.size();
    return total;
}

std::vector<std::string> TurnHistory::lines(std::size_t index) const {
    const Turn& shown = turns_[index];
    std::vector<std::string> result;
    result.reserve(shown.rows.size() + 1);
    if (shown.answered) result.push_back("> " + shown.answer);
    result.insert(result.end(), shown.rows.begin(), shown.rows.end());
    return result;
}

std::string TurnHistory::spoken() const {
    return turns_.empty() ? std::string() : turns_.back().spoken;
}

TurnHistory::Turn& TurnHistory::current() {
    if (turns_.empty()) beginturn(false, {}, 0);
    return turns_.back();
}

void TurnHistory::beginturn(bool answered, const std::string& answer, int column) {
    rowopen_ = false;
    base_ = std::max(column, 0);
    // A run that printed nothing before the next began leaves no empty page.
    if (!answered && !turns_.empty() && !turns_.back().answered && turns_.back().rows.empty() &&
        turns_.back().spoken.empty())
        return;
    turns_.push_back(Turn{answered, answer, {}, {}});
    add(answer.size());
    while (turns_.size() > kKeptTurns) dropoldest();
    bound();
}

void TurnHistory::dropoldest() {
    remove(size(turns_.front()));
    turns_.pop_front();
}

void TurnHistory::bound() {
    while (bytes_ > kMaxBytes && turns_.size() > 1) dropoldest();
    while (bytes_ > kMaxBytes && !answers_.empty()) {
        remove(answers_.front().size());
        answers_.pop_front();
    }
    if (bytes_ > kMaxBytes) trimcurrent();
}

void TurnHistory::trimcurrent() {
    Turn& turn = turns_.back();
    // Its spoken text first, whole utterances from the oldest: the repeat
    // key then says the end of what was said.
    // An eighth more than is over goes at once, so that a program printing
    // in a loop does not move the whole text for every line it says.
    const std::size_t over = bytes_ - kMaxBytes + kMaxBytes / 8;
    if (!turn.spoken.empty()) {
        std::size_t cut = std::min(over, turn.spoken.size());
        const std::size_t lineend = turn.spoken.find('\n', cut == 0 ? 0 : cut - 1);
        cut = lineend == std::string::npos ? turn.spoken.size() : lineend + 1;
        turn.spoken.erase(0, cut);
        remove(cut);
    }
    // Then its oldest rows, never the one the cursor is in.
    while (bytes_ > kMaxBytes && turn.rows.size() > 1) {
        remove(turn.rows.front().size());
        turn.rows.pop_front();
    }
}

void TurnHistory::beginrun(int column) {
    beginturn(false, {}, column);
}

void TurnHistory::answered(const std::string& line, int column) {
    beginturn(true, line, column);
    if (line.empty()) return;
    answers_.push_back(line);
    add(line.size());
    if (answers_.size() > kKeptAnswers) {
        remove(answers_.front().size());
        answers_.pop_front();
    }
    bound();
}

void TurnHistory::write(int column, std::string_view piece) {
    Turn& turn = current();
    if (!rowopen_) {
        turn.rows.emplace_back();
        rowopen_ = true;
        if (turn.rows.size() > kRowsPerTurn) {
            remove(turn.rows.front().size());
            turn.rows.pop_front();
        }
    }
    std::string& row = turn.rows.back();
    const auto at = static_cast<std::size_t>(std::max(column - base_, 0));
    const std::size_t before = row.size();
    if (row.size() < at + piece.size()) row.resize(at + piece.size(), ' ');
    row.replace(at, piece.size(), piece);
    add(row.size() - before);
    // Bytes of a long turn count against the whole history at once.
    bound();
}

void TurnHistory::newrow() {
    if (!rowopen_) write(base_, {});
    rowopen_ = false;
    base_ = 0;
}

void TurnHistory::cleared() {
    rowopen_ = false;
    base_ = 0;
}

void TurnHistory::spoke(std::string_view text) {
    if (text.empty()) return;
    Turn& turn = current();
    const std::size_t before = turn.spoken.size();
    if (!turn.spoken.empty()) turn.spoken += '\n';
    turn.spoken += text;
    add(turn.spoken.size() - before);
    bound();
}

}  // namespace ulvora
