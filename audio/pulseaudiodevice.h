// The program's sound output on the sound server's own client library
// (libpulse): PulseAudio, and PipeWire through its PulseAudio server.
//
// Writing. The mixer's frames are written ahead to one stream (32-bit float
// stereo, 48,000 Hz), on libpulse's own threaded main loop, as the server
// asks for them and at every period while it plays, up to kAheadFrames
// ahead of the frame being heard (by the stream's own indices: the server's
// count of what it asked for does not follow writes at an index). Every frame written is kept, by
// its index in the stream, for as long as the server may still hold it.
//
// Cutting. A key that stops speech or a sound must not wait for the frames
// already written to play out. When the mixer tells of a cut, the output
// writes again over what the server holds, from a little (kRewriteMargin)
// past the frame its sink will take next: the first kFadeFrames cross-fade
// from what had been written there (so the join is exact and never clicks)
// to the mixer's fresh frames, in which the cut sound has ended. Writing at
// an absolute index of the stream makes the server drop what it held from
// there on and take the new frames instead; what the sink already took
// plays out (its latency, a few milliseconds: the server's own limit). A
// sound that starts while only silence is queued (no wave played) is
// written over that silence the same way, so a key's echo is heard at the
// sink's next period, not after all that was written ahead.
//
// Waiting. Once the mixer has had nothing to play for the idle grace, the
// stream is corked: neither this process nor the server wakes while it is
// quiet. The next sound writes over the silence left in the stream and
// uncorks it.
//
// The server going away. The output then mixes on in real time into
// nothing (so waits and speech end as with sound), tries to connect again
// every kRetry, and plays through a new stream once the server answers.
//
// Time. As the SDL2 output: a DeviceClock (audiodevice.h) that runs with
// real time while the server takes frames, and stands still while corked.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "audio/audiodevice.h"
#include "audio/audiooutput.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;

namespace ulvora {

struct PulseApi;

class PulseAudioDevice final : public AudioOutput {
  public:
    static constexpr int kRate = 48000;
    // How far ahead of the frame being heard the stream is written, and the
    // period of writing. A key's echo and cut do not wait for what is
    // written ahead (see above), so it is chosen for a busy machine: at a
    // load of four on two cores the mixing thread can run several
    // milliseconds late.
    // Measured with audio_underrun_bench beside busy processes: at 30 ms a
    // stalled mixing thread (up to 70 ms at a load of ten) left gaps, at
    // 50 ms none.
    static constexpr int kAheadFrames = 2400;  // 50 ms
    static constexpr int kPeriodFrames = 240;  // 5 ms
    // The latency asked of the server (the stream's target length), which
    // sets how far ahead the sink itself renders: what a cut cannot take
    // back on a server that does not rewind (PipeWire's).
    static constexpr int kLatencyFrames = 1440;
    // How far past the frame being heard a rewrite begins: the time the
    // write takes to reach the server.
    static constexpr int kRewriteMargin = 96;  // 2 ms
    static constexpr int kFadeFrames = 48;     // 1 ms
    static constexpr std::chrono::milliseconds kIdleGrace{1000};
    static constexpr std::chrono::milliseconds kConnectTimeout{1500};
    static constexpr std::chrono::milliseconds kRetry{250};
    static constexpr int kClockLead = 4;  // periods past the last write
    static constexpr std::chrono::milliseconds kTimingEvery{25};
    static constexpr std::chrono::milliseconds kOpeningAllowance{250};
    static constexpr int kWaitSlack = 3;

    struct Options {
        int aheadFrames = kAheadFrames;
        int latencyFrames = kLatencyFrames;
        int periodFrames = kPeriodFrames;
        std::chrono::milliseconds idleGrace = kIdleGrace;
    };

    // Connects to the server that PULSE_SERVER or the desktop names and
    // opens the stream, corked; throws AudioError (with the server's reason)
    // when no server answers within kConnectTimeout.
    PulseAudioDevice();
    explicit PulseAudioDevice(Options options);
    ~PulseAudioDevice() override;
    PulseAudioDevice(const PulseAudioDevice&) = delete;
    PulseAudioDevice& operator=(const PulseAudioDevice&) = delete;

    Mixer& mixer() override { return mixer_; }
    std::int64_t clock() override;
    void waitUntilPlayed(const OneShot& shot) override;
    bool isSilent() const override { return false; }
    std::string state() const override;

    // Whether the stream is connected to a server now, and how many
    // streams have been opened (one more after each reconnection).
    bool isConnected() const;
    int timesConnected() const;
    // Whether the stream is corked now (as the server was last told).
    bool isCorked() const;
    // Times the server ran out of frames to play (underruns).
    int underruns() const { return underruns_.load(); }
    // What the server granted: frames it holds ahead, frames per request.
    int grantedTargetFrames() const;

    // Called with each mixed buffer and the mixer frame it starts at
    // (measurements), on the thread that mixed it; empty removes it.
    using Monitor = std::function<void(std::span<const float> stereo, std::int64_t firstFrame)>;
    void setMonitor(Monitor monitor);

  private:
    struct Loop;
    // Every member below marked "loop" is touched only with the main loop's
    // lock held (on its thread, or by another thread that took it).
    bool connect(std::string& failure);
    void disconnectLocked();
    void onContextState();
    void onStreamState();
    void fillLocked(std::int64_t atLeast = 0);
    std::int64_t aheadFramesLocked() const;
    void armTimerLocked(bool on);
    void onCut();
    void onActivity();
    std::int64_t heardFrameLocked() const;
    std::int64_t firstFreeFrameLocked() const;
    void renderLocked(std::span<float> stereo);
    void writeLocked(std::int64_t at, std::span<const float> stereo);
    void rewriteLocked(std::int64_t from);
    void uncorkLocked();
    void corkLocked();
    void keep();
    void paceSilently(std::chrono::steady_clock::time_point& last);

    const PulseApi& api_;
    const Options options_;
    Mixer mixer_;

    std::unique_ptr<Loop> loop_;

    // loop: the stream's frames, by index.
    std::int64_t writeIndex_ = 0;       // the next frame to write
    std::int64_t quietFrom_ = -1;       // silence written from here on (-1: sound)
    const std::int64_t historyFrames_;  // twice what is written ahead, at least
    std::vector<float> history_;        // stereo, a ring of historyFrames_
    std::vector<float> scratch_;        // one rewrite's frames
    std::chrono::steady_clock::time_point idleSince_{};
    bool idleSeen_ = false;
    bool quietMix_ = true;  // the last buffer mixed had no wave in it
    bool corked_ = true;
    pa_time_event* timer_ = nullptr;  // a period's writing while uncorked
    std::chrono::steady_clock::time_point timingAsked_{};
    std::chrono::steady_clock::time_point uncorkedAt_{};
    std::int64_t uncorkedFrom_ = 0;

    mutable std::mutex clockMutex_;
    DeviceClock clock_;

    std::mutex monitorMutex_;
    Monitor monitor_;

    // The keeper's state, and what the main loop's callbacks report.
    mutable std::mutex stateMutex_;
    std::condition_variable stateChanged_;
    int contextState_ = 0;  // pa_context_state_t
    int streamState_ = 0;   // pa_stream_state_t
    std::atomic<bool> connected_{false};
    std::atomic<bool> corkedNow_{true};
    std::atomic<int> underruns_{0};
    int timesConnected_ = 0;
    bool lost_ = false;  // the server went away; the keeper reconnects
    bool ending_ = false;
    std::thread keeper_;  // last: it starts once everything above exists
};

}  // namespace ulvora
