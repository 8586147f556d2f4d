// The whole desktop program measured where a user meets it: key events on a
// private X server, sound heard at a private PulseAudio's null sink. On both
// speech paths (the voice engine, and the system voice through a private
// speech-dispatcher), median, 95th percentile and maximum of:
//
//   echo:   a key pressed in the input dialog to the first sound of its echo;
//   chord:  a Braille chord (f and d pressed together, Braille keys on) to
//           the first sound of its echo;
//           (both sent at a random point of the sound output's period once
//           the last echo has ended: see echoes())
//   cut:    Shift pressed on the main window while a line is read to the
//           last sound of that line (see cuts() for which line).
//
// Once per program started (two on each path): from starting the process to
// the first sound of its hint, heard with no key pressed.
//
// Keys: sent from here through the XTest extension, one request batch per
// press, dated with the steady clock just before the batch is written (the
// write's own time is printed: hundredths of a millisecond). No tool is
// started per key, so nothing of a tool's start-up is in the figures.
//
// Hearing: parec records the null sink's monitor (22,050 Hz mono) asking
// for 4 ms fragments, and every sample is kept. A sample is sound when its
// magnitude reaches kLoud (-60 dBFS; the null sink carries exact zeros when
// nothing plays), so "first sound" is the first such sample, not the start
// of a 10 ms window.
//
// Dating the samples: the sink consumes samples in real time on the same
// monotonic clock as ours, so a read at time t that ends with sample n
// bounds the moment sample 0 was handed over: no later than t - n / rate.
// The smallest of these bounds among the reads within 2 s of a sample dates
// it (the read that waited least fixes it; a window rather than all reads
// follows any slip, such as data the server dropped). The error: the server
// renders the sink's audio one sink block ahead of the sink's real-time
// position and hands it to the monitor at once, so a sample is dated up to
// one block (plus the wake-up delay of the best read, far below 1 ms)
// earlier than the sink's real-time position for it. The figures are thus
// lower bounds of the time to the sink's play position, short by at most
// that block: the configured sink latency that PulseAudio reports, printed
// beside the figures (the recording's 4 ms fragments make it 2.5 ms). What
// a sound card would add beyond the sink is not in them.
//
// The voice engine path is measured through each of the program's two sound
// outputs in turn (ULVORA_AUDIO=pulse, the sound server's own client, and
// ULVORA_AUDIO=sdl), and the run ends with one line per output:
// "output pulse: echo <median> ms, chord <median> ms, cut <median> ms".
//
// Usage: e2e_latency_bench [keys per figure, default 100] [engine|system: one path only]
//                          [pulse|sdl: one output only]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/desktopsession.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ulvora::testing::ChildProcess;
using ulvora::testing::DesktopOptions;
using ulvora::testing::DesktopSession;
using ulvora::testing::PrivatePulseAudio;
using ulvora::testing::SteadyTime;
using ulvora::testing::XWindow;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// --- Hearing --------------------------------------------------------------------

class FineRecorder {
  public:
    static constexpr int kRate = 22050;
    static constexpr int kLoud = 33;  // -60 dBFS
    static constexpr long long kDatingWindow = 2 * kRate;

