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
    while (turns_.size() > kKeptTurns || (bytes_ > kMaxBytes && turns_.size() > 1)) dropoldest();
}

void TurnHistory::dropoldest() {
    remove(size(turns_.front()));
    turns_.pop_front();
}

void TurnHistory::beginrun(int column) {
    beginturn(false, {}, column);
}

void TurnHistory::answered(const std::string& line, int column) {
    beginturn(true, line, column);
    if (line.empty()) return;
    answers_.push_back(line);
    if (answers_.size() > kKeptAnswers) answers_.pop_front();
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
    while (bytes_ > kMaxBytes && turns_.size() > 1) dropoldest();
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
}

}  // namespace ulvora
