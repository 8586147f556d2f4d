// The fastest typing the desktop program keeps up with, on both speech
// paths (the voice engine, and the system voice through a private
// speech-dispatcher): a line typed into the input dialog by X key events
// (the XTest extension, each press stamped as it is sent) at rising rates,
// on the Czech layout, where every letter of the line has its key.
//
// At each rate, printed:
//   exact:  the line read back from the dialog (Ctrl+A, Ctrl+C, the X
//           clipboard) is the line typed;
//   echoed: keys whose slot holds sound, where a key's slot runs from its
//           press to the next press, both moved later by the echo latency
//           of a single key (measured first, its median): an echo that is
//           dropped leaves its slot silent, as the next press cuts the
//           echo before it;
//   tail:   how long sound goes on after the last press: echoes queued
//           behind the typing sound one after another for seconds.
// A rate is kept when the line is exact, every slot but at most one holds
// sound (the slot's edges are only as sharp as the latency is steady), and
// the tail is below 2 s. The figure: the fastest rate kept.
//
// On the system voice path the same server is then given the same keys at
// the same rates by another client, sending what a screen reader sends for
// a key's echo (priority message, SSML, a CANCEL before each key's SPEAK),
// and its echoes are counted the same way: beside the program's figure it
// shows what the server itself allows. Also printed for it: the keys whose
// message the server began, and of them those begun before the next key.
//
// Usage: typing_rate_bench [repeats at each rate, default 2] [engine|system]
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "keyecho.h"
#include "support/desktopsession.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ulvora::testing::DesktopSession;
using ulvora::testing::SteadyTime;
using ulvora::testing::XWindow;

const std::string& kLine = ulvora::bench::kTypedLine;

struct Key {
    KeyCode code;
    bool shift;
};

// The X keysyms of kLine's characters beyond a to z, whose keysyms are
// their codes.
constexpr std::pair<char32_t, KeySym> kKeysyms[] = {
    {U'ř', 0x1f8}, {U'ě', 0x1ec},    {U'ž', 0x1be},    {U'á', 0x0e1},
    {U'č', 0x1e8}, {U' ', XK_space}, {U',', XK_comma},
};

KeySym keysymOf(char32_t c) {
    for (const auto& [character, keysym] : kKeysyms)
        if (character == c) return keysym;
    return static_cast<KeySym>(c);
}

std::vector<char32_t> decode(const std::string& utf8) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
        } else {
            out.push_back(((b & 0x1f) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3f));
            i += 2;
        }
    }
    return out;
}

class XTest {
  public:
    explicit XTest(const std::string& display)
        : display_(XOpenDisplay(display.c_str()), XCloseDisplay) {
        if (!display_) throw std::runtime_error("cannot open " + display);
        shift_ = XKeysymToKeycode(display_.get(), XK_Shift_L);
    }

    std::vector<Key> keys(const std::string& text) const {
        std::vector<Key> result;
        for (const char32_t c : decode(text)) {
            const KeySym sym = keysymOf(c);
            const KeyCode code = XKeysymToKeycode(display_.get(), sym);
            if (code == 0) throw std::runtime_error("the layout has no key for a character");
            const bool plain = XkbKeycodeToKeysym(display_.get(), code, 0, 0) == sym;
            result.push_back({code, !plain});
        }
        return result;
    }

    // Presses and releases each key, a press every `perKey`; returns the
    // moments the presses were sent.
    std::vector<SteadyTime> type(const std::vector<Key>& keys, Clock::duration perKey) {
        std::vector<SteadyTime> pressed;
        auto next = Clock::now();
        // A key is held for half the pace, at most 40 ms, as fingers do.
        const auto hold = std::min<Clock::duration>(perKey / 2, 40ms);
        for (const Key& key : keys) {
            std::this_thread::sleep_until(next);
            if (key.shift) XTestFakeKeyEvent(display_.get(), shift_, True, CurrentTime);
            XTestFakeKeyEvent(display_.get(), key.code, True, CurrentTime);
            XFlush(display_.get());
            pressed.push_back(Clock::now());
            std::this_thread::sleep_for(hold);
            XTestFakeKeyEvent(display_.get(), key.code, False, CurrentTime);
            if (key.shift) XTestFakeKeyEvent(display_.get(), shift_, False, CurrentTime);
            XFlush(display_.get());
            next += perKey;
        }
        XSync(display_.get(), False);
        return pressed;
    }