    explicit FineRecorder(const PrivatePulseAudio& pulse) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
        pipe_ = fds[0];
        process_.emplace(
            std::vector<std::string>{"parec", "-d", PrivatePulseAudio::monitor(), "--raw",
                                     "--format=s16le", "--rate=" + std::to_string(kRate),
                                     "--channels=1", "--latency-msec=4"},
            std::map<std::string, std::string>{{"PULSE_SERVER", pulse.server()},
                                               {"HOME", pulse.folder().string()},
                                               {"XDG_RUNTIME_DIR", pulse.folder().string()}},
            pulse.folder() / "fine-parec.log", fds[1]);
        ::close(fds[1]);
        samples_.reserve(static_cast<std::size_t>(kRate) * 60 * 12);
        reader_ = std::thread([this] { read(); });
        const auto deadline = Clock::now() + 30s;
        while (count() < kRate / 10) {
            if (Clock::now() > deadline) {
                stop();
                throw std::runtime_error("parec did not record");
            }
            std::this_thread::sleep_for(5ms);
        }
    }
    ~FineRecorder() { stop(); }
    FineRecorder(const FineRecorder&) = delete;
    FineRecorder& operator=(const FineRecorder&) = delete;

    // The first sound at or after `after`, waiting up to `timeout` for it.
    std::optional<SteadyTime> firstSoundAfter(SteadyTime after, Clock::duration timeout) {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            {
                const std::lock_guard lock(mutex_);
                for (long long n = indexAt(after); n < total(); ++n)
                    if (loud(n)) return timeOf(n);
            }
            if (Clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(1ms);
        }
    }

    // The end of the last sound before the first stretch of at least `gap`
    // without sound that begins at or after `after`.
    std::optional<SteadyTime> silenceAfter(SteadyTime after, Clock::duration gap,
                                           Clock::duration timeout) {
        const auto deadline = Clock::now() + timeout;
        const long long needed =
            static_cast<long long>(std::ceil(std::chrono::duration<double>(gap).count() * kRate));
        for (;;) {
            {
                const std::lock_guard lock(mutex_);
                long long quietFrom = -1;
                for (long long n = indexAt(after); n < total(); ++n) {
                    if (loud(n)) {
                        quietFrom = -1;
                    } else {
                        if (quietFrom < 0) quietFrom = n;
                        if (n + 1 - quietFrom >= needed) return timeOf(quietFrom);
                    }
                }
            }
            if (Clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(2ms);
        }
    }

    // Whether anything sounded in the span before `at` (waits until the
    // recording has passed it).
    bool soundedBefore(SteadyTime at, Clock::duration span) {
        const auto deadline = Clock::now() + 2s;
        for (;;) {
            {
                const std::lock_guard lock(mutex_);
                const long long end = indexAt(at);
                if (end <= total()) {
                    for (long long n = std::max(0LL, indexAt(at - span)); n < end; ++n)
                        if (loud(n)) return true;
                    return false;
                }
            }
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(2ms);
        }
    }

    // Waits until nothing has sounded for `hold`.
    bool waitForQuiet(Clock::duration hold, Clock::duration timeout) {
        return silenceAfter(Clock::now(), hold, timeout).has_value();
    }

    // The span between reads, median: how the recording arrives.
    double medianReadSpanMs() const {
        const std::lock_guard lock(mutex_);
        std::vector<double> spans;
        for (std::size_t i = 1; i < reads_.size(); ++i)
            spans.push_back(ms(reads_[i].second - reads_[i - 1].second));
        if (spans.empty()) return 0;
        std::nth_element(spans.begin(), spans.begin() + static_cast<long>(spans.size() / 2),
                         spans.end());
        return spans[spans.size() / 2];
    }

  private:
    long long count() const {
        const std::lock_guard lock(mutex_);
        return total();
    }
    long long total() const { return static_cast<long long>(samples_.size()); }
    bool loud(long long n) const {
        return std::abs(samples_[static_cast<std::size_t>(n)]) >= kLoud;
    }

    // The moment sample 0 was handed over, as dated by the reads near sample n.
    SteadyTime originNear(long long n) const {
        std::optional<SteadyTime> best;
        for (auto r = reads_.rbegin(); r != reads_.rend(); ++r) {
            if (r->first > n + kDatingWindow) continue;
            if (r->first < n - kDatingWindow && best) break;
            const SteadyTime origin = r->second - since(r->first);
            if (!best || origin < *best) best = origin;
        }
        return best.value_or(Clock::now());
    }
    static Clock::duration since(long long samples) {
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(samples) / kRate));
    }
    SteadyTime timeOf(long long n) const { return originNear(n) + since(n); }
    // The first sample dated at or after `t`.
    long long indexAt(SteadyTime t) const {
        const SteadyTime origin = originNear(reads_.empty() ? 0 : reads_.back().first);
        const double seconds = std::chrono::duration<double>(t - origin).count();
        return std::max(0LL, static_cast<long long>(std::ceil(seconds * kRate)));
    }

    void read() {
        std::int16_t buffer[2048];
        while (!stop_) {
            const auto got = ::read(pipe_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            const auto now = Clock::now();
            const std::lock_guard lock(mutex_);
            samples_.insert(samples_.end(), buffer, buffer + got / 2);
            reads_.emplace_back(total(), now);
        }
    }
    void stop() {
        stop_ = true;
        process_.reset();
        if (reader_.joinable()) reader_.join();
        if (pipe_ >= 0) ::close(pipe_);
        pipe_ = -1;
    }

    int pipe_ = -1;
    std::optional<ChildProcess> process_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    std::vector<std::pair<long long, SteadyTime>> reads_;  // samples so far, when read
    std::thread reader_;
};

