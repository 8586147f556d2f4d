/*
 * Starts and ends the private servers that tests use. ChildProcess forks a program into its own
 * process group and sends its output to a log file. PrivatePulseAudio and PrivateSpeechDispatcher
 * each start one server and return only once its Unix socket accepts a connection. SinkRecorder
 * runs parec on a monitor source and, on its own thread, turns each 10 ms of samples into a level
 * with an estimated play time under a mutex; firstSoundAfter and silenceAfter poll those windows
 * until a deadline.
 */
#include "support/privateservers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace ulvora::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A server is ready within this: a busy machine (two scenarios beside a
// build) may take many seconds to start one, and a wait that ends early
// fails a scenario that would have passed.
constexpr auto kReadyTimeout = 30s;

// When a process is given, its log is appended, so a failing test shows why the server did not
// come up.
[[noreturn]] void fail(const std::string& what, const ChildProcess* process = nullptr) {
    std::string message = what;
    if (process != nullptr) message += "\n--- its log ---\n" + process->log();
    throw std::runtime_error(message);
}

// True when something accepts connections on the Unix socket.
bool accepts(const std::filesystem::path& socketPath) {
    // Each probe uses a fresh socket and closes it whether or not connect succeeds; SOCK_CLOEXEC
    // keeps it out of any child forked meanwhile.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// The process is checked on every round, so a server that exits early fails at once instead of
// after the full 30 s.
void waitUntilAccepts(const std::filesystem::path& socketPath, ChildProcess& process,
                      const std::string& name) {
    const auto deadline = Clock::now() + kReadyTimeout;
    while (!accepts(socketPath)) {
        if (!process.running()) fail(name + " ended before it was ready", &process);
        if (Clock::now() > deadline) fail(name + " did not become ready", &process);
        std::this_thread::sleep_for(10ms);
    }
}

// HOME and XDG_RUNTIME_DIR both point into the private folder, so programs that keep files there
// use it instead of the user's.
std::map<std::string, std::string> pulseEnvironment(const std::filesystem::path& folder) {
    return {{"HOME", folder.string()}, {"XDG_RUNTIME_DIR", folder.string()}};
}

}  // namespace

// mkdtemp replaces the six X's in place and creates the folder, which gives it a unique name; a
// failure throws.
PrivateFolder::PrivateFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) fail("cannot make a temporary folder");
    path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// Entries whose name appears in `environment` are dropped and the map's entries are appended:
// PATH=/bin with {HOME: /tmp/x} keeps PATH and gives HOME=/tmp/x once.
ExecArguments::ExecArguments(const std::vector<std::string>& argv,
                             const std::map<std::string, std::string>& environment)
    : args_(argv) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string item = *entry;
        if (!environment.contains(item.substr(0, item.find('=')))) environment_.push_back(item);
    }
    for (const auto& [name, value] : environment) environment_.push_back(name + "=" + value);
    // Pointers are taken only once both string vectors are complete, since growing a vector can
    // move its strings' characters.
    for (auto& arg : args_) argp_.push_back(arg.data());
    argp_.push_back(nullptr);
    for (auto& item : environment_) envp_.push_back(item.data());
    envp_.push_back(nullptr);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment,
                           const std::filesystem::path& log, int stdoutPipe,
                           const std::filesystem::path& workingDirectory)
    : log_(log) {
    // Everything the child needs is built before fork: after it only
    // async-signal-safe calls are allowed.
    ExecArguments exec(argv, environment);

    // O_CLOEXEC keeps this descriptor itself out of the program; the copies that dup2 makes lack
    // the flag, so the program sees the log only as its standard output or error.
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (logFd < 0) fail("cannot write " + log.string());
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0);
        // A test that crashes or is killed by a timeout runs no destructor:
        // the server then ends with it instead of staying behind. (The
        // signal comes when the thread that started the server ends, so
        // servers are started from a thread that outlives them.)
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent ended before prctl ran, the death signal would never come; a changed
        // parent shows that, and the child exits.
        if (::getppid() != parent) ::_exit(1);
        const int nullFd = ::open("/dev/null", O_RDONLY);
        ::dup2(nullFd, 0);
        ::dup2(stdoutPipe >= 0 ? stdoutPipe : logFd, 1);
        ::dup2(logFd, 2);
        // Exit status 126 marks a failed chdir and 127 a failed exec, so the two failures can be
        // told apart.
        if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0) ::_exit(126);
        ::execvpe(exec.argv()[0], exec.argv(), exec.envp());
        // After a failed exec only write and _exit are used: both are async-signal-safe and
        // allocate nothing.
        const char message[] = "cannot start the program\n";
        [[maybe_unused]] auto written = ::write(2, message, sizeof message - 1);
        ::_exit(127);
    }
    ::close(logFd);
    if (pid_ < 0) fail("cannot start " + argv.front());
    // Also from here, so that the group exists before anyone signals it.
    ::setpgid(pid_, pid_);
}

