// A private PulseAudio server with one null sink ("nullsink"), in a temporary
// folder of its own: real-time paced playback with no sound card. It is
// ended by its process id and its folder removed when this goes. Shared by
// the tests and the benchmarks.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ulvora::testing {

class PrivatePulse {
  public:
    PrivatePulse() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ulvora-pulse-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder for PulseAudio");
        folder_ = pattern;
        std::filesystem::create_directories(folder_ / "home");
        std::filesystem::create_directories(folder_ / "pa");
        std::filesystem::create_directories(folder_ / "run");
        std::filesystem::permissions(folder_ / "run", std::filesystem::perms::owner_all);
        try {
            start();
        } catch (...) {
            end();
            throw;
        }
    }
    ~PrivatePulse() { end(); }
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    // Ends the server by its process id and starts a new one on the same
    // socket (a sound server restarted under its clients).
    void restart() {
        stop();
        std::error_code ignored;
        std::filesystem::remove(folder_ / "pa" / "native", ignored);
        start();
    }

    // For PULSE_SERVER.
    const std::string& server() const { return server_; }
    pid_t pid() const { return pid_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Points SDL (and any pulse client started from here) at this server.
    void useForSdl() const {
        setenv("PULSE_SERVER", server_.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    }

  private:
    void start() {
        const std::string socket = (folder_ / "pa" / "native").string();
        const std::string home = "HOME=" + (folder_ / "home").string();
        const std::string runtime = "XDG_RUNTIME_DIR=" + (folder_ / "run").string();
        const std::string protocol =
            "module-native-protocol-unix socket=" + socket + " auth-anonymous=1";

        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("cannot start pulseaudio");
        if (pid_ == 0) {
            // Ended with whoever started it, should that end without unwinding.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            putenv(const_cast<char*>(home.c_str()));
            putenv(const_cast<char*>(runtime.c_str()));
            unsetenv("PULSE_SERVER");
            const std::string log = (folder_ / "pulseaudio.log").string();
            if (std::freopen(log.c_str(), "w", stderr) == nullptr) _exit(126);
            if (std::freopen(log.c_str(), "a", stdout) == nullptr) _exit(126);
            execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                   "--use-pid-file=no", "-L", "module-null-sink sink_name=nullsink", "-L",
                   protocol.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        server_ = "unix:" + socket;
        waitForSocket(socket);
    }
    void waitForSocket(const std::string& socket) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(socket)) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                throw std::runtime_error("pulseaudio did not start (is the package installed?)");
            }
            if (std::chrono::steady_clock::now() > giveUp) {
                throw std::runtime_error("pulseaudio did not open its socket within 10 s");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }
    void end() {
        stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path folder_;
    std::string server_;
    pid_t pid_ = -1;
};

}  // namespace ulvora::testing
