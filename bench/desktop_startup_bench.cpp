// Start-up time of the desktop program: from starting the process to its
// first window being mapped on the X server, median of 20 warm starts,
// beside the start-up time of a plain Qt window of the same shape (a menu
// bar over a plain text view, plain_qt_window) on the same X server, started
// in turn with the program so that both meet the same load, and the ratio
// of the medians.
//
// The program runs from a copy of the whole run folder (data, sounds, the
// keyboard maps, the Braille table) with the settings file that its first
// start writes, as a user's program starts every time after the first; the
// first start is made here and is not counted. All on a private Xvfb server
// that the bench starts itself (or on $DISPLAY when Xvfb is not installed).
// Three cases: with a working sound output (SDL's disk driver writing to
// /dev/null stands in for a sound card) and with a real sound server (a
// private PulseAudio with a null sink, started here), where the first window
// is the main window; and with no sound output at all, where the first window
// is the message that the machine's sounds will not be heard.
//
// The Braille display costs start-up nothing: two more cases start with a
// sound output and BRLAPI_HOST at a port where nothing listens, and at a
// port that accepts the connection and never answers (a hanging server).
//
// A user does not wait for a window they cannot see: with a sound output,
// Ctrl+E is also sent (through the X test extension) the moment the main
// window is mapped, and the time until the environment dialog it opens is
// mapped is printed: what start-up still does after the window appears, as
// a key pressed at once meets it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/audio/privatepulse.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kWarmRuns = 2;
constexpr int kRuns = 20;
constexpr int kTimeoutMs = 10000;

struct Child {
    pid_t pid = -1;
    int ending = SIGTERM;
    ~Child() { stop(); }
    void stop() {
        if (pid <= 0) return;
        ::kill(pid, ending);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
};

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const fs::path& folder, int keepFd = -1) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const bool replaced =
            std::any_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& x) {
                return entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
            });
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_adddup2(&actions, devnull, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, devnull, STDERR_FILENO);
    (void)keepFd;  // inherited: it has no close-on-exec flag
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(devnull);
    return error == 0 ? pid : -1;
}

