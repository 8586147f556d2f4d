// The history of turns at 10,000 turns: the memory each turn takes, and the
// time the screen review takes to turn a page near the newest turn, in the
// middle and near the oldest. Both should stay flat: neither grows with the
// turn's number. The turns are played through the machine itself (PRINT,
// INPUT, CLS as a game uses them), each about as long as one of the
// adventure's; then 10,000 more show that the oldest go and the memory stays.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "review/virtualscreen.h"
#include "runtime/machine.h"
#include "runtime/sounddevice.h"
#include "speech/speechoutput.h"

namespace {

using namespace ulvora;
using Clock = std::chrono::steady_clock;

// Answers every question at once; nothing waits.
class AnsweringHost final : public Host {
  public:
    int asked = 0;
    void waitUntil(const std::function<bool()>&) override {}
    void processPendingEvents() override {}
    bool askLine(std::string& line) override {
        line = "jdi na sever " + std::to_string(++asked);
        return true;
    }
    void showMessage(const std::string&) override {}
    void startTimer(int, std::function<void()>) override {}
    void stopTimer() override {}
    void sleepBlocking(int) override {}
    Date today() override { return {13, 12, 2026}; }
    [[noreturn]] void endProcess(int code) override { std::exit(code); }
    void post(std::function<void()> task) override { task(); }
    void wake() override {}
};

// Resident memory of this process, in KiB.
long residentkib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One turn as the adventure prints one: a room, what lies there, the ways,
// the prompt; every tenth a death that clears the screen.
void playturn(Machine& machine, int n) {
    std::string answer;
    machine.inputstr(answer, 0);
    machine.print(
        "Jsi v chodbe, jejiz steny jsou posazene drahokamy. Trpyti se tak, ze "
        "prechazeji oci. Tah " +
            std::to_string(n) + ".",
        0);
    machine.print("Je zde ", 1);
    machine.print("kniha, ", 0);
    machine.print("", 0);
    machine.print("Lze jit ", 0);
    for (const char* way : {"na sever,", "na vychod,", "na zapad,"}) machine.print(way, 0);
    if (n % 10 == 0) machine.cls();
    machine.print("", 0);
    machine.print("co ted?", 0);
}

struct Timing {
    double median;
    double worst;
};

// The review turning `pages` pages back from `from` (the history's index of
// the page shown): median and longest time of one turn, in microseconds.
Timing pagingfrom(TForm6& review, std::size_t from, int pages) {
    review.page = from;
    std::vector<double> took;
    for (int n = 0; n < pages; ++n) {
        const auto start = Clock::now();
        review.turnpage(-1);
        took.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(took.begin(), took.end());
    return {took[took.size() / 2], took.back()};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    AnsweringHost host;
    NoSpeech speech;
    NoSoundDevice sound;
    Machine machine(host, speech, sound);
    machine.voiceallowed = true;
    machine.printmemo.assign(kScreenRows, std::string());
    machine.resetrun();

    std::printf("history_bench: the history of turns, played through the machine\n");
    std::printf("  turns  kept   text KiB  resident KiB  KiB per 1000 turns since the last line\n");
    constexpr int kTurns = static_cast<int>(TurnHistory::kKeptTurns);
    long lastresident = residentkib();
    int lastturns = 0;
    for (int n = 1; n <= 2 * kTurns; ++n) {
        playturn(machine, n);
        if (n % 2500 == 0) {
            const long resident = residentkib();
            std::printf("  %5d  %5zu  %9zu  %12ld  %8.1f\n", n, machine.history.count(),
                        machine.history.bytes() / 1024, resident,
                        static_cast<double>(resident - lastresident) * 1000.0 /
                            static_cast<double>(n - lastturns));
            lastresident = resident;
            lastturns = n;
        }
    }

    TForm6 review(machine, [] { return true; });
    const std::size_t count = machine.history.count();
    constexpr int kPages = 500;
    std::printf(
        "  a page turned back in the screen review (%d pages from each place), "
        "microseconds:\n",
        kPages);
    const std::pair<const char*, std::size_t> places[] = {
        {"newest", count - 1}, {"middle", count / 2 + kPages / 2}, {"oldest", kPages}};
    for (const auto& [name, from] : places) {
        const Timing t = pagingfrom(review, from, kPages);
        std::printf("    near the %s turn (from %zu): median %.1f, longest %.1f\n", name, from + 1,
                    t.median, t.worst);
    }
    return 0;
}