// --- Keys -------------------------------------------------------------------------

class XKeys {
  public:
    explicit XKeys(const std::string& display)
        : display_(XOpenDisplay(display.c_str()), XCloseDisplay) {
        if (!display_) throw std::runtime_error("cannot open " + display);
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_.get(), &event, &error, &major, &minor))
            throw std::runtime_error("the X server has no XTest extension");
    }

    // Presses the keys in one request batch; returns the moment just before
    // it was written. The time the write took goes to `writeSpans`.
    SteadyTime press(const std::vector<KeySym>& keys) { return send(keys, True); }
    void release(const std::vector<KeySym>& keys) {
        send(std::vector<KeySym>(keys.rbegin(), keys.rend()), False);
    }

    std::vector<double> writeSpans;  // ms

  private:
    SteadyTime send(const std::vector<KeySym>& keys, Bool down) {
        std::vector<KeyCode> codes;
        for (const KeySym key : keys) {
            const KeyCode code = XKeysymToKeycode(display_.get(), key);
            if (code == 0) throw std::runtime_error("the layout has no key for a keysym");
            codes.push_back(code);
        }
        const auto sent = Clock::now();
        for (const KeyCode code : codes) XTestFakeKeyEvent(display_.get(), code, down, CurrentTime);
        XFlush(display_.get());
        if (down) writeSpans.push_back(ms(Clock::now() - sent));
        XSync(display_.get(), False);
        return sent;
    }

    std::unique_ptr<Display, int (*)(Display*)> display_;
};

// --- Figures ------------------------------------------------------------------------

struct Figure {
    std::vector<double> values;  // ms
    int missed = 0;
    int skipped = 0;
};

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const auto at = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(at, v.size() - 1)];
}

double median(const Figure& f) {
    return f.values.empty() ? std::nan("") : quantile(f.values, 0.5);
}

void print(const char* name, const Figure& f, const char* goal) {
    if (f.values.empty()) {
        std::printf("  %-30s not heard (missed %d)\n", name, f.missed);
        return;
    }
    std::printf("  %-30s median %6.1f  p95 %6.1f  max %6.1f ms  (n=%zu, missed %d", name,
                quantile(f.values, 0.5), quantile(f.values, 0.95),
                *std::max_element(f.values.begin(), f.values.end()), f.values.size(), f.missed);
    if (f.skipped > 0) std::printf(", not sounding at the key %d", f.skipped);
    std::printf(")  goal: %s\n", goal);
}

constexpr auto kEchoQuiet = 150ms;  // no sound for this long: the echo has ended
constexpr auto kCutGap = 60ms;
constexpr int kKeysPerLine = 25;  // the line is emptied after this many

void clearLine(DesktopSession& session, FineRecorder& ear, XWindow dialog) {
    session.display.activate(dialog);
    session.display.xdotool({"key", "ctrl+a", "BackSpace"});
    ear.waitForQuiet(kEchoQuiet, 30s);
}

// Keys (pressed together) typed into the open input dialog, each heard out.
Figure echoes(DesktopSession& session, FineRecorder& ear, XKeys& keys, XWindow dialog, int count,
              const std::vector<KeySym>& chord) {
    Figure figure;
    // The quiet is seen when a read of the recording arrives, and the server
    // delivers those in step with its pulls from the program's output: a key
    // sent at once would always fall at about the same point of the output's
    // period, and a figure would depend on that phase rather than on the
    // program. A random wait of up to a period spreads the keys over it.
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> phase(0, 9999);  // microseconds
    session.display.activate(dialog);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && i % kKeysPerLine == 0) clearLine(session, ear, dialog);
        ear.waitForQuiet(kEchoQuiet, 30s);
        std::this_thread::sleep_for(std::chrono::microseconds(phase(random)));
        const auto sent = keys.press(chord);
        const auto heard = ear.firstSoundAfter(sent, 3s);
        std::this_thread::sleep_for(40ms);
        keys.release(chord);
        if (!heard) {
            ++figure.missed;
            continue;
        }
        figure.values.push_back(ms(*heard - sent));
    }
    clearLine(session, ear, dialog);
    return figure;
}

