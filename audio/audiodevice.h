// The program's sound output: the mixer played through SDL2.
//
// It opens the system's default output (PulseAudio, PipeWire or ALSA) as
// 32-bit float stereo at 48,000 Hz with 384-frame (8 ms) buffers, taken as
// asked. When no output can be opened, it opens SDL's dummy driver instead:
// the silent device, which still pulls the mix in real time, so every
// duration and every wait for a one-shot behaves as with sound.
//
// Quiet while nothing plays. A device that is fed silence keeps both this
// process and the sound server busy (about 1.5 % and 3 % of a core with
// PulseAudio), and SDL's pause still feeds it silence. So once the mixer has
// had nothing to play for the idle grace, the device is closed; the next
// voice or stream opens it again (a few milliseconds). Opening and closing
// happen on a keeper thread of the device's own: the audio thread cannot
// close itself, and the machine's and the speech engine's threads never
// block on the sound server.
//
// Time. The mixer is told the time by a DeviceClock: real time, but never
// more than kClockLead buffers past the device's last pull (a tenth of a
// second while it opens), and standing still while the device is closed. So a sound asked for while
// the server does not pull (a stream that has just been opened can wait up to two seconds for a
// PulseAudio null sink) is placed at the next frames the device will really
// play, not where a wall clock says it should have been.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>

#include "audio/audiooutput.h"

namespace ulvora {

// Not even the silent device could be opened.
class AudioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Output frames of real time, held to what the device does (see above). Not
// thread-safe by itself.
class DeviceClock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // `lead`: how far past the device's last pull the clock may run;
    // `openingLead`: how far it may run while the device opens, before its
    // first pull (opening can take a few tens of milliseconds).
    DeviceClock(int rate, std::int64_t lead, std::int64_t openingLead, TimePoint start);

    std::int64_t at(TimePoint now) const;
    // The device pulled a buffer.
    void pulled(TimePoint now);
    // The device was closed: the clock stands still until started().
    void stopped(TimePoint now);
    // The device was asked to play again: the clock runs (up to the lead)
    // from now, so the time it takes to open counts toward a note's length.
    void started(TimePoint now);
    bool running() const { return running_; }

  private:
    const int rate_;
    const std::int64_t lead_;
    const std::int64_t openingLead_;
    std::int64_t base_ = 0;
    TimePoint baseTime_;
    bool running_ = true;
    bool opening_ = true;
};

// Begins loading the sound system (SDL's audio and the libraries of its
// driver) on a thread of its own at once, so that it overlaps the start of
// the windows; the first AudioDevice waits for it and takes over.
void warmupAudio();

class AudioDevice final : public AudioOutput {
  public:
    static constexpr int kRate = 48000;
    // A whole number of milliseconds: the dummy driver sleeps whole
    // milliseconds per buffer, and then keeps time. A key's cut or echo
    // waits for the next buffer and then for what the server already
    // holds (SDL asks PulseAudio for one buffer), so both shrink with it;
    // below this, a busy machine's late callbacks left clearly more gaps.
    static constexpr int kBufferFrames = 384;
    // Long enough that the notes, clicks and sentences that follow one
    // another keep the device open; short enough that every wait for the
    // user is quiet almost at once.
    static constexpr std::chrono::milliseconds kIdleGrace{1000};
    // Enough for a busy machine's late callbacks, little enough
    // that a sound asked for while the server does not pull waits only a
    // few buffers more. Below the mixer's kMaxLead.
    static constexpr int kClockLead = 4;
    static_assert(kClockLead < Mixer::kMaxLead);

    // Opens and starts the output (see above); throws AudioError when not
    // even the silent device opens.
    explicit AudioDevice(int rate = kRate, int bufferFrames = kBufferFrames,
                         std::chrono::milliseconds idleGrace = kIdleGrace);
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    Mixer& mixer() override { return mixer_; }
    std::int64_t clock() override;
    // Ends when the wave has been mixed, or when the device has made no
    // progress toward it for kWaitSlack buffers beyond what it still needed
    // (a server that does not pull): the wave is then stopped. A device that is
    // opening again after a silence (SDL drains the one it closes for 20 ms
    // first, a busy machine starts its thread late) is given up to
    // kOpeningAllowance to pull for the first time.
    static constexpr std::chrono::milliseconds kOpeningAllowance{250};
    static constexpr int kWaitSlack = 3;
    void waitUntilPlayed(const OneShot& shot) override;
    bool isSilent() const override { return silent_; }
    std::string silentReason() const override { return reason_; }
    std::string state() const override { return "sound output: SDL2 (" + driver_ + ")"; }

    // The SDL driver in use ("pulseaudio", "alsa", "dummy", ...).
    const std::string& driver() const { return driver_; }
    // Whether the SDL device is open now, and how many times it was opened
    // (measurements and tests).
    bool isOpen() const;
    int timesOpened() const;

    // Called on the audio thread with each mixed buffer and the output frame
    // it starts at (measurements); an empty function removes it.
    using Monitor = std::function<void(std::span<const float> stereo, std::int64_t firstFrame)>;
    void setMonitor(Monitor monitor);

  private:
    bool open(std::string& failure);
    bool openDevice(std::string& failure);
    static void fill(void* self, std::uint8_t* stream, int length);
    void wake();
    void keep();

    Mixer mixer_;
    const int bufferFrames_;
    const std::chrono::milliseconds idleGrace_;
    bool silent_ = false;
    std::string reason_;
    std::string driver_;

    mutable std::mutex clockMutex_;
    DeviceClock clock_;

    std::mutex monitorMutex_;
    Monitor monitor_;

    // The keeper's state. `id_` changes only on the keeper thread (and in the
    // constructor and destructor, when there is no keeper).
    mutable std::mutex stateMutex_;
    std::condition_variable stateChanged_;
    std::uint32_t id_ = 0;
    bool open_ = false;
    bool openWanted_ = false;
    bool closeWanted_ = false;
    bool ending_ = false;
    int timesOpened_ = 0;
    // The audio thread's own: since when the mixer has had nothing to play.
    std::chrono::steady_clock::time_point idleSince_{};
    bool idleSeen_ = false;
    std::atomic<bool> pulledSinceOpening_{false};
    std::atomic<bool> closing_{false};
    // Closing waits for the server to drain (20 ms, and more when it does not
    // pull): it runs here, so that a sound asked for meanwhile opens a new
    // device at once.
    std::thread closer_;
    std::thread keeper_;  // last: it starts once everything above exists
};

}  // namespace ulvora