  private:
    std::unique_ptr<Display, int (*)(Display*)> display_;
    KeyCode shift_ = 0;
};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Trial {
    double keysPerSecond = 0;  // as sent
    bool exact = false;
    int echoed = 0;
    int keys = 0;
    double tail = 0;   // ms
    std::string line;  // as read back
    bool kept() const { return exact && echoed >= keys - 1 && tail < 2000; }
};

// The echo latency of a single key after a silence: the median of a few.
Clock::duration singleKeyLatency(DesktopSession& session, XTest& x) {
    const auto keys = x.keys("a");
    std::vector<Clock::duration> latencies;
    for (int i = 0; i < 5; ++i) {
        session.waitForQuiet(Clock::now(), 300ms, 10s);
        const auto pressed = x.type(keys, 100ms).front();
        if (const auto heard = session.recorder.firstSoundAfter(pressed, 2s))
            latencies.push_back(*heard - pressed);
    }
    session.display.xdotool({"key", "ctrl+a", "BackSpace"});
    if (latencies.empty()) throw std::runtime_error("a single key was not heard");
    std::sort(latencies.begin(), latencies.end());
    return latencies[latencies.size() / 2];
}

// Keys whose slot holds sound: a key's slot runs from it to the next key,
// both moved later by the echo latency.
int echoedSlots(DesktopSession& session, const std::vector<SteadyTime>& keys,
                Clock::duration latency) {
    int echoed = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto from = keys[i] + latency;
        const auto to = i + 1 < keys.size() ? keys[i + 1] + latency : from + 300ms;
        if (session.soundBetween(from, std::max<SteadyTime>(to, from + 10ms)) > 0ms) ++echoed;
    }
    return echoed;
}

Trial trial(DesktopSession& session, XTest& x, XWindow dialog, Clock::duration perKey,
            Clock::duration latency) {
    Trial t;
    const auto keys = x.keys(kLine);
    t.keys = static_cast<int>(keys.size());
    session.waitForQuiet(Clock::now(), 400ms, 30s);
    session.display.activate(dialog);
    const auto pressed = x.type(keys, perKey);
    t.keysPerSecond = static_cast<double>(keys.size() - 1) /
                      std::chrono::duration<double>(pressed.back() - pressed.front()).count();
    const auto quiet = session.waitForQuiet(pressed.back(), 400ms, 30s);
    t.tail = quiet ? ms(*quiet - pressed.back()) : 30000;
    t.echoed = echoedSlots(session, pressed, latency);
    t.line = session.inputLine(dialog);
    t.exact = t.line == kLine;
    session.display.xdotool({"key", "BackSpace"});  // the whole line was selected
    return t;
}

const std::vector<int> kRates = {10, 15, 20, 25, 30, 40, 50, 60, 80, 100};

// A screen reader's key echo, replayed into the session's speech-dispatcher.
class AnchorClient {
  public:
    explicit AnchorClient(const std::string& address) : ssip_(address, "anchor") {
        for (const auto& line : ulvora::bench::kScreenReaderSetup) ssip_.command(line);
    }
    long key(const std::string& name) { return ulvora::bench::screenReaderKey(ssip_, name); }
    ulvora::bench::SsipClient& ssip() { return ssip_; }

  private:
    ulvora::bench::SsipClient ssip_;
};

struct AnchorTrial {
    int keys = 0;
    int echoed = 0;
    int begun = 0;
    int inTime = 0;
    double tail = 0;
};

AnchorTrial anchorTrial(DesktopSession& session, AnchorClient& client, Clock::duration perKey,
                        Clock::duration latency) {
    const auto names = ulvora::bench::keyNames(kLine);
    session.waitForQuiet(Clock::now(), 400ms, 30s);
    client.ssip().clearNotifications();
    std::vector<SteadyTime> sent;
    std::vector<long> messages;
    auto next = Clock::now();
    for (const auto& name : names) {
        std::this_thread::sleep_until(next);
        sent.push_back(Clock::now());
        messages.push_back(client.key(name));
        next += perKey;
    }
    AnchorTrial t;
    t.keys = static_cast<int>(names.size());
    const auto quiet = session.waitForQuiet(sent.back(), 400ms, 30s);
    t.tail = quiet ? ms(*quiet - sent.back()) : 30000;
    t.echoed = echoedSlots(session, sent, latency);
    const auto begun = ulvora::bench::begunKeys(messages, sent, client.ssip().notifications());
    t.begun = begun.begun;
    t.inTime = begun.inTime;
    return t;
}

