// A private BRLTTY daemon for the tests, with its virtual display driver and
// the test as that display: the test reads what the display shows (the
// Visual line of text and the Braille line of cells) and presses its keys.
// BrlAPI clients reach the daemon at 127.0.0.1:4101+N with no
// authorisation; the test sets BRLAPI_HOST and BRLAPI_AUTH for them.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ulvora::testing {

// Where the daemon is installed, or nothing.
inline std::optional<std::filesystem::path> brlttyprogram() {
    for (const char* folder : {"/usr/bin", "/bin", "/usr/sbin", "/sbin", "/usr/local/bin"}) {
        const std::filesystem::path program = std::filesystem::path(folder) / "brltty";
        if (::access(program.c_str(), X_OK) == 0) return program;
    }
    return std::nullopt;
}

// A TCP port of 127.0.0.1 that nothing listens on now, from `first` on.
inline int freeport(int first, int last) {
    for (int port = first; port <= last; ++port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (bound) return port;
    }
    return -1;
}

// The cells of a Braille line ("1|12| |...") and the text of a Visual line.
inline std::vector<std::string> cellsof(const std::string& dots) {
    std::vector<std::string> cells(1);
    for (const char c : dots) {
        if (c == '|') {
            cells.emplace_back();
        } else if (c != ' ') {
            cells.back() += c;
        }
    }
    return cells;
}

inline std::string quoted(const std::string& line, const std::string& word) {
    if (line.rfind(word + " \"", 0) != 0) return {};
    std::string text;
    for (std::size_t i = word.size() + 2; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        text += line[i];
    }
    return text;
}

