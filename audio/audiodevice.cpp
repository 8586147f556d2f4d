#include "audio/audiodevice.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>

#include "loader/sharedlibrary.h"

namespace ulvora {
namespace {

// The functions of SDL the sound output calls.
struct SdlApi {
    explicit SdlApi(const std::string& soname) : library(soname) {
        library.find(InitSubSystem, "SDL_InitSubSystem");
        library.find(QuitSubSystem, "SDL_QuitSubSystem");
        library.find(GetError, "SDL_GetError");
        library.find(SetHint, "SDL_SetHint");
        library.find(SetHintWithPriority, "SDL_SetHintWithPriority");
        library.find(ResetHint, "SDL_ResetHint");
        library.find(GetCurrentAudioDriver, "SDL_GetCurrentAudioDriver");
        library.find(OpenAudioDevice, "SDL_OpenAudioDevice");
        library.find(PauseAudioDevice, "SDL_PauseAudioDevice");
        library.find(CloseAudioDevice, "SDL_CloseAudioDevice");
    }
    SharedLibrary library;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_SetHintWithPriority) SetHintWithPriority = nullptr;
    decltype(&SDL_ResetHint) ResetHint = nullptr;
    decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
};

// Opened by the warm-up (or by the first device, which waits for it);
// throws LibraryError when it cannot be. Every other call comes after one
// that succeeded.
const SdlApi& sdl() {
    return loadedlibrary<SdlApi>("libSDL2-2.0.so.0");
}

}  // namespace

// --- DeviceClock ---------------------------------------------------------

DeviceClock::DeviceClock(int rate, std::int64_t lead, std::int64_t openingLead, TimePoint start)
    : rate_(rate), lead_(lead), openingLead_(openingLead), baseTime_(start) {}

std::int64_t DeviceClock::at(TimePoint now) const {
    if (!running_ || now <= baseTime_) return base_;
    const auto since = std::chrono::duration_cast<std::chrono::microseconds>(now - baseTime_);
    return base_ + std::min(opening_ ? openingLead_ : lead_, since.count() * rate_ / 1'000'000);
}

void DeviceClock::pulled(TimePoint now) {
    base_ = at(now);
    baseTime_ = std::max(baseTime_, now);
    running_ = true;
    opening_ = false;
}

void DeviceClock::stopped(TimePoint now) {
    base_ = at(now);
    running_ = false;
}

void DeviceClock::started(TimePoint now) {
    if (running_) return;
    baseTime_ = std::max(baseTime_, now);
    running_ = true;
    opening_ = true;
}

// --- AudioDevice -----------------------------------------------------------

AudioDevice::AudioDevice(int rate, int bufferFrames, std::chrono::milliseconds idleGrace)
    : mixer_(rate),
      bufferFrames_(bufferFrames),
      idleGrace_(idleGrace),
      clock_(rate, std::int64_t{kClockLead} * bufferFrames, std::int64_t{rate} / 10,
             std::chrono::steady_clock::now()) {
    try {
        sdl();  // waits for the warm-up's opening of it, or opens it now
    } catch (const LibraryError& error) {
        // Without SDL there is not even the silent device.
        throw AudioError(std::string("no sound output could be opened: ") + error.what());
    }
    std::string failure;
    if (!open(failure)) {
        // Debian's SDL does not fall back to its dummy driver by itself.
        sdl().SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        std::string dummyFailure;
        if (!open(dummyFailure)) {
            throw AudioError("no sound output could be opened: " + failure + "; " + dummyFailure);
        }
        reason_ = "no sound output could be opened (" + failure + ")";
        // Chosen for this device only: the next one tries the real output again.
        sdl().ResetHint(SDL_HINT_AUDIODRIVER);
    }
    const char* driver = sdl().GetCurrentAudioDriver();
    driver_ = driver ? driver : "";
    if (driver_ == "dummy") {
        silent_ = true;
        if (reason_.empty()) reason_ = "the dummy audio driver was chosen";
    }
    open_ = true;
    timesOpened_ = 1;
    mixer_.setActivityHandler([this] { wake(); });
    keeper_ = std::thread([this] { keep(); });
    sdl().PauseAudioDevice(id_, 0);
}