// A private X server: Xvfb tells its display number through a pipe.
std::optional<std::string> startxvfb(Child& server) {
    int pipefd[2];
    if (::pipe(pipefd) != 0) return std::nullopt;
    ::fcntl(pipefd[0], F_SETFD, FD_CLOEXEC);  // only the writing end goes to Xvfb
    server.pid = spawn({"Xvfb", "-displayfd", std::to_string(pipefd[1]), "-nolisten", "tcp",
                        "-screen", "0", "1280x1024x24"},
                       {}, fs::current_path(), pipefd[1]);
    ::close(pipefd[1]);
    if (server.pid <= 0) {
        ::close(pipefd[0]);
        return std::nullopt;
    }
    std::string number;
    char c = 0;
    pollfd p{pipefd[0], POLLIN, 0};
    while (::poll(&p, 1, kTimeoutMs) > 0 && ::read(pipefd[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipefd[0]);
    if (number.empty()) return std::nullopt;
    return ":" + number;
}

std::string windowtitle(xcb_connection_t* x, xcb_window_t window) {
    const char name[] = "_NET_WM_NAME";
    auto atomReply = std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)>(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, sizeof name - 1, name), nullptr),
        &std::free);
    for (const xcb_atom_t property :
         {atomReply ? atomReply->atom : xcb_atom_t{XCB_ATOM_NONE}, xcb_atom_t{XCB_ATOM_WM_NAME}}) {
        if (property == XCB_ATOM_NONE) continue;
        auto reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>(
            xcb_get_property_reply(
                x, xcb_get_property(x, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                nullptr),
            &std::free);
        if (reply && xcb_get_property_value_length(reply.get()) > 0) {
            return std::string(
                static_cast<const char*>(xcb_get_property_value(reply.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
        }
    }
    return "?";
}

struct Start {
    double ms;
    std::string title;
    std::optional<double> answeredms = std::nullopt;  // the window the key opened, from start
};

// Ctrl+E pressed and released on `window`, through the X test extension.
// The bench's Xvfb has no window manager: the focus is given to the new
// window as a window manager gives it, else the keys would go to whatever
// lies under the pointer.
void pressctrle(Display* keyboard, xcb_window_t window) {
    XSetInputFocus(keyboard, window, RevertToParent, CurrentTime);
    const KeyCode control = XKeysymToKeycode(keyboard, XK_Control_L);
    const KeyCode e = XKeysymToKeycode(keyboard, XK_e);
    XTestFakeKeyEvent(keyboard, control, True, CurrentTime);
    XTestFakeKeyEvent(keyboard, e, True, CurrentTime);
    XTestFakeKeyEvent(keyboard, e, False, CurrentTime);
    XTestFakeKeyEvent(keyboard, control, False, CurrentTime);
    XFlush(keyboard);
}

// Starts the program and waits for the first window it maps; with
// `keyboard`, presses Ctrl+E then and waits for the next window too.
std::optional<Start> startonce(xcb_connection_t* x, const fs::path& executable,
                               const fs::path& folder, const std::string& display,
                               const std::vector<std::string>& env, Display* keyboard) {
    while (auto* stale = xcb_poll_for_event(x)) std::free(stale);
    std::vector<std::string> allEnv = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"};
    allEnv.insert(allEnv.end(), env.begin(), env.end());
    const auto begin = Clock::now();
    Child program;
    // SDL's audio takes over SIGTERM (it would post a quit event that no one
    // reads), so the measured program is killed outright.
    program.ending = SIGKILL;
    program.pid = spawn({executable.string()}, allEnv, folder);
    if (program.pid <= 0) return std::nullopt;
    pollfd p{xcb_get_file_descriptor(x), POLLIN, 0};
    std::optional<Start> first;
    while (Clock::now() - begin < std::chrono::milliseconds(kTimeoutMs)) {
        xcb_generic_event_t* event = xcb_poll_for_event(x);
        if (event == nullptr) {
            ::poll(&p, 1, 100);
            continue;
        }
        const bool mapped =
            (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
            reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect == 0;
        const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
        std::free(event);
        if (!mapped) continue;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        if (first) {
            first->answeredms = ms;
            return first;
        }
        if (keyboard != nullptr) pressctrle(keyboard, window);
        first = Start{ms, windowtitle(x, window)};
        if (keyboard == nullptr) return first;
    }
    return std::nullopt;
}

// A TCP port of 127.0.0.1 that accepts connections (the kernel completes
// them) and never says a word; or one that refuses them, once closed.
struct SilentPort {
    int fd = -1;
    int port = 0;
    SilentPort() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd, 64) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~SilentPort() {
        if (fd >= 0) ::close(fd);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
};

// BRLAPI_HOST's form for a TCP port: host:N stands for port 4101+N.
std::string brlapihost(int port) {
    return "BRLAPI_HOST=127.0.0.1:" + std::to_string(port - 4101);
}

// Everything a user's unpacked folder holds, but the user's own files.
void copyrunfolder(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        if (!entry.is_regular_file()) continue;
        const auto name = entry.path().filename().string();
        if (name == "ram.dat" || name.ends_with(".ini")) continue;
        fs::copy_file(entry.path(), to / name, fs::copy_options::overwrite_existing);
    }
}

// The first start writes the settings file (the voice it chose); every
// later start reads it. Waits for the file, then ends that first start.
bool firststart(const fs::path& folder, const std::string& display,
                const std::vector<std::string>& env) {
    std::vector<std::string> allEnv = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"};
    allEnv.insert(allEnv.end(), env.begin(), env.end());
    Child program;
    program.ending = SIGKILL;
    program.pid = spawn({(folder / "ulvora").string()}, allEnv, folder);
    const auto begin = Clock::now();
    while (Clock::now() - begin < std::chrono::milliseconds(kTimeoutMs)) {
        if (fs::exists(folder / "ulvora.ini") && fs::file_size(folder / "ulvora.ini") > 0) {
            ::usleep(300000);  // the rest of what it writes at once
            return true;
        }
        ::usleep(20000);
    }
    return false;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    const fs::path run = ULVORA_RUN_DIR;
    if (!fs::exists(run / "ulvora")) {
        std::printf("desktop start-up: %s/ulvora is not built\n", run.c_str());
        return 1;
    }
    Child server;
    std::string display;
    if (auto own = startxvfb(server)) {
        display = *own;
    } else if (const char* existing = std::getenv("DISPLAY")) {
        display = existing;
    } else {
        std::printf("desktop start-up: skipped, no Xvfb installed and no DISPLAY\n");
        return 0;
    }
    xcb_connection_t* x = nullptr;
    for (int attempt = 0; attempt < 50; ++attempt) {
        x = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(x) == 0) break;
        xcb_disconnect(x);
        x = nullptr;
        ::usleep(100000);
    }
    if (x == nullptr) {
        std::printf("desktop start-up: cannot connect to X display %s\n", display.c_str());
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> keyboardconnection(
        XOpenDisplay(display.c_str()), &XCloseDisplay);
    Display* keyboard = keyboardconnection.get();

    const fs::path folder =
        fs::temp_directory_path() / ("ulvora-startup-bench-" + std::to_string(::getpid()));
    copyrunfolder(run, folder);
    const fs::path plain = PLAIN_QT_WINDOW;

    struct Case {
        const char* label;
        std::vector<std::string> env;
        std::vector<double> times = {};
        std::string title = {};
        bool firstkey = false;  // Ctrl+E at the first window, timed to the next
        std::vector<double> answers = {};
        int failures = 0;  // starts with no window (or no dialog) within the time limit
    };
    const ulvora::testing::PrivatePulse pulse;
    const SilentPort hanging;
    int refusing = 0;
    {
        const SilentPort closed;
        refusing = closed.port;
    }
    Case cases[] = {
        {"with a sound output", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"}},
        {"with PulseAudio", {"SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=" + pulse.server()}},
        {"with no sound output", {"SDL_AUDIODRIVER=", "AUDIODEV=/nonexistent"}},
        {"no BrlAPI server",
         {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null", brlapihost(refusing),
          "BRLAPI_AUTH=none"}},
        {"a hanging BrlAPI server",
         {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null", brlapihost(hanging.port),
          "BRLAPI_AUTH=none"}},
        {"a key at once", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"}, {}, {}, true},
    };
    Case baseline{"plain Qt window", {}};
    if (!firststart(folder, display, cases[0].env)) {
        std::printf("desktop start-up: the first start wrote no settings file\n");
        fs::remove_all(folder);
        return 1;
    }
    std::printf(
        "desktop start-up to the first window mapped (X display %s, %d warm starts "
        "each, in turn)\n",
        display.c_str(), kRuns);
    std::printf("  run folder: a copy of %s with the settings file of a first start:", run.c_str());
    for (const auto& entry : fs::directory_iterator(folder))
        std::printf(" %s", entry.path().filename().c_str());
    std::printf("\n");
    int failures = 0;
    const auto measure = [&](Case& c, const fs::path& executable, bool counted) {
        const auto start =
            startonce(x, executable, folder, display, c.env, c.firstkey ? keyboard : nullptr);
        if (!start) {
            ++failures;
            ++c.failures;
            return;
        }
        if (counted) c.times.push_back(start->ms);
        if (counted && start->answeredms) c.answers.push_back(*start->answeredms - start->ms);
        c.title = start->title;
    };
    for (int k = 0; k < kWarmRuns + kRuns; ++k) {
        const bool counted = k >= kWarmRuns;
        measure(baseline, plain, counted);
        for (Case& c : cases) measure(c, folder / "ulvora", counted);
    }
    const auto report = [](const Case& c) {
        if (c.times.empty()) {
            std::printf("  %-22s no window appeared\n", c.label);
            return;
        }
        const auto [lo, hi] = std::minmax_element(c.times.begin(), c.times.end());
        std::printf("  %-22s median %6.1f ms  min %6.1f  max %6.1f  first window: \"%s\"\n",
                    c.label, median(c.times), *lo, *hi, c.title.c_str());
        if (c.failures > 0)
            std::printf("  %-22s %d start(s) not counted: %s within %d ms\n", "", c.failures,
                        c.firstkey ? "no window, or no dialog for the key," : "no window",
                        kTimeoutMs);
    };
    report(baseline);
    for (const Case& c : cases) report(c);
    for (const Case& c : cases) {
        if (!c.firstkey) continue;
        if (c.answers.size() != c.times.size() || c.answers.empty()) {
            std::printf("  Ctrl+E at the main window's mapping: no dialog in %zu of %zu starts\n",
                        c.times.size() - c.answers.size(), c.times.size());
            continue;
        }
        const auto [lo, hi] = std::minmax_element(c.answers.begin(), c.answers.end());
        std::printf(
            "  Ctrl+E at the main window's mapping: the dialog mapped after median %.1f ms  "
            "min %.1f  max %.1f (from the start: median %.1f ms)\n",
            median(c.answers), *lo, *hi, median(c.times) + median(c.answers));
    }
    if (!baseline.times.empty()) {
        std::printf("  ratio of the medians to the plain Qt window (goal <= 1.20x):");
        for (const Case& c : cases)
            if (!c.times.empty())
                std::printf("  %s %.2fx", c.label, median(c.times) / median(baseline.times));
        std::printf("\n");
    }
    xcb_disconnect(x);
    fs::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
