// The whole desktop program measured where a user meets it: real X key
// events on a private X server (xdotool), sound recorded from a private
// PulseAudio's null sink (the time of a window of 10 ms is when the sink
// played it). On both speech paths (the voice engine, and the system voice
// through a private speech-dispatcher):
//
//   echo:   a key pressed in the input dialog to its first audible sound;
//   chord:  the first dot key of a Braille chord (Braille keys on) to the
//           chord's echo;
//   cut:    Shift pressed on the main window during the instructions
//           reading to the start of the silence (300 ms without sound).
//
// A key's time: xdotool is started at t0 and has returned at t1; the key
// event went out between (xdotool needs most of that span to start and to
// end). Each figure is given as a range: from t1 (a lower bound, negative
// when the sound began before xdotool had ended) and from t0 (an upper
// bound that includes xdotool's own start-up).
//
// Usage: e2e_latency_bench [keys per figure, default 10]
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/desktopsession.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ulvora::testing::DesktopOptions;
using ulvora::testing::DesktopSession;
using ulvora::testing::SteadyTime;
using ulvora::testing::XWindow;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figure {
    std::vector<double> values;  // ms from the return of xdotool
    std::vector<double> spans;   // ms that xdotool took
    int missed = 0;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void print(const char* name, const Figure& f) {
    if (f.values.empty()) {
        std::printf("  %-34s not heard (%d tries)\n", name, f.missed);
        return;
    }
    const auto [lo, hi] = std::minmax_element(f.values.begin(), f.values.end());
    std::vector<double> fromStart;
    for (std::size_t i = 0; i < f.values.size(); ++i) fromStart.push_back(f.values[i] + f.spans[i]);
    std::printf(
        "  %-36s median between %6.1f and %6.1f ms (from xdotool's return / start; "
        "min %.1f, max %.1f from the return; n=%zu, missed %d)\n",
        name, median(f.values), median(fromStart), *lo, *hi, f.values.size(), f.missed);
}

// One key event sent with xdotool; returns (t0, t1).
std::pair<SteadyTime, SteadyTime> keyEvent(DesktopSession& session, const std::string& action,
                                           const std::vector<std::string>& keys) {
    std::vector<std::string> arguments = {action};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    const auto before = Clock::now();
    session.display.xdotool(arguments);
    return {before, Clock::now()};
}

void quiet(DesktopSession& session, std::chrono::milliseconds hold = 300ms) {
    session.waitForQuiet(Clock::now(), hold, 60s);
}

// Keys typed into the open input dialog, each waited out.
Figure echoes(DesktopSession& session, XWindow dialog, int count,
              const std::vector<std::string>& keys) {
    Figure figure;
    session.display.activate(dialog);
    for (int i = 0; i < count; ++i) {
        quiet(session);
        const auto [before, after] = keyEvent(session, "keydown", keys);
        const auto heard = session.recorder.firstSoundAfter(before, 2s);
        std::vector<std::string> released(keys.rbegin(), keys.rend());
        std::this_thread::sleep_for(60ms);
        keyEvent(session, "keyup", released);
        if (!heard) {
            ++figure.missed;
            continue;
        }
        figure.values.push_back(ms(*heard - after));
        figure.spans.push_back(ms(after - before));
    }
    return figure;
}

// Shift on the main window while a reading sounds; the program goes on to
// its next line after each cut, so each cut waits for sound again.
Figure cuts(DesktopSession& session, int count) {
    Figure figure;
    for (int i = 0; i < count; ++i) {
        const auto sounding = session.recorder.firstSoundAfter(Clock::now(), 10s);
        if (!sounding || session.display.find(DesktopSession::kInputTitle).size() > 0) break;
        std::this_thread::sleep_for(400ms);
        const auto [before, after] = keyEvent(session, "key", {"shift"});
        const auto silent = session.recorder.silenceAfter(before, 300ms, 5s);
        if (!silent) {
            ++figure.missed;
            continue;
        }
        figure.values.push_back(ms(*silent - after));
        figure.spans.push_back(ms(after - before));
    }
    return figure;
}

void measurePath(const char* title, bool systemVoice, int count) {
    std::printf("%s\n", title);
    {
        DesktopSession session({.systemVoice = systemVoice, .fastSpeech = false});
        session.startProgram();
        if (systemVoice) {
            session.press(session.mainWindow(), "ctrl+p");
            quiet(session);
        }
        session.press(session.mainWindow(), "ctrl+s");
        const XWindow dialog = session.waitForInputDialog(60s, "the instructions question");
        print("key echo (a) in the input dialog", echoes(session, dialog, count, {"a"}));
        // Clear the line, then ask for the instructions: a long reading.
        session.display.activate(dialog);
        session.display.xdotool({"key", "ctrl+a", "BackSpace"});
        quiet(session);
        try {
            session.answer("a");
            session.display.activate(session.mainWindow());
            print("cut of a reading (Shift)", cuts(session, count));
        } catch (const std::exception& error) {
            std::printf("  cut of a reading (Shift)             not measured: %.200s\n",
                        error.what());
        }
    }
    {
        DesktopSession session({.systemVoice = systemVoice, .fastSpeech = false});
        session.startProgram();
        if (systemVoice) {
            session.press(session.mainWindow(), "ctrl+p");
            quiet(session);
        }
        session.press(session.mainWindow(), "ctrl+b");
        quiet(session);
        session.press(session.mainWindow(), "ctrl+s");
        const XWindow dialog = session.waitForInputDialog(60s, "the instructions question");
        print("chord echo (f+d) in the input dialog", echoes(session, dialog, count, {"f", "d"}));
    }
}

// What the recording path itself adds: the monitor's latency as the sound
// server reports it for the recording stream.
void recordingPath() {
    DesktopSession session;
    const auto info =
        ulvora::testing::runTool({"pactl", "list", "source-outputs"},
                                 {{"PULSE_SERVER", session.pulse.server()},
                                  {"HOME", session.pulse.folder().string()},
                                  {"XDG_RUNTIME_DIR", session.pulse.folder().string()}},
                                 5s);
    std::printf("recording path (parec from the null sink's monitor, --latency-msec=10):\n");
    bool reported = false;
    std::istringstream lines(info.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("atency") == std::string::npos) continue;
        std::printf("  %s\n", line.c_str() + line.find_first_not_of(" \t"));
        reported = true;
    }
    if (!reported) std::printf("  the sound server reported no latency\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    try {
        recordingPath();
        measurePath("voice engine path (espeak-ng into the program's own sound output):", false,
                    count);
        measurePath("system voice path (speech-dispatcher, Ctrl+P):", true, count);
    } catch (const std::exception& error) {
        std::printf("e2e latency: %s\n", error.what());
        return 1;
    }
    return 0;
}