// Shift on the main window while the program reads: every line it reads
// is followed by another (an answer by the prompt, the prompt by the input
// dialog), and a cut line's successor starts within milliseconds, which
// would hide the cut. So an empty command is entered, the answer to it (a
// line of about 2 s) is cut by a first Shift, and the prompt that follows
// at once is cut by a second Shift: silence follows that cut until the
// dialog opens, and the figure is taken from the second Shift to the start
// of kCutGap without sound (the prompt's own pauses are 35-45 ms). A key
// sent into one of the prompt's pauses (no sound in the 5 ms before it) is
// not counted; a pause beginning between the key and the cut would shorten
// that one figure, which the prompt's few pauses make rare.
Figure cuts(DesktopSession& session, FineRecorder& ear, XKeys& keys, int count, bool systemVoice) {
    Figure figure;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> intoAnswer(250, 600);  // ms after Enter
    // The prompt starts some 20 ms (the engine) or 80 ms (the system voice)
    // after the first Shift; its first pause comes some 150 ms later.
    std::uniform_int_distribution<int> intoPrompt(systemVoice ? 100 : 60, systemVoice ? 200 : 160);
    const auto tap = [&keys](KeySym key) {
        const auto sent = keys.press({key});
        std::this_thread::sleep_for(20ms);
        keys.release({key});
        return sent;
    };
    for (int tries = 0; static_cast<int>(figure.values.size()) < count && tries < 2 * count;
         ++tries) {
        const XWindow dialog = session.waitForInputDialog(30s, "the command prompt");
        ear.waitForQuiet(kEchoQuiet, 30s);
        session.display.activate(dialog);
        const auto entered = tap(XK_Return);
        // Activating the main window while the modal dialog is still up
        // would wait for an activation that never comes.
        if (!session.display.waitUntilGone(DesktopSession::kInputTitle, 3s)) {
            ++figure.missed;
            continue;
        }
        try {
            session.display.activate(session.mainWindow());
        } catch (const std::exception&) {
            ++figure.missed;  // the dialog was back already: this line is over
            continue;
        }
        std::this_thread::sleep_until(entered + std::chrono::milliseconds(intoAnswer(random)));
        const auto first = tap(XK_Shift_L);
        std::this_thread::sleep_until(first + std::chrono::milliseconds(intoPrompt(random)));
        const auto sent = tap(XK_Shift_L);
        const auto silent = ear.silenceAfter(sent, kCutGap, 5s);
        // A key that fell into a pause of the prompt would date the cut
        // from sound that had already stopped.
        if (!ear.soundedBefore(sent, 5ms)) {
            ++figure.skipped;
            continue;
        }
        if (!silent) {
            ++figure.missed;
            continue;
        }
        figure.values.push_back(ms(*silent - sent));
    }
    return figure;
}

void printSinkLatency(DesktopSession& session) {
    const auto info =
        ulvora::testing::runTool({"pactl", "list", "sinks"},
                                 {{"PULSE_SERVER", session.pulse.server()},
                                  {"HOME", session.pulse.folder().string()},
                                  {"XDG_RUNTIME_DIR", session.pulse.folder().string()}},
                                 5s);
    std::istringstream lines(info.out);
    for (std::string line; std::getline(lines, line);)
        if (line.find("Latency") != std::string::npos)
            std::printf(
                "  null sink (the figures are short of its play position by at most its "
                "configured latency): %s\n",
                line.c_str() + line.find_first_not_of(" \t"));
}

struct Goals {
    const char* echo;
    const char* cut;
};

struct Medians {
    double echo = std::nan("");
    double chord = std::nan("");
    double cut = std::nan("");
};

