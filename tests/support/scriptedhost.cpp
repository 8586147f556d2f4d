/*
 * Serves the machine from queues a test fills, with no real waiting. askLine pops dialog lines,
 * and waitUntil delivers keys one per step into the machine's keybuffer. waitUntil also fires the
 * single pending timer by moving the virtual clock. Output, messages and speech are stored as
 * UTF-8, while the machine works in Windows-1250. TestMachine points the host at its machine so
 * keys can arrive.
 */
#include "support/scriptedhost.h"

#include <algorithm>

#include "l10n/cp1250.h"

namespace ulvora::testing {

void ScriptedHost::waitUntil(const std::function<bool()>& done) {
    // Each step tries, in order: the test's hook, posted tasks, the due timer, one scripted key,
    // then a bounded wait for posted tasks; if all are empty, it throws rather than hang.
    while (!done()) {
        if (onWaitStep) {
            onWaitStep();
            if (done()) return;
        }
        if (posted_.runPending()) continue;
        if (timerDue_) {
            // max keeps the clock from running backwards when a blocking sleep already passed the
            // due time.
            nowMs = std::max(nowMs, *timerDue_);
            timerDue_.reset();
            // A copy, because the callback may call startTimer and replace timerCallback_ while it
            // runs.
            auto callback = timerCallback_;
            callback();
        } else if (!keys.empty() && machine != nullptr) {
            machine->keybuffer = keys.front();
            keys.pop_front();
        } else if (!posted_.waitFor(postedTimeout)) {
            throw ScriptExhausted("the machine waits for an event the script does not hold");
        }
    }
}

void ScriptedHost::processPendingEvents() {
    if (onWaitStep) onWaitStep();
    posted_.runPending();
}

bool ScriptedHost::askLine(std::string& line) {
    if (lines.empty())
        throw ScriptExhausted("the machine asks for a line the script does not hold");
    const auto next = lines.front();
    lines.pop_front();
    // nullopt means the dialog was closed without OK: `line` stays untouched and nothing is added
    // to answered.
    if (!next) return false;
    answered.push_back(*next);
    line = fromUtf8(*next);
    return true;
}

void ScriptedHost::showMessage(const std::string& text) {
    messages.push_back(toUtf8(text));
}

void ScriptedHost::startTimer(int ms, std::function<void()> onTimeout) {
    ++timersStarted;
    // Only one timer is pending; a new one replaces it. Example: nowMs 100, ms 50 gives due 150.
    timerDue_ = nowMs + ms;
    timerCallback_ = std::move(onTimeout);
}

void ScriptedHost::stopTimer() {
    timerDue_.reset();
}

void ScriptedHost::sleepBlocking(int ms) {
    sleeps.push_back(ms);
    nowMs += ms;
}

void ScriptedHost::printed(const std::string& text, std::uint8_t mode) {
    transcript += toUtf8(text);
    if (mode == 0) transcript += '\n';
}

void RecordingSpeech::speakandwait(const std::string& text) {
    spoken.push_back(toUtf8(text));
}
void RecordingSpeech::speaknowait(const std::string& text) {
    spoken.push_back(toUtf8(text));
}
void RecordingSpeech::speakkey(const std::string& text) {
    keys.push_back(toUtf8(text));
}

RecordingSoundDevice::RecordingSoundDevice()
    : waves{"beep",  "click0", "click1", "click2", "click16", "snd11", "snd12",
            "snd13", "snd15",  "snd23",  "snd25",  "snd33",   "snd43"} {}

bool RecordingSoundDevice::hasWave(const std::string& name) const {
    return std::find(waves.begin(), waves.end(), name) != waves.end();
}

void RecordingSoundDevice::startNotes(const std::vector<LoopedNote>& notes, int volume,
                                      int durationMs) {
    started.push_back({notes, volume, durationMs});
}

TestMachine::TestMachine() : folder(workspace_.path()), machine(host, speech, sound, folder) {
    host.machine = &machine;
}

void TestMachine::writeFile(const std::string& name, const std::string& bytes) const {
    testing::writeFile(folder / name, bytes);
}

std::string TestMachine::row(int index) const {
    return screenRow(machine, index);
}

}  // namespace ulvora::testing
