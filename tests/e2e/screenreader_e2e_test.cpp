// The desktop program beside a real screen reader (Orca), with the setting
// that says one is running: the screen reader says the dialogs and the typed
// keys, the program's voice only the machine's output. Both speak on a
// private desktop with AT-SPI, each into a null sink of its own, recorded
// apart, so that the time they sound at once can be measured; the screen
// reader's utterances are read from its debug file.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <thread>

#include "support/desktopsession.h"
#include "support/scenariochecks.h"

namespace ulvora::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr auto kServerTimeout = 30s;
// The screen reader takes seconds to start on a busy machine.
constexpr auto kReaderReady = 60s;

bool installed(const std::string& program) {
    return runTool({"sh", "-c", "command -v " + program}, {}, 5s).status == 0;
}

// A session bus with the accessibility bus and its registry on it, as a
// desktop session has them.
class AccessibilityBus {
  public:
    explicit AccessibilityBus(const fs::path& folder) : socket_(folder / "bus") {
        fs::create_directories(folder);
        bus_.emplace(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                              "--address=" + address()},
                     environment(folder), folder / "dbus.log");
        const auto deadline = Clock::now() + kServerTimeout;
        while (!fs::exists(socket_)) {
            if (!bus_->running() || Clock::now() > deadline)
                throw std::runtime_error("the session bus did not start\n" + bus_->log());
            std::this_thread::sleep_for(20ms);
        }
        launcher_.emplace(
            std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"},
            environment(folder), folder / "at-spi-bus-launcher.log");
        registry_.emplace(std::vector<std::string>{"/usr/libexec/at-spi2-registryd"},
                          environment(folder), folder / "at-spi2-registryd.log");
    }

    // DBUS_SESSION_BUS_ADDRESS for the clients.
    std::string address() const { return "unix:path=" + socket_.string(); }

    std::map<std::string, std::string> environment(const fs::path& folder) const {
        return {{"DBUS_SESSION_BUS_ADDRESS", address()},
                {"GSETTINGS_BACKEND", "memory"},
                {"HOME", folder.string()},
                {"XDG_RUNTIME_DIR", folder.string()}};
    }

  private:
    fs::path socket_;
    // Ended in reverse order: the registry and the launcher before their bus.
    std::optional<ChildProcess> bus_;
    std::optional<ChildProcess> launcher_;
    std::optional<ChildProcess> registry_;
};

// The screen reader, with settings of its own, speaking through its own
// speech-dispatcher into the sink "orcasink".
class ScreenReader {
  public:
    ScreenReader(const fs::path& folder, const std::string& display, const AccessibilityBus& bus,
                 const std::string& speechd)
        : debug_(folder / "orca.debug") {
        const fs::path prefs = folder / "prefs";
        fs::create_directories(prefs);
        // Its debug file is written in blocks; the scenario reads it while
        // the reader runs, so every line is flushed as it is written.
        std::ofstream(prefs / "orca-customizations.py")
            << "from orca import debug\n"
               "if debug.debugFile is not None:\n"
               "    debug.debugFile.reconfigure(line_buffering=True)\n";
        auto environment = bus.environment(folder);
        environment["DISPLAY"] = display;
        environment["SPEECHD_ADDRESS"] = speechd;
        process_.emplace(
            std::vector<std::string>{"orca", "-d", "braille", "--debug-file=" + debug_.string(),
                                     "-u", prefs.string()},
            environment, folder / "orca.log");
    }

    // What it said, in order.
    std::vector<std::string> said() const {
        std::vector<std::string> lines;
        std::ifstream in(debug_);
        const std::string mark = "SPEECH OUTPUT: '";
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find(mark);
            if (at == std::string::npos) continue;
            std::string text = line.substr(at + mark.size());
            text = text.substr(0, text.rfind('\''));
            while (!text.empty() && text.back() == ' ') text.pop_back();
            lines.push_back(text);
        }
        return lines;
    }

    ChildProcess& process() { return *process_; }

  private:
    fs::path debug_;
    std::optional<ChildProcess> process_;
};

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The 10 ms windows in which a recorder heard sound, by their start.
std::set<long long> soundingWindows(const SinkRecorder& recorder, SteadyTime from, SteadyTime to) {
    std::set<long long> found;
    for (const auto& window : recorder.windows())
        if (window.time >= from && window.time < to && window.level > SinkRecorder::kSoundLevel)
            found.insert(std::chrono::duration_cast<std::chrono::milliseconds>(
                             window.time.time_since_epoch())
                             .count() /
                         10);
    return found;
}

// How long both sinks sounded at once: a window of one overlapping a
// window of the other (the two recordings' windows are not aligned). The
// stretches where they did go to `where`, in seconds after `from`.
std::chrono::milliseconds bothSounding(const SinkRecorder& a, const SinkRecorder& b,
                                       SteadyTime from, SteadyTime to, std::string& where) {
    const auto first = soundingWindows(a, from, to);
    const auto second = soundingWindows(b, from, to);
    const long long start =
        std::chrono::duration_cast<std::chrono::milliseconds>(from.time_since_epoch()).count() / 10;
    long long both = 0;
    long long last = -10;
    for (const long long window : first) {
        if (!second.contains(window) && !second.contains(window + 1)) continue;
        ++both;
        if (window - last > 5)
            where += " " + std::to_string(static_cast<double>(window - start) / 100.0) + "s";
        last = window;
    }
    return std::chrono::milliseconds(both * 10);
}