// `output`: the value of ULVORA_AUDIO for the program ("pulse", "sdl"), or
// empty for its own choice.
Medians measurePath(const char* title, bool systemVoice, int count, const Goals& goals,
                    const std::string& output) {
    std::printf("%s%s:\n", title, output.empty() ? "" : (" through output " + output).c_str());
    Medians medians;
    const auto chosen = [&output](DesktopSession& session) {
        if (!output.empty()) session.programEnvironment["ULVORA_AUDIO"] = output;
    };
    const auto start = [systemVoice](DesktopSession& session) {
        // The first meeting: how long a user waits to hear that the program
        // is there (its hint, said with no key pressed).
        const auto began = Clock::now();
        const auto mapped = session.startProgram();
        if (const auto hint = session.recorder.firstSoundAfter(began, 30s)) {
            std::printf("  %-30s %6.0f ms  (main window found at %.0f ms)\n",
                        "start to the hint heard", ms(*hint - began), ms(mapped - began));
        } else {
            std::printf("  %-30s not heard within 30 s\n", "start to the hint heard");
        }
        if (systemVoice) {
            session.press(session.mainWindow(), "ctrl+p");
            session.waitForQuiet(Clock::now(), 300ms, 60s);
        }
    };
    {
        DesktopSession session({.systemVoice = systemVoice, .fastSpeech = false});
        chosen(session);
        FineRecorder ear(session.pulse);
        XKeys keys(session.display.display());
        start(session);
        session.press(session.mainWindow(), "ctrl+s");
        const XWindow dialog = session.waitForInputDialog(60s, "the instructions question");
        printSinkLatency(session);
        const Figure echo = echoes(session, ear, keys, dialog, count, {XK_a});
        medians.echo = median(echo);
        print("key echo (a), input dialog", echo, goals.echo);
        std::printf("  (a key's request was written in a median of %.3f ms, max %.3f ms)\n",
                    quantile(keys.writeSpans, 0.5),
                    *std::max_element(keys.writeSpans.begin(), keys.writeSpans.end()));
        std::printf("  (the recording arrived every %.1f ms, median)\n", ear.medianReadSpanMs());
        try {
            session.answer("ne");  // no instructions: the room, then a command
            session.display.activate(session.mainWindow());
            const Figure cut = cuts(session, ear, keys, count, systemVoice);
            medians.cut = median(cut);
            print("cut of a reading (Shift)", cut, goals.cut);
        } catch (const std::exception& error) {
            std::printf("  cut of a reading (Shift)       not measured: %.300s\n", error.what());
        }
    }
    {
        DesktopSession session({.systemVoice = systemVoice, .fastSpeech = false});
        chosen(session);
        FineRecorder ear(session.pulse);
        XKeys keys(session.display.display());
        start(session);
        session.press(session.mainWindow(), "ctrl+b");
        session.waitForQuiet(Clock::now(), 300ms, 60s);
        session.press(session.mainWindow(), "ctrl+s");
        const XWindow dialog = session.waitForInputDialog(60s, "the instructions question");
        const Figure chord = echoes(session, ear, keys, dialog, count, {XK_f, XK_d});
        medians.chord = median(chord);
        print("chord echo (f+d), input dialog", chord, goals.echo);
    }
    return medians;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const std::string only = argc > 2 ? argv[2] : "";
    const std::string oneOutput = argc > 3 ? argv[3] : "";
    try {
        std::vector<std::pair<std::string, Medians>> outputs;
        if (only != "system") {
            for (const std::string output : {"pulse", "sdl"}) {
                if (!oneOutput.empty() && output != oneOutput) continue;
                outputs.emplace_back(
                    output,
                    measurePath("voice engine path (espeak-ng into the program's own sound output)",
                                false, count,
                                {output == "pulse" ? "echo <= 6 median, <= 10 p95"
                                                   : "echo <= 12 median, <= 20 p95",
                                 output == "pulse" ? "cut <= 4 median" : "cut <= 10 median"},
                                output));
            }
        }
        if (only != "engine")
            measurePath("system voice path (speech-dispatcher, Ctrl+P)", true, count,
                        {"as fast as the server allows (its own clients: 21 to sound)",
                         "as fast as the server allows (its own clients: 70 to silence)"},
                        oneOutput);
        for (const auto& [output, m] : outputs) {
            std::printf("output %s: echo %.1f ms, chord %.1f ms, cut %.1f ms\n", output.c_str(),
                        m.echo, m.chord, m.cut);
        }
    } catch (const std::exception& error) {
        std::printf("e2e latency: %s\n", error.what());
        return 1;
    }
    return 0;
}
