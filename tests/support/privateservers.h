// Real sound and speech servers for tests and benchmarks, private to one
// test: a PulseAudio with a null sink (it plays in real time with no sound
// card) and a speech-dispatcher that speaks through it, both living in a
// temporary folder of their own and ended by their process id.
//
//   PrivateSpeechServers servers;            // ready when constructed
//   SpeechDispatcherVoice voice(host, {.address = servers.speechd.address()});
//   SinkRecorder recorder(servers.pulse);    // what the user would hear
//
// Constructors throw std::runtime_error (with the server's log) when a
// program is missing or does not become ready: a test must fail loudly.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ulvora::testing {

using SteadyTime = std::chrono::steady_clock::time_point;

// A temporary folder, removed with everything in it.
class PrivateFolder {
  public:
    explicit PrivateFolder(const std::string& prefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A program started in a process group of its own (so that helpers it
// starts end with it), its output going to a log file (or standard output
// to a pipe). It also ends when the thread that started it ends, so a
// crashed or killed test leaves no server behind.
// The argument and environment arrays of an exec, built before a fork
// (after it only async-signal-safe calls are allowed): this process's
// environment with `environment`'s entries replacing or added.
class ExecArguments {
  public:
    ExecArguments(const std::vector<std::string>& argv,
                  const std::map<std::string, std::string>& environment);
    char* const* argv() { return argp_.data(); }
    char* const* envp() { return envp_.data(); }

  private:
    std::vector<std::string> args_;
    std::vector<std::string> environment_;
    std::vector<char*> argp_;
    std::vector<char*> envp_;
};

class ChildProcess {
  public:
    // `environment` entries replace or add to this process's environment.
    // It runs in `workingDirectory` when one is given.
    ChildProcess(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& environment,
                 const std::filesystem::path& log, int stdoutPipe = -1,
                 const std::filesystem::path& workingDirectory = {});
    // Ends the whole group: SIGTERM, then SIGKILL if it has not gone after 2 s.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Sends the signal to the program itself (not its group).
    void signal(int signo) const;
    // Waits up to `timeout` for the program to end; tells whether it did.
    bool waitForExit(std::chrono::milliseconds timeout);
    std::string log() const;

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::filesystem::path log_;
};

// A PulseAudio with one null sink, "nullsink".
class PrivatePulseAudio {
  public:
    explicit PrivatePulseAudio(const std::filesystem::path& folder);
    // The value for PULSE_SERVER: "unix:<folder>/pa/native".
    std::string server() const { return "unix:" + socket_.string(); }
    // The source that carries what the null sink plays.
    static std::string monitor() { return "nullsink.monitor"; }
    const std::filesystem::path& folder() const { return folder_; }
    ChildProcess& process() { return *process_; }

  private:
    std::filesystem::path folder_;
    std::filesystem::path socket_;
    std::optional<ChildProcess> process_;
};

// A speech-dispatcher (espeak-ng module, Czech by default) playing through
// the given PulseAudio, on a Unix socket of its own; into `sink` when one is
// named (a second null sink keeps another client's speech apart).
class PrivateSpeechDispatcher {
  public:
    PrivateSpeechDispatcher(const std::filesystem::path& folder, const PrivatePulseAudio& pulse,
                            const std::string& sink = {});
    // The value for SPEECHD_ADDRESS: "unix_socket:<folder>/speechd.sock".
    std::string address() const { return "unix_socket:" + socket_.string(); }
    ChildProcess& process() { return *process_; }

  private:
    std::filesystem::path socket_;
    std::optional<ChildProcess> process_;
};

// Both servers in one private folder; ended in reverse order.
class PrivateSpeechServers {
  public:
    PrivateSpeechServers();
    PrivateFolder folder{"ulvora-speech"};
    PrivatePulseAudio pulse;
    PrivateSpeechDispatcher speechd;
};

// Records the null sink's monitor (parec, 22,050 Hz mono 16-bit) and keeps
// the level of every 10 ms window with the time it was played.
class SinkRecorder {
  public:
    static constexpr int kRate = 22050;
    static constexpr int kWindow = kRate / 100;  // samples in 10 ms
    // A window is sound when its RMS level is above this (dBFS).
    static constexpr double kSoundLevel = -50.0;

    struct Window {
        SteadyTime time;  // when its first sample was played (estimated)
        double level;     // RMS in dBFS
    };

    // Returns once the recording runs. `source`: another sink's monitor.
    explicit SinkRecorder(const PrivatePulseAudio& pulse,
                          const std::string& source = PrivatePulseAudio::monitor());
    ~SinkRecorder();
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;

    std::vector<Window> windows() const;
    // The start of the first sounding window at or after `after`, waiting up
    // to `timeout` for it to be recorded.
    std::optional<SteadyTime> firstSoundAfter(SteadyTime after, std::chrono::milliseconds timeout);
    // The start of the first stretch of at least `hold` without sound that
    // begins at or after `after`, waiting up to `timeout` for it.
    std::optional<SteadyTime> silenceAfter(SteadyTime after, std::chrono::milliseconds hold,
                                           std::chrono::milliseconds timeout);

  private:
    void read();
    void stop();

    int pipe_ = -1;
    std::optional<ChildProcess> process_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Window> windows_;
    std::thread reader_;
};

}  // namespace ulvora::testing
