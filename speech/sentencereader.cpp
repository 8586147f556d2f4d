#include "speech/sentencereader.h"

#include <algorithm>
#include <utility>

#include "speech/sentences.h"

namespace ulvora {
namespace {

// A turn longer than this is not split again at every print: its texts are
// then read each on its own, and going back stops at a text's first sentence.
constexpr std::size_t kLongestTurn = std::size_t{1} << 16;

// True when `text` is the last printed text of `turn` (a whole line of it).
bool endsturn(const std::string& turn, const std::string& text) {
    if (text.empty() || turn.size() > kLongestTurn || !turn.ends_with(text)) return false;
    return turn.size() == text.size() || turn[turn.size() - text.size() - 1] == '\n';
}

}  // namespace

SentenceReader::SentenceReader(SpeechOutput& voice, std::function<std::string()> turntext)
    : voice_(voice), turntext_(std::move(turntext)) {}

void SentenceReader::load(const std::string& text) {
    const std::string turn = turntext_ ? turntext_() : std::string();
    std::vector<std::string> own = splitsentences(text);
    if (!own.empty() && endsturn(turn, text)) {
        sentences_ = splitsentences(turn);
        index_ = sentences_.size() - own.size();
        turn_ = turn;
        return;
    }
    sentences_ = std::move(own);
    index_ = 0;
    turn_.reset();
}

void SentenceReader::loadturn() {
    const std::string turn = turntext_ ? turntext_() : std::string();
    // Still the turn stepped through or read last: the place is kept.
    if (turn_ && *turn_ == turn) return;
    sentences_ = splitsentences(turn);
    index_ = sentences_.size();
    turn_ = turn;
}

void SentenceReader::speakandwait(const std::string& text) {
    load(text);
    if (sentences_.empty()) {
        // Blanks alone: nothing to read by sentences.
        mode_ = Mode::idle;
        voice_.speakandwait(text);
        return;
    }
    mode_ = Mode::waiting;
    const std::uint64_t reading = ++generation_;
    while (index_ < sentences_.size()) {
        voice_.speakandwait(sentences_[index_]);
        // Cut by a key, or replaced by another reading, inside the wait.
        if (generation_ != reading) return;
        // A key may have moved the reading meanwhile: index_ is the sentence
        // that has just been heard.
        ++index_;
    }
    mode_ = Mode::idle;
}

void SentenceReader::speaknowait(const std::string& text) {
    if (mode_ == Mode::chained && voicebusy && voicebusy()) {
        // Handed over while a reading goes on: read after it, as a voice
        // queues texts.
        std::vector<std::string> more = splitsentences(text);
        sentences_.insert(sentences_.end(), more.begin(), more.end());
        turn_.reset();
        return;
    }
    load(text);
    ++generation_;
    if (sentences_.empty()) {
        mode_ = Mode::idle;
        voice_.speaknowait(text);
        return;
    }
    mode_ = Mode::chained;
    voice_.speaknowait(sentences_[index_]);
}

void SentenceReader::speakkey(const std::string& text) {
    ++generation_;
    mode_ = Mode::idle;
    voice_.speakkey(text);
}

void SentenceReader::stopspeech() {
    ++generation_;
    mode_ = Mode::idle;
    voice_.stopspeech();
}

void SentenceReader::voicequiet() {
    if (mode_ != Mode::chained || (voicebusy && voicebusy())) return;
    if (++index_ < sentences_.size()) {
        voice_.speaknowait(sentences_[index_]);
        return;
    }
    mode_ = Mode::idle;
}

bool SentenceReader::sentenceforward() {
    return step(+1);
}

bool SentenceReader::sentenceback() {
    return step(-1);
}

bool SentenceReader::step(int direction) {
    if (!reading()) loadturn();
    const std::size_t count = sentences_.size();
    if (direction > 0 ? index_ + 1 >= count : index_ == 0 || count == 0) return false;
    index_ = direction > 0 ? index_ + 1 : std::min(index_, count) - 1;
    // While reading, the reading goes on from there; otherwise the sentence
    // is said alone.
    say(index_);
    return true;
}

void SentenceReader::say(std::size_t index) {
    voice_.stopspeech();
    voice_.speaknowait(sentences_[index]);
}

}  // namespace ulvora