TEST(EndToEndScreenReader, TheTwoVoicesDoNotTalkOverEachOther) {
    for (const char* program : {"orca", "dbus-daemon", "pactl"})
        if (!installed(program)) GTEST_SKIP() << program << " is not installed";
    if (!fs::exists("/usr/libexec/at-spi-bus-launcher")) GTEST_SKIP() << "no AT-SPI";

    DesktopOptions options;
    options.screenReader = true;
    DesktopSession session(options);
    const ToolResult sink = runTool(
        {"pactl", "load-module", "module-null-sink", "sink_name=orcasink"},
        {{"PULSE_SERVER", session.pulse.server()}, {"HOME", session.pulse.folder().string()}}, 10s);
    ASSERT_EQ(sink.status, 0) << sink.out;
    const fs::path readerfolder = session.folder.path() / "reader";
    fs::create_directories(readerfolder);
    AccessibilityBus bus(readerfolder / "bus");
    PrivateSpeechDispatcher readerspeech(readerfolder, session.pulse, "orcasink");
    SinkRecorder readerheard(session.pulse, "orcasink.monitor");
    const auto launched = Clock::now();
    ScreenReader reader(readerfolder, session.display.display(), bus, readerspeech.address());
    // Ready once it has said that it is on.
    if (!readerheard.firstSoundAfter(launched, kReaderReady))
        session.fail("the screen reader said nothing\n" + reader.process().log());
    session.note("screen reader on");

    session.programEnvironment = {{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                                  {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                                  {"GSETTINGS_BACKEND", "memory"}};
    const auto begun = session.startProgram(2s);
    readerheard.silenceAfter(begun, 1s, 20s);

    // The voice dialog walked by Tab, a key every 1.5 s, then closed.
    const auto voicebegun = session.press(session.mainWindow(), "ctrl+h");
    const auto voicedialog = session.display.waitFor("^Nastavení hlasu$", 10s);
    if (!voicedialog) session.fail("the voice dialog did not open");
    std::this_thread::sleep_for(1500ms);
    for (int n = 0; n < 6; ++n) {
        session.press(*voicedialog, "Tab");
        std::this_thread::sleep_for(1500ms);
    }
    session.press(*voicedialog, "Escape");
    if (!session.display.waitUntilGone("^Nastavení hlasu$", 10s))
        session.fail("the voice dialog did not close");
    readerheard.silenceAfter(Clock::now(), 1s, 10s);
    const auto voiceended = Clock::now();

    // A run: its first sentence is heard whole, though the screen reader
    // holds the keys of Ctrl+S and hands the Ctrl over late.
    const auto pressed = session.press(session.mainWindow(), "ctrl+s");
    const auto heard = expectHeard(session, pressed, "Ctrl+S");
    const XWindow dialog = session.waitForInputDialog(kReadingEnds, "after Ctrl+S");
    const auto asked = Clock::now();
    const auto first = session.segments(heard, asked, 300ms);
    ASSERT_FALSE(first.empty());
    session.note("first stretch of the run " + ms(first.front().length()));
    std::this_thread::sleep_for(2s);
    (void)dialog;
    const auto answered = session.answer("ne");
    session.waitForInputDialog(kReadingEnds, "after the hall was described");
    std::this_thread::sleep_for(3s);
    const auto ended = Clock::now();

    // The interface: the voice dialog, and the input dialog read and typed
    // into. The machine's output: everything, Ctrl+S and the answer's
    // reading included, where the screen reader's echo of a key or its
    // reading of the window the focus returns to meets the program
    // reading what the machine printed.
    std::string where;
    const auto overlap = bothSounding(session.recorder, readerheard, begun, ended, where);
    std::string inside;
    const auto ininterface =
        bothSounding(session.recorder, readerheard, voicebegun, voiceended, inside) +
        bothSounding(session.recorder, readerheard, asked, answered, inside);
    const auto program = session.soundBetween(begun, ended);
    const auto readerspoke = soundingWindows(readerheard, begun, ended).size() * 10;
    std::cerr << "screen reader beside the program: both voices at once " << overlap.count()
              << " ms in all, " << ininterface.count() << " ms in the dialogs; the program sounded "
              << program.count() << " ms, the screen reader " << readerspoke
              << " ms; the run's first stretch " << first.front().length().count()
              << " ms\n  at once from (s after the window appeared):" << where << "\n";

    const std::vector<std::string> said = reader.said();
    std::string transcript;
    for (const std::string& line : said) transcript += "  " + line + "\n";
    SCOPED_TRACE("the screen reader said:\n" + transcript);

    EXPECT_LE(ininterface, 1000ms) << "the two voices sounded at once in the dialogs";
    EXPECT_GE(readerspoke, 2000u) << "the screen reader read the dialogs";
    // The screen reader reads the question the program asked with the line.
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& line) {
        return lowercase(line).find("instrukce") != std::string::npos;
    }));
    // Nothing said twice in a row.
    for (std::size_t n = 1; n < said.size(); ++n) EXPECT_NE(said[n], said[n - 1]) << "said twice";
    // The run's start is one stretch of sound: the title and its first
    // sentence, not a sentence cut at once by the Ctrl that arrived late.
    // (Whether the bridge delivers that Ctrl late varies from run to run;
    // the desktop tests check the rule itself with dated keys.)
    EXPECT_GE(first.front().length(), 1500ms) << "the first sentence was cut";
}

}  // namespace
}  // namespace ulvora::testing