class PrivateBrltty {
  public:
    // `apiport` is N of the BrlAPI port 4101+N; the same N gives a daemon
    // started later the same address.
    PrivateBrltty(const std::filesystem::path& program, const std::filesystem::path& folder,
                  int apiport)
        : folder_(folder) {
        writetexttable();
        displayport_ = freeport(42000 + static_cast<int>(::getpid() % 5000), 65000);
        const std::vector<std::string> args = {
            program.string(),
            "-n",
            "-q",
            "-b",
            "vr",
            "-d",
            "server:127.0.0.1:" + std::to_string(displayport_),
            "-x",
            "no",
            "-s",
            "no",
            "-t",
            (folder_ / "test.ttb").string(),
            "-A",
            "auth=none,host=127.0.0.1:" + std::to_string(apiport),
            "-f",
            "/dev/null",
            "-L",
            (folder_ / "brltty.log").string(),
            "-F",
            (folder_ / "brltty.pid").string()};
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // ULVORA_BRLTTY_DEBUG=1 makes its log tell every command and packet.
        const std::string debug = "-ldebug,server";
        if (std::getenv("ULVORA_BRLTTY_DEBUG") != nullptr)
            argv.push_back(const_cast<char*>(debug.c_str()));
        argv.push_back(nullptr);
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // A test process that dies (a failed check ending it at once)
            // takes the daemon with it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, STDIN_FILENO);
            ::dup2(devnull, STDOUT_FILENO);
            ::dup2(devnull, STDERR_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (pid_ > 0) connectdisplay();
    }

    ~PrivateBrltty() { stop(); }
    PrivateBrltty(const PrivateBrltty&) = delete;
    PrivateBrltty& operator=(const PrivateBrltty&) = delete;

    // The daemon runs and the display is connected to it.
    bool ready() const { return pid_ > 0 && socket_ >= 0; }

    // Ends the daemon by its process id: it may not end on SIGTERM while it
    // waits on its display, so SIGKILL follows after a second.
    void stop() {
        if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
        if (reader_.joinable()) reader_.join();
        if (socket_ >= 0) ::close(socket_);
        socket_ = -1;
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 10; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // Presses a key of the display: a command of the virtual driver
    // ("route 3", "fwinrt", "passdots 0x11", "KEY_ENTER").
    void press(const std::string& command) {
        const std::string line = command + "\n";
        [[maybe_unused]] const auto sent = ::send(socket_, line.data(), line.size(), MSG_NOSIGNAL);
    }

    // What the display shows now: its text, and its cells.
    std::string visual() const {
        const std::lock_guard lock(mutex_);
        return visual_;
    }
    std::vector<std::string> cells() const {
        const std::lock_guard lock(mutex_);
        return cellsof(braille_);
    }
    // The cell of the cursor (both dots 7 and 8 raised), from 0, or -1. The
    // test's text table gives no character dot 7 or 8.
    int cursorcell() const { return cursorin(cells()); }

    // The text and the cursor cell as one state: read apart, a change that
    // comes between the two reads would pair one text with another's cursor.
    struct Shown {
        std::string text;
        int cursor = -1;
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const {
        const std::lock_guard lock(mutex_);
        return {visual_, cursorin(cellsof(braille_))};
    }

  private:
    static int cursorin(const std::vector<std::string>& shown) {
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i].find('7') != std::string::npos && shown[i].find('8') != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }

    // Every printable character up to U+017F gets six dots of its own (so
    // that the cursor's dots 7 and 8 stand out); the dots typed on the
    // display come back as the Braille pattern characters of their dots,
    // which keeps them dots for the program although this BRLTTY hands its
    // clients characters and not the dots.
    void writetexttable() {
        std::ofstream table(folder_ / "test.ttb");
        table << "glyph \\s 0\n";
        for (int c = 0x21; c <= 0x17f; ++c) {
            if (c >= 0x7f && c < 0xa0) continue;
            const int bits = c % 63 + 1;
            std::string dots;
            for (int dot = 1; dot <= 6; ++dot)
                if ((bits & (1 << (dot - 1))) != 0) dots += static_cast<char>('0' + dot);
            char code[16];
            std::snprintf(code, sizeof code, "\\u%04X", c);
            table << "glyph " << code << ' ' << dots << '\n';
        }
        for (int bits = 1; bits < 256; ++bits) {
            std::string dots;
            for (int dot = 1; dot <= 8; ++dot)
                if ((bits & (1 << (dot - 1))) != 0) dots += static_cast<char>('0' + dot);
            char code[16];
            std::snprintf(code, sizeof code, "\\u%04X", 0x2800 + bits);
            table << "input " << code << ' ' << dots << '\n';
        }
    }

    void connectdisplay() {
        // The daemon listens a moment after it starts; a busy machine may
        // make that many seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(displayport_));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                socket_ = fd;
                break;
            }
            ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (socket_ < 0) return;
        press("cells 40");
        reader_ = std::thread([this] { readlines(); });
    }

    // The driver sends a change of text as two lines, "Visual" and then
    // "Braille" (the cells, with the cursor); a cursor's move alone is a
    // "Braille" line. The new text is taken together with its cells, so a
    // reader never sees the new text with the old cursor; a text whose cells
    // did not change is taken once the line stays alone for a moment.
    void readlines() {
        std::string pending;
        std::optional<std::string> visual;
        char buffer[4096];
        for (;;) {
            pollfd ready{socket_, POLLIN, 0};
            if (::poll(&ready, 1, 100) == 0) {
                if (visual) commit(std::exchange(visual, std::nullopt), std::nullopt);
                continue;
            }
            const auto n = ::recv(socket_, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            pending.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.rfind("Visual ", 0) == 0) {
                    if (visual) commit(visual, std::nullopt);
                    visual = quoted(line, "Visual");
                }
                if (line.rfind("Braille ", 0) == 0)
                    commit(std::exchange(visual, std::nullopt), quoted(line, "Braille"));
            }
        }
    }

    void commit(const std::optional<std::string>& visual,
                const std::optional<std::string>& braille) {
        const std::lock_guard lock(mutex_);
        if (visual) visual_ = *visual;
        if (braille) braille_ = *braille;
    }

    std::filesystem::path folder_;
    int displayport_ = -1;
    pid_t pid_ = -1;
    int socket_ = -1;
    mutable std::mutex mutex_;
    std::string visual_;
    std::string braille_;
    std::thread reader_;
};

}  // namespace ulvora::testing
