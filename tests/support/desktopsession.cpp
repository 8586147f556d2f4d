/*
 * Sets up and drives a private desktop for end-to-end tests. runTool runs one command-line tool
 * under a deadline and captures its output. PrivateDisplay starts Xvfb on a display number Xvfb
 * picks itself, then openbox, and works windows through xdotool, xprop, xwininfo, xclip, setxkbmap
 * and xev. DesktopSession copies the run folder into a private one with a fresh settings file and
 * launches the program with an environment aimed at the private sound server, display and speech
 * server. It then answers dialogs, copies text and measures sound from the recorder's 10 ms
 * windows; its failures throw with a diagnostics dump attached.
 */
#include "support/desktopsession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace ulvora::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The deadline for each helper tool; typeAt and chords add time per key or chord to it.
constexpr auto kToolTimeout = 10s;

// Throws with the message alone. Inside DesktopSession's own methods, the member fail hides this
// one and adds the diagnostics dump.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what);
}

// Splits on any run of whitespace, so "ctrl+a ctrl+c" gives two keys; blank text gives none.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

std::string tail(const std::string& text, std::size_t lines) {
    std::size_t at = text.size();
    for (std::size_t n = 0; n <= lines; ++n) {
        if (at == 0) return text;
        at = text.rfind('\n', at - 1);
        if (at == std::string::npos) return text;
    }
    return text.substr(at + 1);
}

}  // namespace

// Returns the tool's stdout and stderr merged in one string. Status is the exit code, or -1 after
// death by a signal. In the child, exit code 127 means execvpe could not start the tool.
ToolResult runTool(const std::vector<std::string>& argv,
                   const std::map<std::string, std::string>& environment,
                   std::chrono::milliseconds timeout) {
    // Built before the fork, so the child does nothing but dup2, execvpe and _exit, with no
    // allocation after forking.
    ExecArguments exec(argv, environment);

    int fds[2];
    // Close-on-exec keeps these ends out of other processes started at the same time; the dup2
    // copies on 0, 1 and 2 do not carry the flag, so the tool still gets them.
    if (::pipe2(fds, O_CLOEXEC) != 0) fail("cannot make a pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Standard input is /dev/null, so a tool that reads input sees its end at once instead of
        // waiting.
        const int nullFd = ::open("/dev/null", O_RDONLY);
        ::dup2(nullFd, 0);
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::execvpe(exec.argv()[0], exec.argv(), exec.envp());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent's write end is closed first, so reading sees end of file once the tool and
    // anything it started have closed their output.
    if (pid < 0) {
        ::close(fds[0]);
        fail("cannot start " + argv.front());
    }
    ToolResult result;
    const auto deadline = Clock::now() + timeout;
    char buffer[4096];
    // Reads until end of file, a poll timeout or error, or the deadline; each poll waits only for
    // the time still left.
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        // A signal interrupting poll or read is retried rather than taken as the end.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const auto got = ::read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    int status = 0;
    // Killed only when the deadline passed and the child has not yet ended. If the WNOHANG call
    // already reaped it, status is filled and the waitpid below just finds no child.
    if (Clock::now() >= deadline && ::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        // A killed tool keeps the output it gave so far, with this note after it, for the failure
        // message.
        result.out += "\n(" + argv.front() + " did not end in time and was killed)";
        return result;
    }
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// --- The X server and the window manager --------------------------------------

PrivateDisplay::PrivateDisplay(const fs::path& folder) : folder_(folder / "x") {
    fs::create_directories(folder_);
    // Now and then an Xvfb that starts beside others fails to take the
    // display number it picked ("server already running"); another start
    // picks another.
    constexpr int kTries = 3;
    // Collects each failed start's log, so the final failure shows every try.
    std::string logs;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        const std::string number =
            startServer(folder_ / ("xvfb-" + std::to_string(attempt) + ".log"));
        // An empty number means Xvfb died, closed the pipe or missed the 10 s limit before writing
        // a full line.
        if (!number.empty()) {
            display_ = ":" + number;
            startWindowManager();
            return;
        }
        // The failed server object is dropped before the next start, which uses its own log file.
        logs += "--- its log, start " + std::to_string(attempt) + " ---\n" + server_->log();
        server_.reset();
    }
    fail("Xvfb did not tell its display number\n" + logs);
}

std::string PrivateDisplay::startServer(const fs::path& log) {
    // Xvfb picks a free display number itself and writes it to the
    // descriptor given with -displayfd: here its standard output, a pipe.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) fail("cannot make a pipe");
    // The write end is handed over for Xvfb's standard output, matching "-displayfd 1"; TCP
    // listening is off and screen 0 is 1280x1024 at depth 24.
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "1", "-nolisten", "tcp",
                                             "-screen", "0", "1280x1024x24"},
                    std::map<std::string, std::string>{}, log, fds[1]);
    ::close(fds[1]);
    // Read one byte at a time until the newline, so "5\n" gives "5" and the display ":5". Quiet
    // 100 ms polls check that the server still runs, so a dead Xvfb ends the wait early.
    std::string number;
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            if (!server_->running()) break;
            continue;
        }
        char c = 0;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    return number;
}