// Signals go to -pid_, which is the whole group, and each is followed by up to 2 s of waiting.
ChildProcess::~ChildProcess() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    if (!waitForExit(2s)) {
        ::kill(-pid_, SIGKILL);
        waitForExit(2s);
    }
    // Helpers of the program (speech modules) may outlive it by a moment.
    ::kill(-pid_, SIGKILL);
}

// waitpid with WNOHANG reaps the child once it has ended; reaped_ keeps later calls and signal()
// from using the pid again.
bool ChildProcess::running() {
    if (reaped_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

void ChildProcess::signal(int signo) const {
    if (!reaped_) ::kill(pid_, signo);
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (running()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::string ChildProcess::log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// folder_ is declared before socket_, so it is already set when socket_ is built from it.
PrivatePulseAudio::PrivatePulseAudio(const std::filesystem::path& folder)
    : folder_(folder / "pa"), socket_(folder_ / "native") {
    std::filesystem::create_directories(folder_);
    // Runs in the foreground so the pid is the server's own, never exits when idle, and loads a
    // null sink and a Unix socket open to anonymous clients in the private folder.
    process_.emplace(
        std::vector<std::string>{
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
            "--disable-shm=yes", "-L", "module-null-sink sink_name=nullsink", "-L",
            "module-native-protocol-unix socket=" + socket_.string() + " auth-anonymous=1"},
        pulseEnvironment(folder_), folder_ / "pulseaudio.log");
    waitUntilAccepts(socket_, *process_, "PulseAudio");
}

PrivateSpeechDispatcher::PrivateSpeechDispatcher(const std::filesystem::path& folder,
                                                 const PrivatePulseAudio& pulse,
                                                 const std::string& sink)
    : socket_(folder / "speechd.sock") {
    const auto config = folder / "speechd-config";
    const auto logs = folder / "speechd-logs";
    std::filesystem::copy("/etc/speech-dispatcher", config,
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(logs);
    {
        // Scoped so the file is flushed and closed before the server reads it; the appended lines
        // follow the copied ones.
        std::ofstream conf(config / "speechd.conf", std::ios::app);
        conf << "\nAudioOutputMethod \"pulse\"\n"
                "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                "DefaultModule espeak-ng\n"
                "DefaultLanguage \"cs\"\n";
        if (!conf) fail("cannot write the speech-dispatcher configuration");
    }
    auto environment = pulseEnvironment(pulse.folder());
    // PULSE_SERVER sends the dispatcher's audio to the private server; PULSE_SINK is set only when
    // a sink is named.
    environment["PULSE_SERVER"] = pulse.server();
    if (!sink.empty()) environment["PULSE_SINK"] = sink;
    process_.emplace(
        std::vector<std::string>{"speech-dispatcher", "-s", "-t", "0", "-c", "unix_socket", "-S",
                                 socket_.string(), "-C", config.string(), "-L", logs.string(), "-P",
                                 (folder / "speechd.pid").string()},
        environment, folder / "speech-dispatcher.log");
    waitUntilAccepts(socket_, *process_, "speech-dispatcher");
}

// Members are built in declared order (folder, pulse, speechd) and destroyed in reverse, so the
// dispatcher ends before its sound server and the folder is removed last.
PrivateSpeechServers::PrivateSpeechServers()
    : pulse(folder.path()), speechd(folder.path(), pulse) {}

SinkRecorder::SinkRecorder(const PrivatePulseAudio& pulse, const std::string& source) {
    int fds[2];
    // Both ends close on exec; parec gets the write end through dup2 as its standard output.
    if (::pipe2(fds, O_CLOEXEC) != 0) fail("cannot make a pipe");
    pipe_ = fds[0];
    auto environment = pulseEnvironment(pulse.folder());
    environment["PULSE_SERVER"] = pulse.server();
    // The parent's copy of the write end is closed right after this, so read() sees end-of-file
    // once parec exits.
    process_.emplace(std::vector<std::string>{"parec", "-d", source, "--raw", "--format=s16le",
                                              "--rate=" + std::to_string(kRate), "--channels=1",
                                              "--latency-msec=10"},
                     environment, pulse.folder() / ("parec-" + source + ".log"), fds[1]);
    ::close(fds[1]);
    reader_ = std::thread([this] { read(); });
    // The null sink plays silence all the time: the first window recorded
    // shows that the recording runs.
    const auto deadline = Clock::now() + kReadyTimeout;
    while (windows().empty()) {
        if (!process_->running() || Clock::now() > deadline) {
            const std::string log = process_->log();
            stop();  // no destructor runs for an object whose constructor throws
            fail("parec did not record\n--- its log ---\n" + log);
        }
        std::this_thread::sleep_for(5ms);
    }
}

SinkRecorder::~SinkRecorder() {
    stop();
}

// The order matters: ending parec closes the pipe's write side, so a blocked read returns 0. The
// join then completes, and only after it is the read end closed.
void SinkRecorder::stop() {
    stop_ = true;
    process_.reset();  // ends parec, which closes the pipe and ends read()
    if (reader_.joinable()) reader_.join();
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = -1;
}

void SinkRecorder::read() {
    // The monitor runs in real time, so a read that returns with sample n
    // as its last tells that sample 0 was played at most (now - n / kRate)
    // ago. The smallest such estimate among the recent reads (the read that
    // waited least) dates the samples; taking only recent reads follows any
    // drift between the sound server's clock and ours.
    constexpr std::size_t kRecentReads = 200;
    std::deque<SteadyTime> recentOrigins;
    std::vector<std::int16_t> pending;
    long long total = 0;
    long long windowed = 0;  // samples already in windows
    std::int16_t buffer[4096];
    while (!stop_) {
        const auto got = ::read(pipe_, buffer, sizeof buffer);
        // EINTR is retried; end-of-file or any other error ends the thread.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        const auto now = Clock::now();
        pending.insert(pending.end(), buffer, buffer + got / 2);
        total += got / 2;
        // A read that returns at time T with 22,050 samples received in total gives the origin T −
        // 1 s.
        recentOrigins.push_back(
            now - std::chrono::duration_cast<Clock::duration>(
                      std::chrono::duration<double>(static_cast<double>(total) / kRate)));
        if (recentOrigins.size() > kRecentReads) recentOrigins.pop_front();
        const auto origin = *std::min_element(recentOrigins.begin(), recentOrigins.end());
        std::size_t used = 0;
        const std::lock_guard lock(mutex_);
        // Only whole windows of kWindow (220) samples are measured; the rest waits in pending for
        // the next read.
        for (; used + kWindow <= pending.size(); used += kWindow, windowed += kWindow) {
            double sum = 0;
            for (std::size_t i = used; i < used + kWindow; ++i)
                sum += static_cast<double>(pending[i]) * pending[i];
            // The RMS is scaled to full scale: samples that are all ±3277 give about 0.1, that is
            // −20 dBFS.
            const double rms = std::sqrt(sum / kWindow) / 32768.0;
            // Each window is dated by its offset in the stream: a window starting at sample 2,205
            // is dated origin + 100 ms.
            const auto time =
                origin + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(static_cast<double>(windowed) / kRate));
            // An all-zero window gets −150 dBFS instead of log10(0).
            windows_.push_back({time, rms > 0 ? 20.0 * std::log10(rms) : -150.0});
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    }
}

// Returns a copy taken under the lock, so callers can scan it while the reader appends.
std::vector<SinkRecorder::Window> SinkRecorder::windows() const {
    const std::lock_guard lock(mutex_);
    return windows_;
}

// Rescans all windows every 2 ms; a window counts when it starts at or after `after` and is above
// −50 dBFS.
std::optional<SteadyTime> SinkRecorder::firstSoundAfter(SteadyTime after,
                                                        std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        for (const auto& window : windows())
            if (window.time >= after && window.level > kSoundLevel) return window.time;
        if (Clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(2ms);
    }
}

// Each poll rescans from the start, and any sounding window resets the stretch. With 10 ms windows
// and a hold of 1500 ms, quiet windows starting at t through t + 1490 ms give 1490 + 10 ≥ 1500, so
// t is returned.
std::optional<SteadyTime> SinkRecorder::silenceAfter(SteadyTime after,
                                                     std::chrono::milliseconds hold,
                                                     std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        std::optional<SteadyTime> quietSince;
        for (const auto& window : windows()) {
            if (window.time < after) continue;
            if (window.level > kSoundLevel) {
                quietSince.reset();
            } else {
                if (!quietSince) quietSince = window.time;
                if (window.time + 10ms - *quietSince >= hold) return quietSince;
            }
        }
        // The deadline is checked after each scan, so windows recorded just before it are still
        // seen.
        if (Clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
}

}  // namespace ulvora::testing