void measureAnchor(DesktopSession& session, int repeats) {
    std::printf(
        "the same server, a screen reader's key echo (priority message, SSML, CANCEL "
        "before each key's SPEAK):\n");
    AnchorClient client(session.speechd->address());
    std::vector<Clock::duration> latencies;
    for (int i = 0; i < 5; ++i) {
        session.waitForQuiet(Clock::now(), 300ms, 10s);
        const auto sent = Clock::now();
        client.key("a");
        if (const auto heard = session.recorder.firstSoundAfter(sent, 2s))
            latencies.push_back(*heard - sent);
    }
    if (latencies.empty()) throw std::runtime_error("the anchor client's key was not heard");
    std::sort(latencies.begin(), latencies.end());
    const auto latency = latencies[latencies.size() / 2];
    std::printf("  single key echo latency (median of 5): %.0f ms\n", ms(latency));
    std::printf("  %-12s %-10s %-16s %-8s\n", "asked k/s", "echoed", "begun (in time)", "tail ms");
    for (const int rate : kRates) {
        const auto perKey = std::chrono::duration_cast<Clock::duration>(1s) / rate;
        for (int r = 0; r < repeats; ++r) {
            const auto t = anchorTrial(session, client, perKey, latency);
            const std::string begun =
                std::to_string(t.begun) + " (" + std::to_string(t.inTime) + ")";
            std::printf("  %-12d %3d/%-6d %-16s %-8.0f\n", rate, t.echoed, t.keys, begun.c_str(),
                        t.tail);
        }
    }
    std::printf("\n");
}

void measurePath(const char* title, bool systemVoice, int repeats) {
    std::printf("%s\n", title);
    DesktopSession session({.systemVoice = systemVoice, .fastSpeech = false});
    session.display.setLayout("cz");
    session.startProgram();
    if (systemVoice) {
        session.press(session.mainWindow(), "ctrl+p");
        session.waitForQuiet(Clock::now(), 400ms, 10s);
    }
    session.press(session.mainWindow(), "ctrl+s");
    const XWindow dialog = session.waitForInputDialog(60s, "the instructions question");
    session.waitForQuiet(Clock::now(), 600ms, 60s);
    session.display.activate(dialog);
    XTest x(session.display.display());
    const auto latency = singleKeyLatency(session, x);
    std::printf("  single key echo latency (median of 5): %.0f ms\n", ms(latency));
    std::printf("  %-12s %-10s %-8s %-10s %-8s\n", "asked k/s", "sent k/s", "exact", "echoed",
                "tail ms");
    double fastestKept = 0;
    bool allKept = true;
    for (const int rate : kRates) {
        const auto perKey = std::chrono::duration_cast<Clock::duration>(1s) / rate;
        bool keptHere = true;
        for (int r = 0; r < repeats; ++r) {
            const Trial t = trial(session, x, dialog, perKey, latency);
            std::printf("  %-12d %-10.1f %-8s %3d/%-6d %-8.0f%s\n", rate, t.keysPerSecond,
                        t.exact ? "yes" : "NO", t.echoed, t.keys, t.tail,
                        t.exact ? "" : ("  read back: \"" + t.line + "\"").c_str());
            keptHere = keptHere && t.kept();
        }
        if (keptHere && allKept) fastestKept = rate;
        allKept = allKept && keptHere;
    }
    std::printf("  fastest rate kept at every repeat and every slower rate: %.0f keys/s\n\n",
                fastestKept);
    if (systemVoice) measureAnchor(session, repeats);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    const std::string path = argc > 2 ? argv[2] : "";
    try {
        if (path != "system")
            measurePath("voice engine path (espeak-ng into the program's own sound output):", false,
                        repeats);
        if (path != "engine")
            measurePath("system voice path (speech-dispatcher, Ctrl+P):", true, repeats);
    } catch (const std::exception& error) {
        std::printf("not measured: %.2000s\n", error.what());
        return 1;
    }
    return 0;
}