// HOME, config and cache point inside the display folder, and the session bus points at a path in
// it that this code never creates, so openbox touches nothing of the machine's.
void PrivateDisplay::startWindowManager() {
    // Without a window manager no window becomes active and shortcuts do
    // nothing. openbox now and then fails on a display that has just
    // started: one more try then.
    const std::map<std::string, std::string> environment = {
        {"DISPLAY", display_},
        {"HOME", folder_.string()},
        {"XDG_CONFIG_HOME", (folder_ / "config").string()},
        {"XDG_CACHE_HOME", (folder_ / "cache").string()},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder_ / "no-bus").string()}};
    std::string logs;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Each try gets its own log file, so a failure can show both.
        windowManager_.emplace(std::vector<std::string>{"openbox", "--sm-disable"}, environment,
                               folder_ / ("openbox-" + std::to_string(attempt) + ".log"));
        const auto deadline = Clock::now() + 8s;
        // Ready once the root window carries _NET_SUPPORTING_WM_CHECK, which xprop then prints as
        // a window id. A window manager that has exited ends this wait at once.
        while (Clock::now() < deadline && windowManager_->running()) {
            const ToolResult check = runTool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"},
                                             {{"DISPLAY", display_}}, kToolTimeout);
            if (check.status == 0 && check.out.find("window id") != std::string::npos) return;
            std::this_thread::sleep_for(50ms);
        }
        logs += "--- openbox, try " + std::to_string(attempt) + " ---\n" + windowManager_->log();
        // The failed openbox is dropped, with a 300 ms pause before the next try; after two tries
        // the error holds both logs.
        windowManager_.reset();
        std::this_thread::sleep_for(300ms);
    }
    fail("openbox did not start on " + display_ + "\n" + logs);
}

ToolResult PrivateDisplay::xdotool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runTool(argv, {{"DISPLAY", display_}}, kToolTimeout);
}

// Only visible windows whose title matches the pattern; an empty vector when none match or xdotool
// fails.
std::vector<XWindow> PrivateDisplay::find(const std::string& titlePattern) const {
    const ToolResult found = xdotool({"search", "--onlyvisible", "--name", titlePattern});
    // One window id a line. A window that vanishes during the search makes
    // xdotool print an X error, whose lines hold numbers too (the request's
    // opcode): only a line that is a number and nothing else is a window.
    std::vector<XWindow> windows;
    std::istringstream lines(found.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos) continue;
        windows.push_back(std::stoul(line));
    }
    return windows;
}