AudioDevice::~AudioDevice() {
    {
        const std::lock_guard lock(stateMutex_);
        ending_ = true;
    }
    stateChanged_.notify_all();
    keeper_.join();
    if (closer_.joinable()) closer_.join();
    if (open_) sdl().CloseAudioDevice(id_);  // waits for a callback in progress
    sdl().QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {

// The warm-up holds a reference to SDL's audio subsystem until the first
// device has taken its own.
struct AudioWarmup {
    std::mutex mutex;
    std::future<bool> initialised;
};

AudioWarmup& audiowarmup() {
    static AudioWarmup shared;
    return shared;
}

void nosignalhandlers() {
    // SDL would otherwise take SIGINT and SIGTERM for itself, and the program
    // could no longer be ended from a terminal or by the session.
    sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

// Waits for a warm-up in progress; its reference is handed back once the
// caller holds one of its own (or has failed to get one).
struct WarmupTaken {
    WarmupTaken() {
        AudioWarmup& w = audiowarmup();
        const std::lock_guard lock(w.mutex);
        if (w.initialised.valid()) held_ = w.initialised.get();
    }
    ~WarmupTaken() {
        if (held_) sdl().QuitSubSystem(SDL_INIT_AUDIO);
    }
    WarmupTaken(const WarmupTaken&) = delete;
    WarmupTaken& operator=(const WarmupTaken&) = delete;

  private:
    bool held_ = false;
};

}  // namespace

void warmupAudio() {
    AudioWarmup& w = audiowarmup();
    const std::lock_guard lock(w.mutex);
    if (w.initialised.valid()) return;
    w.initialised = std::async(std::launch::async, [] {
        try {
            sdl();
        } catch (const LibraryError&) {
            return false;  // the first device says why
        }
        nosignalhandlers();
        return sdl().InitSubSystem(SDL_INIT_AUDIO) == 0;
    });
}

bool AudioDevice::open(std::string& failure) {
    const WarmupTaken warmup;
    nosignalhandlers();
    if (sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure = sdl().GetError();
        return false;
    }
    if (!openDevice(failure)) {
        sdl().QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool AudioDevice::openDevice(std::string& failure) {
    SDL_AudioSpec wanted{};
    wanted.freq = mixer_.deviceRate();
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(bufferFrames_);
    wanted.callback = &AudioDevice::fill;
    wanted.userdata = this;
    SDL_AudioSpec granted{};
    idleSeen_ = false;  // no callback runs until the device is unpaused
    pulledSinceOpening_ = false;
    id_ = sdl().OpenAudioDevice(nullptr, 0, &wanted, &granted, 0);
    if (id_ == 0) {
        failure = sdl().GetError();
        return false;
    }
    return true;
}

void AudioDevice::fill(void* self, std::uint8_t* stream, int length) {
    auto& device = *static_cast<AudioDevice*>(self);
    // SDL hands out a buffer of the format asked for (allowed_changes 0):
    // float samples, suitably aligned.
    const std::span<float> stereo(reinterpret_cast<float*>(stream),
                                  static_cast<std::size_t>(length) / sizeof(float));
    if (device.closing_) {
        // Its last callback while it closes: a sound asked for now goes to
        // the next device.
        std::fill(stereo.begin(), stereo.end(), 0.0f);
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    device.pulledSinceOpening_ = true;
    std::int64_t clock = 0;
    {
        const std::lock_guard lock(device.clockMutex_);
        device.clock_.pulled(now);
        clock = device.clock_.at(now);
    }
    const std::int64_t first = device.mixer_.framesRendered();
    device.mixer_.render(stereo, clock);
    {
        const std::lock_guard lock(device.monitorMutex_);
        if (device.monitor_) device.monitor_(stereo, first);
    }

    if (!device.mixer_.idle()) {
        device.idleSeen_ = false;
        return;
    }
    if (!device.idleSeen_) {
        device.idleSeen_ = true;
        device.idleSince_ = now;
        return;
    }
    if (now - device.idleSince_ < device.idleGrace_) return;
    {
        const std::lock_guard lock(device.stateMutex_);
        if (device.closeWanted_) return;
        device.closeWanted_ = true;
    }
    device.stateChanged_.notify_all();
}

void AudioDevice::wake() {
    {
        const std::lock_guard lock(stateMutex_);
        if (open_ || openWanted_) return;
        openWanted_ = true;
        const std::lock_guard clockLock(clockMutex_);
        clock_.started(std::chrono::steady_clock::now());
    }
    stateChanged_.notify_all();
}

void AudioDevice::keep() {
    std::unique_lock lock(stateMutex_);
    for (;;) {
        stateChanged_.wait(
            lock, [this] { return ending_ || (openWanted_ && !open_) || (closeWanted_ && open_); });
        if (ending_) return;
        if (openWanted_ && !open_) {
            lock.unlock();
            std::string failure;  // nothing to tell: the waits give up, the next sound tries again
            closing_ = false;     // the closing device is paused: it calls back no more
            bool opened = openDevice(failure);
            if (!opened && closer_.joinable()) {
                // Some drivers (the dummy one) have one device only.
                closer_.join();
                opened = openDevice(failure);
            }
            if (opened) sdl().PauseAudioDevice(id_, 0);
            lock.lock();
            openWanted_ = false;
            closeWanted_ = false;
            open_ = opened;
            if (opened) ++timesOpened_;
            continue;
        }
        closeWanted_ = false;
        // Something started since the audio thread asked: it stays open.
        if (openWanted_ || !mixer_.idle()) continue;
        // From here on a start opens a new device, and the clock waits for it.
        open_ = false;
        closing_ = true;
        {
            const std::lock_guard clockLock(clockMutex_);
            clock_.stopped(std::chrono::steady_clock::now());
        }
        mixer_.restartLine();
        lock.unlock();
        // Paused, it never calls back again (this waits for a callback in
        // progress), so it cannot mix while a new device does.
        sdl().PauseAudioDevice(id_, 1);
        if (closer_.joinable()) closer_.join();
        closer_ = std::thread([closing = id_] { sdl().CloseAudioDevice(closing); });
        lock.lock();
    }
}

bool AudioDevice::isOpen() const {
    const std::lock_guard lock(stateMutex_);
    return open_;
}

int AudioDevice::timesOpened() const {
    const std::lock_guard lock(stateMutex_);
    return timesOpened_;
}

std::int64_t AudioDevice::clock() {
    const std::lock_guard lock(clockMutex_);
    return clock_.at(std::chrono::steady_clock::now());
}

void AudioDevice::waitUntilPlayed(const OneShot& shot) {
    using namespace std::chrono;
    const auto framesToTime = [this](std::int64_t frames) {
        return microseconds(std::max<std::int64_t>(0, frames) * 1'000'000 / mixer_.deviceRate());
    };
    const auto period = framesToTime(bufferFrames_);
    // The deadline moves with the device: from its last progress, the time
    // the frames it still has to mix take, and kWaitSlack buffers more (a
    // busy machine runs the audio thread a little late now and then).
    std::int64_t seen = mixer_.framesRendered();
    const auto asked = steady_clock::now();
    auto progressed = asked;
    for (;;) {
        const auto deadline =
            progressed + framesToTime(shot.endFrame() - seen) + kWaitSlack * period;
        const auto now = steady_clock::now();
        if (mixer_.waitPlayed(shot, std::min(deadline, now + period))) return;
        const std::int64_t rendered = mixer_.framesRendered();
        const auto later = steady_clock::now();
        if (rendered != seen) {
            seen = rendered;
            progressed = later;
        } else if ((!pulledSinceOpening_ || !isOpen()) && later - asked < kOpeningAllowance) {
            progressed = later;
        } else if (later >= deadline) {
            mixer_.stop(shot);
            return;
        }
    }
}

void AudioDevice::setMonitor(Monitor monitor) {
    const std::lock_guard lock(monitorMutex_);
    monitor_ = std::move(monitor);
}

}  // namespace ulvora