// Searches at least once even with a zero timeout, then every 20 ms. When several windows match,
// the first listed is returned.
std::optional<XWindow> PrivateDisplay::waitFor(const std::string& titlePattern,
                                               std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto windows = find(titlePattern);
        if (!windows.empty()) return windows.front();
        if (Clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
}

// True at once if nothing matches; otherwise it polls every 20 ms until nothing matches or the
// timeout passes.
bool PrivateDisplay::waitUntilGone(const std::string& titlePattern,
                                   std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    while (!find(titlePattern).empty()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Used only in failure messages; an empty result becomes a marker line, so the dump never shows a
// blank section.
std::string PrivateDisplay::windowList() const {
    const ToolResult tree =
        runTool({"xwininfo", "-root", "-tree"}, {{"DISPLAY", display_}}, kToolTimeout);
    std::istringstream in(tree.out);
    std::string list;
    for (std::string line; std::getline(in, line);) {
        // Named windows only; openbox's frames and Qt's helpers have none.
        if (line.find('"') == std::string::npos || line.find("(has no name)") != std::string::npos)
            continue;
        list += line + "\n";
    }
    return list.empty() ? "(no named windows)\n" : list;
}

void PrivateDisplay::activate(XWindow window) const {
    // With --sync, xdotool waits until the window is really active, so the keys after this go to
    // it.
    const ToolResult result = xdotool({"windowactivate", "--sync", std::to_string(window)});
    if (result.status != 0)
        fail("cannot activate window " + std::to_string(window) + ": " + result.out +
             "\n--- windows ---\n" + windowList());
}

// Keys are space-separated xdotool key names, sent 30 ms apart to the window after activating it.
SteadyTime PrivateDisplay::press(XWindow window, const std::string& keys) const {
    activate(window);
    std::vector<std::string> arguments = {"key", "--delay", "30"};
    for (const std::string& key : words(keys)) arguments.push_back(key);
    // Taken before the tool starts: the program may answer the first key
    // before the tool has sent the last one and ended, the later the
    // busier the machine.
    const auto sent = Clock::now();
    const ToolResult result = xdotool(arguments);
    if (result.status != 0) fail("xdotool key " + keys + " failed: " + result.out);
    return sent;
}

// Keys go down in the order given and come up in reverse. For {"ctrl","a"}, ctrl goes down first
// and up last, so the program sees a held modifier.
SteadyTime PrivateDisplay::chord(XWindow window, const std::vector<std::string>& keys) const {
    activate(window);
    std::vector<std::string> arguments = {"keydown"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    const auto sent = Clock::now();  // before the tool starts, as in press()
    const ToolResult down = xdotool(arguments);
    if (down.status != 0) fail("xdotool keydown failed: " + down.out);
    std::this_thread::sleep_for(150ms);  // held together, well below auto-repeat
    std::vector<std::string> release = {"keyup"};
    release.insert(release.end(), keys.rbegin(), keys.rend());
    const ToolResult up = xdotool(release);
    if (up.status != 0) fail("xdotool keyup failed: " + up.out);
    return sent;
}

void PrivateDisplay::type(XWindow window, const std::string& text) const {
    activate(window);
    // Each character is typed 60 ms apart; for a paced entry with a known start time, use typeAt.
    const ToolResult result = xdotool({"type", "--delay", "60", text});
    if (result.status != 0) fail("xdotool type failed: " + result.out);
}

// Returns the time taken just before typing begins. With perKey 75 ms the delay is 150, and 40
// characters are allowed 10 s + 40 × 75 ms = 13 s.
SteadyTime PrivateDisplay::typeAt(XWindow window, const std::string& text,
                                  std::chrono::milliseconds perKey) const {
    activate(window);
    const auto started = Clock::now();
    // xdotool's --delay d sends a character every d/2 (it waits d/2 in all,
    // split between the press and the release): measured, 40 characters
    // with --delay 150 take 3 s.
    const auto delay = 2 * perKey;
    // A long line at a slow pace takes longer than a tool is usually allowed.
    const auto allowed = kToolTimeout + perKey * static_cast<long>(text.size());
    // Runs the tool directly rather than through xdotool(), to pass the longer time limit.
    const ToolResult result =
        runTool({"xdotool", "type", "--delay", std::to_string(delay.count()), text},
                {{"DISPLAY", display_}}, allowed);
    if (result.status != 0) fail("xdotool type failed: " + result.out);
    return started;
}

// All chords go in one xdotool run with its own sleeps, so the pace does not depend on starting a
// tool per chord. Each chord is keys down, half a period, keys up in reverse, half a period: with
// a 200 ms period, half is "0.100" seconds.
void PrivateDisplay::chords(XWindow window, const std::vector<std::vector<std::string>>& chords,
                            std::chrono::milliseconds period) const {
    activate(window);
    char half[16];
    std::snprintf(half, sizeof half, "%.3f", std::chrono::duration<double>(period).count() / 2);
    std::vector<std::string> argv = {"xdotool"};
    for (const auto& keys : chords) {
        argv.push_back("keydown");
        argv.insert(argv.end(), keys.begin(), keys.end());
        argv.insert(argv.end(), {"sleep", half, "keyup"});
        argv.insert(argv.end(), keys.rbegin(), keys.rend());
        argv.insert(argv.end(), {"sleep", half});
    }
    const auto allowed = kToolTimeout + period * static_cast<long>(chords.size());
    const ToolResult result = runTool(argv, {{"DISPLAY", display_}}, allowed);
    if (result.status != 0) fail("xdotool chords failed: " + result.out);
}

// Asks for UTF-8 text; an empty string when xclip fails, which also covers an empty clipboard.
std::string PrivateDisplay::clipboard() const {
    const ToolResult result =
        runTool({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"},
                {{"DISPLAY", display_}}, kToolTimeout);
    return result.status == 0 ? result.out : std::string();
}

void PrivateDisplay::setLayout(const std::string& layout) const {
    const ToolResult result =
        runTool({"setxkbmap", "-display", display_, layout}, {{"DISPLAY", display_}}, kToolTimeout);
    if (result.status != 0) fail("setxkbmap " + layout + " failed: " + result.out);
}

// The log name carries the window and a clock count, so two watches of one window never share a
// file. xev is line-buffered through stdbuf, so each event reaches the file as soon as it is
// printed.
PrivateDisplay::UnmapWatch::UnmapWatch(const PrivateDisplay& display, XWindow window)
    : log_(display.folder_ / ("xev-" + std::to_string(window) + "-" +
                              std::to_string(Clock::now().time_since_epoch().count()) + ".log")) {
    const std::string id = std::to_string(window);
    xev_.emplace(std::vector<std::string>{"stdbuf", "-oL", "xev", "-id", id, "-event", "structure",
                                          "-event", "property"},
                 std::map<std::string, std::string>{{"DISPLAY", display.display()}}, log_);
    // Ready once it reports a change of a property of the window's own.
    const auto deadline = Clock::now() + kToolTimeout;
    // xev may start watching only a moment after it starts. Setting a property of our own until
    // xev logs a PropertyNotify proves it already receives the window's events, so an unmap right
    // after this constructor is not missed. Fails after 10 s or if xev ends.
    while (events().find("PropertyNotify") == std::string::npos) {
        if (Clock::now() > deadline || !xev_->running())
            fail("xev did not watch window " + id + ": " + events());
        runTool(
            {"xprop", "-id", id, "-f", "_ULVORA_E2E_WATCH", "8s", "-set", "_ULVORA_E2E_WATCH", "1"},
            {{"DISPLAY", display.display()}}, kToolTimeout);
        std::this_thread::sleep_for(20ms);
    }
}

std::string PrivateDisplay::UnmapWatch::events() const {
    // Reads the whole log on every call; callers search it for event names.
    std::ifstream in(log_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Polls the log every 20 ms; any UnmapNotify since the watch began counts.
bool PrivateDisplay::UnmapWatch::unmapped(std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    while (events().find("UnmapNotify") == std::string::npos) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// --- The session ----------------------------------------------------------------

DesktopSession::DesktopSession(DesktopOptions options)
    : pulse(folder.path()), display(folder.path()), recorder(pulse) {
    // Without a system voice, launchProgram points the program at a speech socket path that
    // nothing here creates.
    if (options.systemVoice) speechd.emplace(folder.path(), pulse);
    prepareProgramFolder(options);
}

DesktopSession::~DesktopSession() = default;

void DesktopSession::prepareProgramFolder(const DesktopOptions& options) {
    // The program opens its data files by bare name and its settings beside
    // the executable: a copy of the whole run folder is its own world.
    programFolder_ = folder.path() / "run";
    fs::create_directories(programFolder_);
    const fs::path run = ULVORA_RUN_DIR;
    if (!fs::exists(run / "ulvora")) fail(run.string() + "/ulvora is not built");
    for (const auto& entry : fs::directory_iterator(run)) {
        if (!entry.is_regular_file()) continue;
        const auto name = entry.path().filename().string();
        if (name == "ram.dat" || name.ends_with(".ini")) continue;
        // copy_file with default options throws if the file already exists, so this runs once per
        // session folder.
        fs::copy_file(entry.path(), programFolder_ / name);
    }
    // One section for the voice: the settings file finds a section by its
    // name whatever its case, and only the first of that name.
    std::ofstream ini(programFolder_ / "ulvora.ini");
    ini << "[environment]\nlanguage=" << options.language << "\n"
        << "[Voice]\nvoiceallowed=" << (options.speech ? 1 : 0)
        << "\nSAPI5=" << (options.useSystemVoice ? 1 : 0) << "\n";
    // The engine's Czech voice at more than twice its usual rate: every word
    // is still said, and a scenario takes half the time.
    if (options.fastSpeech) ini << "person=Czech\npitch=50\nspeed=" << kFastSpeed << "\n";
    if (options.screenReader) ini << "[sounds]\nscreenreader=1\n";
    // Checks the stream once after all writes; any failed write leaves it failed.
    if (!ini) fail("cannot write the settings file");
}

// Returns the time the main window was found, not the launch time; the settle pause comes after
// that time is taken.
SteadyTime DesktopSession::startProgram(std::chrono::milliseconds settle,
                                        std::chrono::milliseconds timeout) {
    launchProgram();
    const auto window = display.waitFor(kMainTitle, timeout);
    if (!window) fail("the main window did not appear");
    mainWindow_ = *window;
    const auto found = Clock::now();
    note("main window " + std::to_string(mainWindow_));
    std::this_thread::sleep_for(settle);
    return found;
}

SteadyTime DesktopSession::launchProgram() {
    const fs::path home = folder.path() / "home";
    fs::create_directories(home);
    // The home folder is also XDG_RUNTIME_DIR; its access is set to owner-only.
    fs::permissions(home, fs::perms::owner_all, fs::perm_options::replace);
    std::map<std::string, std::string> environment = {
        {"DISPLAY", display.display()},
        {"QT_QPA_PLATFORM", "xcb"},
        {"SDL_AUDIODRIVER", "pulseaudio"},
        {"PULSE_SERVER", pulse.server()},
        {"HOME", home.string()},
        {"XDG_RUNTIME_DIR", home.string()},
        {"XDG_CONFIG_HOME", (home / "config").string()},
        // Neither the machine's session bus nor its speech server.
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder.path() / "no-bus").string()},
        {"SPEECHD_ADDRESS", speechd
                                ? speechd->address()
                                : "unix_socket:" + (folder.path() / "no-speechd.sock").string()},
    };
    // Entries in programEnvironment override the defaults above or add to them.
    for (const auto& [name, value] : programEnvironment) environment[name] = value;
    // Taken before the process starts, so it can only come earlier than the program's first sound
    // or window.
    const auto started = Clock::now();
    program_.emplace(std::vector<std::string>{(programFolder_ / "ulvora").string()}, environment,
                     folder.path() / "ulvora.log", -1, programFolder_);
    note("program started");
    return started;
}

XWindow DesktopSession::mainWindow() const {
    return mainWindow_;
}

ChildProcess& DesktopSession::program() {
    // Throws with the diagnostics dump when startProgram or launchProgram has not run.
    if (!program_) fail("the program was not started");
    return *program_;
}

bool DesktopSession::programRunning() {
    return program_ && program_->running();
}

bool DesktopSession::waitForProgramExit(std::chrono::milliseconds timeout) {
    return program().waitForExit(timeout);
}

void DesktopSession::stopProgram() {
    program_.reset();  // SIGTERM to its group, then SIGKILL after 2 s
}

XWindow DesktopSession::waitForInputDialog(std::chrono::milliseconds timeout,
                                           const std::string& why) {
    // The caller's reason goes into the failure message, so a timeout says what the test was
    // waiting for.
    const auto dialog = display.waitFor(kInputTitle, timeout);
    if (!dialog) fail("the input dialog did not appear: " + why);
    note("input dialog open");
    return *dialog;
}

SteadyTime DesktopSession::answer(const std::string& text, std::chrono::milliseconds timeout) {
    const XWindow dialog = waitForInputDialog(timeout, "waiting to answer \"" + text + "\"");
    if (!text.empty()) display.type(dialog, text);
    // The program may take the answer and ask its next question in the
    // same dialog within milliseconds, faster than any look at the windows.
    const PrivateDisplay::UnmapWatch watch(display, dialog);
    const auto sent = press(dialog, "Return");
    if (!watch.unmapped(5s)) fail("the input dialog stayed open after \"" + text + "\" and Enter");
    return sent;
}

SteadyTime DesktopSession::answerAt(const std::string& text, std::chrono::milliseconds perKey,
                                    std::chrono::milliseconds timeout) {
    const XWindow dialog = waitForInputDialog(timeout, "waiting to answer \"" + text + "\"");
    if (!text.empty()) display.typeAt(dialog, text, perKey);
    note("typed \"" + text + "\"");
    const auto sent = press(dialog, "Return");
    // Checks by title alone, polling every 20 ms, for 5 s at most.
    if (!display.waitUntilGone(kInputTitle, 5s))
        fail("the input dialog stayed open after \"" + text + "\" and Enter");
    return sent;
}

namespace {

// Ctrl+A, Ctrl+C in the window; the clipboard once its owner has taken the
// copy (the keys and the request for the clipboard travel separately, so
// the copy may come a moment later).
std::string copyAll(DesktopSession& session, XWindow window) {
    // The clipboard before the copy. A result equal to it is returned only once the 3 s run out,
    // because an unchanged clipboard cannot show that the copy arrived.
    const std::string before = session.display.clipboard();
    session.press(window, "ctrl+a ctrl+c");
    const auto deadline = Clock::now() + 3s;
    for (;;) {
        std::string copied = session.display.clipboard();
        // Returns as soon as the clipboard holds new, non-empty text, or after 3 s with whatever
        // it holds then, which may be empty.
        if ((!copied.empty() && copied != before) || Clock::now() > deadline) return copied;
        std::this_thread::sleep_for(50ms);
    }
}

}  // namespace

std::string DesktopSession::inputLine(XWindow dialog) {
    std::string line = copyAll(*this, dialog);
    note("the input line reads \"" + line + "\"");
    return line;
}

std::string DesktopSession::copyText(XWindow window) {
    std::string text = copyAll(*this, window);
    note("copied " + std::to_string(text.size()) + " bytes");
    return text;
}

std::string DesktopSession::screenText(XWindow from) {
    // Up in the given window opens the virtual screen; Escape must close it again before this
    // returns.
    press(from, "Up");
    const auto screen = display.waitFor(kScreenTitle, 5s);
    if (!screen) fail("Up did not open the virtual screen");
    std::string text = copyAll(*this, *screen);
    press(*screen, "Escape");
    if (!display.waitUntilGone(kScreenTitle, 5s)) fail("Escape did not close the virtual screen");
    note("the screen copied (" + std::to_string(text.size()) + " bytes)");
    return text;
}

// Each recorder window covers 10 ms from its time, and only those above kSoundLevel count. A loud
// window joins the last segment when the gap from that segment's end is under `bridge`. With
// bridge 50 ms, loud windows at 0, 10, 20 and 60 ms give one segment from 0 to 70 ms, since 60 −
// 30 = 30 ms.
std::vector<SoundSegment> DesktopSession::segments(SteadyTime from, SteadyTime to,
                                                   std::chrono::milliseconds bridge) const {
    std::vector<SoundSegment> found;
    for (const auto& window : recorder.windows()) {
        if (window.time < from || window.time >= to || window.level <= SinkRecorder::kSoundLevel)
            continue;
        const auto end = window.time + 10ms;
        if (!found.empty() && window.time - found.back().end < bridge)
            found.back().end = end;
        else
            found.push_back({window.time, end});
    }
    return found;
}

std::chrono::milliseconds DesktopSession::soundBetween(SteadyTime from, SteadyTime to) const {
    std::chrono::milliseconds total{0};
    // Counts 10 ms for each loud window that starts within the interval, ignoring gaps between
    // them.
    for (const auto& window : recorder.windows())
        if (window.time >= from && window.time < to && window.level > SinkRecorder::kSoundLevel)
            total += 10ms;
    return total;
}

std::optional<SteadyTime> DesktopSession::waitForQuiet(SteadyTime after,
                                                       std::chrono::milliseconds hold,
                                                       std::chrono::milliseconds timeout) {
    return recorder.silenceAfter(after, hold, timeout);
}

void DesktopSession::note(const std::string& what) {
    // Each line is stamped with the seconds since began_, to the millisecond. ULVORA_E2E_VERBOSE
    // also echoes it to stderr as it happens.
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%8.3f s  ",
                  std::chrono::duration<double>(Clock::now() - began_).count());
    const std::string line = stamp + what + "\n";
    timeline_ += line;
    if (std::getenv("ULVORA_E2E_VERBOSE") != nullptr) std::fputs(line.c_str(), stderr);
}

std::string DesktopSession::diagnostics() {
    std::string text = "--- timeline ---\n" + timeline_;
    text += "--- windows on " + display.display() + " ---\n" + display.windowList();
    text += "--- the program ";
    if (!program_) {
        text += "(not started) ---\n";
    } else {
        text += program_->running() ? "(running)" : "(ended)";
        // Only the last 60 lines of the program's log, so the dump stays readable.
        text += ", its log ---\n" + tail(program_->log(), 60);
    }
    // The last 10 s of sound as a row of marks: '#' sound, '.' quiet, 100 ms each.
    const auto now = Clock::now();
    std::string marks;
    // Makes 100 marks, one for each 100 ms of the last 10 s; each mark scans every recorder window
    // again.
    for (auto start = now - 10s; start < now; start += 100ms)
        marks += soundBetween(start, start + 100ms) > 0ms ? '#' : '.';
    text += "\n--- the last 10 s of sound, 100 ms a mark ---\n" + marks + "\n";
    if (speechd) text += "--- speech-dispatcher ---\n" + tail(speechd->process().log(), 20);
    return text;
}

void DesktopSession::fail(const std::string& what) {
    // Dumps the diagnostics with the error, which runs xwininfo again and reads the logs.
    throw std::runtime_error(what + "\n" + diagnostics());
}

}  // namespace ulvora::testing
