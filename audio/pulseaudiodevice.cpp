#include "audio/pulseaudiodevice.h"

#include <pulse/pulseaudio.h>
#include <sys/time.h>

#include <algorithm>

#include "loader/sharedlibrary.h"

namespace ulvora {

// The functions of libpulse the sound output calls.
struct PulseApi {
    explicit PulseApi(const std::string& soname) : library(soname) {
        library.find(mainloopNew, "pa_threaded_mainloop_new");
        library.find(mainloopFree, "pa_threaded_mainloop_free");
        library.find(mainloopStart, "pa_threaded_mainloop_start");
        library.find(mainloopStop, "pa_threaded_mainloop_stop");
        library.find(mainloopLock, "pa_threaded_mainloop_lock");
        library.find(mainloopUnlock, "pa_threaded_mainloop_unlock");
        library.find(mainloopApi, "pa_threaded_mainloop_get_api");
        library.find(mainloopInThread, "pa_threaded_mainloop_in_thread");
        library.find(contextNew, "pa_context_new");
        library.find(contextSetStateCallback, "pa_context_set_state_callback");
        library.find(contextConnect, "pa_context_connect");
        library.find(contextGetState, "pa_context_get_state");
        library.find(contextErrno, "pa_context_errno");
        library.find(contextDisconnect, "pa_context_disconnect");
        library.find(contextUnref, "pa_context_unref");
        library.find(strerror, "pa_strerror");
        library.find(streamNew, "pa_stream_new");
        library.find(streamSetStateCallback, "pa_stream_set_state_callback");
        library.find(streamSetWriteCallback, "pa_stream_set_write_callback");
        library.find(streamSetUnderflowCallback, "pa_stream_set_underflow_callback");
        library.find(streamConnectPlayback, "pa_stream_connect_playback");
        library.find(streamGetState, "pa_stream_get_state");
        library.find(streamWrite, "pa_stream_write");
        library.find(streamCork, "pa_stream_cork");
        library.find(streamGetTimingInfo, "pa_stream_get_timing_info");
        library.find(streamUpdateTimingInfo, "pa_stream_update_timing_info");
        library.find(streamGetBufferAttr, "pa_stream_get_buffer_attr");
        library.find(streamDisconnect, "pa_stream_disconnect");
        library.find(streamUnref, "pa_stream_unref");
        library.find(operationUnref, "pa_operation_unref");
    }
    SharedLibrary library;
    decltype(&pa_threaded_mainloop_new) mainloopNew = nullptr;
    decltype(&pa_threaded_mainloop_free) mainloopFree = nullptr;
    decltype(&pa_threaded_mainloop_start) mainloopStart = nullptr;
    decltype(&pa_threaded_mainloop_stop) mainloopStop = nullptr;
    decltype(&pa_threaded_mainloop_lock) mainloopLock = nullptr;
    decltype(&pa_threaded_mainloop_unlock) mainloopUnlock = nullptr;
    decltype(&pa_threaded_mainloop_get_api) mainloopApi = nullptr;
    decltype(&pa_threaded_mainloop_in_thread) mainloopInThread = nullptr;
    decltype(&pa_context_new) contextNew = nullptr;
    decltype(&pa_context_set_state_callback) contextSetStateCallback = nullptr;
    decltype(&pa_context_connect) contextConnect = nullptr;
    decltype(&pa_context_get_state) contextGetState = nullptr;
    decltype(&pa_context_errno) contextErrno = nullptr;
    decltype(&pa_context_disconnect) contextDisconnect = nullptr;
    decltype(&pa_context_unref) contextUnref = nullptr;
    decltype(&pa_strerror) strerror = nullptr;
    decltype(&pa_stream_new) streamNew = nullptr;
    decltype(&pa_stream_set_state_callback) streamSetStateCallback = nullptr;
    decltype(&pa_stream_set_write_callback) streamSetWriteCallback = nullptr;
    decltype(&pa_stream_set_underflow_callback) streamSetUnderflowCallback = nullptr;
    decltype(&pa_stream_connect_playback) streamConnectPlayback = nullptr;
    decltype(&pa_stream_get_state) streamGetState = nullptr;
    decltype(&pa_stream_write) streamWrite = nullptr;
    decltype(&pa_stream_cork) streamCork = nullptr;
    decltype(&pa_stream_get_timing_info) streamGetTimingInfo = nullptr;
    decltype(&pa_stream_update_timing_info) streamUpdateTimingInfo = nullptr;
    decltype(&pa_stream_get_buffer_attr) streamGetBufferAttr = nullptr;
    decltype(&pa_stream_disconnect) streamDisconnect = nullptr;
    decltype(&pa_stream_unref) streamUnref = nullptr;
    decltype(&pa_operation_unref) operationUnref = nullptr;
};

namespace {

constexpr std::size_t kFrameBytes = 2 * sizeof(float);

const PulseApi& loadpulse() {
    try {
        return loadedlibrary<PulseApi>("libpulse.so.0");
    } catch (const LibraryError& error) {
        throw AudioError(std::string("the sound server's client library cannot be used: ") +
                         error.what());
    }
}

}  // namespace

// The main loop, the context and the stream, freed in that order's reverse.
struct PulseAudioDevice::Loop {
    struct FreeLoop {
        const PulseApi* api;
        void operator()(pa_threaded_mainloop* loop) const {
            api->mainloopStop(loop);
            api->mainloopFree(loop);
        }
    };
    // Both need the loop's lock held.
    struct DropContext {
        const PulseApi* api;
        void operator()(pa_context* context) const {
            api->contextSetStateCallback(context, nullptr, nullptr);
            api->contextDisconnect(context);
            api->contextUnref(context);
        }
    };
    struct DropStream {
        const PulseApi* api;
        void operator()(pa_stream* stream) const {
            api->streamSetStateCallback(stream, nullptr, nullptr);
            api->streamSetWriteCallback(stream, nullptr, nullptr);
            api->streamSetUnderflowCallback(stream, nullptr, nullptr);
            api->streamDisconnect(stream);
            api->streamUnref(stream);
        }
    };

    explicit Loop(const PulseApi& api)
        : api_(api),
          loop(api.mainloopNew(), FreeLoop{&api}),
          context(nullptr, DropContext{&api}),
          stream(nullptr, DropStream{&api}) {
        if (!loop) throw AudioError("the sound server's main loop could not be made");
        if (api.mainloopStart(loop.get()) != 0) {
            throw AudioError("the sound server's main loop could not be started");
        }
    }

    // The loop's lock, for a scope; not taken again on the loop's own thread,
    // whose callbacks already hold it.
    class Locked {
      public:
        explicit Locked(const Loop& loop)
            : loop_(loop), taken_(!loop.api_.mainloopInThread(loop.loop.get())) {
            if (taken_) loop_.api_.mainloopLock(loop_.loop.get());
        }
        ~Locked() {
            if (taken_) loop_.api_.mainloopUnlock(loop_.loop.get());
        }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

      private:
        const Loop& loop_;
        bool taken_;
    };

    const PulseApi& api_;
    std::unique_ptr<pa_threaded_mainloop, FreeLoop> loop;  // first made, last freed
    std::unique_ptr<pa_context, DropContext> context;
    std::unique_ptr<pa_stream, DropStream> stream;
};

PulseAudioDevice::PulseAudioDevice() : PulseAudioDevice(Options{}) {}

PulseAudioDevice::PulseAudioDevice(Options options)
    : api_(loadpulse()),
      options_(options),
      mixer_(kRate),
      historyFrames_(2 * std::int64_t{std::max(options.aheadFrames, kRate / 10)}),
      history_(static_cast<std::size_t>(2 * historyFrames_), 0.0f),
      clock_(kRate, std::int64_t{kClockLead} * options.periodFrames, std::int64_t{kRate} / 10,
             std::chrono::steady_clock::now()) {
    loop_ = std::make_unique<Loop>(api_);
    std::string failure;
    if (!connect(failure)) {
        // The loop's thread ends with it, before anything it might call goes.
        loop_.reset();
        throw AudioError("no sound server answered (" + failure + ")");
    }
    {
        const std::lock_guard clockLock(clockMutex_);
        clock_.stopped(std::chrono::steady_clock::now());
    }
    mixer_.setActivityHandler([this] { onActivity(); });
    mixer_.setCutHandler([this] { onCut(); });
    keeper_ = std::thread([this] { keep(); });
}

PulseAudioDevice::~PulseAudioDevice() {
    // Each waits for a call in progress: nothing reaches this output after.
    mixer_.setActivityHandler(nullptr);
    mixer_.setCutHandler(nullptr);
    {
        const std::lock_guard lock(stateMutex_);
        ending_ = true;
    }
    stateChanged_.notify_all();
    keeper_.join();
    {
        const Loop::Locked locked(*loop_);
        disconnectLocked();
        if (timer_) api_.mainloopApi(loop_->loop.get())->time_free(timer_);
        timer_ = nullptr;
    }
    loop_.reset();
}

// --- Connecting -------------------------------------------------------------------

bool PulseAudioDevice::connect(std::string& failure) {
    using namespace std::chrono;
    {
        const std::lock_guard lock(stateMutex_);
        contextState_ = PA_CONTEXT_UNCONNECTED;
        streamState_ = PA_STREAM_UNCONNECTED;
    }
    {
        const Loop::Locked locked(*loop_);
        loop_->context.reset(api_.contextNew(api_.mainloopApi(loop_->loop.get()), "Ulvora"));
        if (!loop_->context) {
            failure = "no client could be made";
            return false;
        }
        api_.contextSetStateCallback(
            loop_->context.get(),
            [](pa_context*, void* self) { static_cast<PulseAudioDevice*>(self)->onContextState(); },
            this);
        if (api_.contextConnect(loop_->context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) <
            0) {
            failure = api_.strerror(api_.contextErrno(loop_->context.get()));
            loop_->context.reset();
            return false;
        }
    }
    const auto giveUp = steady_clock::now() + kConnectTimeout;
    {
        std::unique_lock lock(stateMutex_);
        stateChanged_.wait_until(lock, giveUp, [this] {
            return contextState_ == PA_CONTEXT_READY || contextState_ == PA_CONTEXT_FAILED ||
                   contextState_ == PA_CONTEXT_TERMINATED;
        });
    }
    {
        const Loop::Locked locked(*loop_);
        if (api_.contextGetState(loop_->context.get()) != PA_CONTEXT_READY) {
            failure = api_.strerror(api_.contextErrno(loop_->context.get()));
            if (api_.contextGetState(loop_->context.get()) == PA_CONTEXT_CONNECTING ||
                api_.contextGetState(loop_->context.get()) == PA_CONTEXT_AUTHORIZING ||
                api_.contextGetState(loop_->context.get()) == PA_CONTEXT_SETTING_NAME) {
                failure =
                    "it did not answer within " + std::to_string(kConnectTimeout.count()) + " ms";
            }
            disconnectLocked();
            return false;
        }
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, kRate, 2};
        loop_->stream.reset(api_.streamNew(loop_->context.get(), "Ulvora", &spec, nullptr));
        if (!loop_->stream) {
            failure = api_.strerror(api_.contextErrno(loop_->context.get()));
            disconnectLocked();
            return false;
        }
        pa_stream* stream = loop_->stream.get();
        api_.streamSetStateCallback(
            stream,
            [](pa_stream*, void* self) { static_cast<PulseAudioDevice*>(self)->onStreamState(); },
            this);
        api_.streamSetWriteCallback(
            stream,
            [](pa_stream*, std::size_t bytes, void* self) {
                // What the server asks for is written at least: it counts
                // what it holds, where the estimate of the frame heard can
                // lag behind it.
                auto& device = *static_cast<PulseAudioDevice*>(self);
                device.fillLocked(device.writeIndex_ +
                                  static_cast<std::int64_t>(bytes / kFrameBytes));
            },
            this);
        api_.streamSetUnderflowCallback(
            stream,
            [](pa_stream*, void* self) { ++static_cast<PulseAudioDevice*>(self)->underruns_; },
            this);
        const auto bytes = [](int frames) {
            return static_cast<std::uint32_t>(static_cast<std::size_t>(frames) * kFrameBytes);
        };
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = bytes(options_.latencyFrames);
        attr.prebuf = bytes(options_.periodFrames);
        attr.minreq = bytes(options_.periodFrames);
        attr.fragsize = static_cast<std::uint32_t>(-1);
        // Corked until the first sound; the frames are written at their own
        // indices, so the stream starts at index 0 as written.
        writeIndex_ = 0;
        quietFrom_ = 0;
        corked_ = true;
        corkedNow_ = true;
        idleSeen_ = false;
        const auto flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
            PA_STREAM_START_CORKED | PA_STREAM_NOT_MONOTONIC);
        if (api_.streamConnectPlayback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
            failure = api_.strerror(api_.contextErrno(loop_->context.get()));
            disconnectLocked();
            return false;
        }
    }
    {
        std::unique_lock lock(stateMutex_);
        stateChanged_.wait_until(lock, giveUp + kConnectTimeout, [this] {
            return streamState_ == PA_STREAM_READY || streamState_ == PA_STREAM_FAILED ||
                   streamState_ == PA_STREAM_TERMINATED || contextState_ == PA_CONTEXT_FAILED ||
                   contextState_ == PA_CONTEXT_TERMINATED;
        });
    }
    const Loop::Locked locked(*loop_);
    if (api_.streamGetState(loop_->stream.get()) != PA_STREAM_READY) {
        failure = "the server did not open a stream: " +
                  std::string(api_.strerror(api_.contextErrno(loop_->context.get())));
        disconnectLocked();
        return false;
    }
    const std::lock_guard lock(stateMutex_);
    lost_ = false;
    connected_ = true;
    ++timesConnected_;
    return true;
}

void PulseAudioDevice::disconnectLocked() {
    connected_ = false;
    armTimerLocked(false);
    corked_ = true;
    corkedNow_ = true;
    loop_->stream.reset();
    loop_->context.reset();
}

void PulseAudioDevice::onContextState() {
    const int state = api_.contextGetState(loop_->context.get());
    {
        const std::lock_guard lock(stateMutex_);
        contextState_ = state;
        if ((state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) && connected_) {
            connected_ = false;
            lost_ = true;
        }
    }
    stateChanged_.notify_all();
}

void PulseAudioDevice::onStreamState() {
    const int state = api_.streamGetState(loop_->stream.get());
    {
        const std::lock_guard lock(stateMutex_);
        streamState_ = state;
        if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && connected_) {
            connected_ = false;
            lost_ = true;
        }
    }
    stateChanged_.notify_all();
}

// --- Writing ------------------------------------------------------------------------

void PulseAudioDevice::renderLocked(std::span<float> stereo) {
    const auto now = std::chrono::steady_clock::now();
    std::int64_t clock = 0;
    {
        const std::lock_guard lock(clockMutex_);
        clock_.pulled(now);
        clock = clock_.at(now);
    }
    const std::int64_t first = mixer_.framesRendered();
    mixer_.render(stereo, clock);
    {
        const std::lock_guard lock(monitorMutex_);
        if (monitor_) monitor_(stereo, first);
    }
    if (!mixer_.idle()) {
        idleSeen_ = false;
    } else if (!idleSeen_) {
        idleSeen_ = true;
        idleSince_ = now;
    }
    // No wave plays or waits: what this buffer holds of silence is no part
    // of a sound, and a sound that starts may be written over it.
    quietMix_ = !mixer_.hasVoices();
}

void PulseAudioDevice::writeLocked(std::int64_t at, std::span<const float> stereo) {
    const auto frames = static_cast<std::int64_t>(stereo.size() / 2);
    const bool silent =
        std::all_of(stereo.begin(), stereo.end(), [](float s) { return s == 0.0f; });
    for (std::int64_t i = 0; i < frames; ++i) {
        const auto slot = static_cast<std::size_t>(2 * ((at + i) % historyFrames_));
        history_[slot] = stereo[static_cast<std::size_t>(2 * i)];
        history_[slot + 1] = stereo[static_cast<std::size_t>(2 * i + 1)];
    }
    // Written at its index: over whatever the server held from there on.
    api_.streamWrite(loop_->stream.get(), stereo.data(), stereo.size() * sizeof(float), nullptr,
                     at * static_cast<std::int64_t>(kFrameBytes), PA_SEEK_ABSOLUTE);
    writeIndex_ = at + frames;
    if (!silent || !quietMix_) {
        quietFrom_ = -1;
    } else if (quietFrom_ < 0) {
        quietFrom_ = at;
    }
}

// Keeps the stream written up to the target ahead of the frame being heard.
// The requests of the server are not counted: a write over frames already
// written counts as new ones there, so only our own indices are kept.
void PulseAudioDevice::fillLocked(std::int64_t atLeast) {
    if (corked_ || !loop_->stream) return;  // quiet: the next sound writes
    // The frame heard is carried on from what the server last told; while
    // it plays, it is asked again often, so that a stall of the server (a
    // busy machine) does not leave the estimate running ahead of the sink.
    const auto now = std::chrono::steady_clock::now();
    if (now - timingAsked_ >= kTimingEvery) {
        timingAsked_ = now;
        if (pa_operation* op = api_.streamUpdateTimingInfo(loop_->stream.get(), nullptr, nullptr)) {
            api_.operationUnref(op);
        }
    }
    const std::int64_t until = std::max(heardFrameLocked() + aheadFramesLocked(), atLeast);
    scratch_.resize(static_cast<std::size_t>(2 * options_.periodFrames));
    while (writeIndex_ < until) {
        const std::span<float> stereo(scratch_.data(),
                                      static_cast<std::size_t>(2 * options_.periodFrames));
        renderLocked(stereo);
        writeLocked(writeIndex_, stereo);
    }
    if (idleSeen_ && std::chrono::steady_clock::now() - idleSince_ >= options_.idleGrace) {
        corkLocked();
    }
}

// How far past the frame being heard the stream is written: the target, and
// at least what the sink itself holds and two periods more, where the sink
// holds a usual amount (a null sink just started says it holds seconds).
std::int64_t PulseAudioDevice::aheadFramesLocked() const {
    std::int64_t ahead = options_.aheadFrames;
    if (const pa_timing_info* timing = api_.streamGetTimingInfo(loop_->stream.get())) {
        const auto sink = static_cast<std::int64_t>(timing->sink_usec * kRate / 1'000'000);
        if (sink < kRate / 10)
            ahead = std::max(ahead, sink + 2 * std::int64_t{options_.periodFrames});
    }
    return ahead;
}

void PulseAudioDevice::armTimerLocked(bool on) {
    pa_mainloop_api* mainloop = api_.mainloopApi(loop_->loop.get());
    if (!on) {
        if (timer_) mainloop->time_restart(timer_, nullptr);
        return;
    }
    timeval when{};
    ::gettimeofday(&when, nullptr);
    const long period = static_cast<long>(std::int64_t{options_.periodFrames} * 1'000'000 / kRate);
    when.tv_usec += period;
    while (when.tv_usec >= 1'000'000) {
        when.tv_usec -= 1'000'000;
        ++when.tv_sec;
    }
    if (timer_) {
        mainloop->time_restart(timer_, &when);
    } else {
        timer_ = mainloop->time_new(
            mainloop, &when,
            [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
                auto& device = *static_cast<PulseAudioDevice*>(self);
                device.fillLocked();
                if (!device.corked_) device.armTimerLocked(true);
            },
            this);
    }
}

// The frame being heard now: the frame the server last said it had taken,
// less what its sink holds, carried on with real time since while it plays.
// (libpulse's own interpolated stream time runs on through the time a
// stream started corked was quiet.) Before the server has told anything:
// real time since the stream was uncorked.
std::int64_t PulseAudioDevice::heardFrameLocked() const {
    const pa_timing_info* timing =
        loop_->stream ? api_.streamGetTimingInfo(loop_->stream.get()) : nullptr;
    std::int64_t heard = 0;
    if (timing && !timing->read_index_corrupt) {
        heard = timing->read_index / static_cast<std::int64_t>(kFrameBytes) -
                static_cast<std::int64_t>(timing->sink_usec * kRate / 1'000'000);
        if (timing->playing && !corked_) {
            timeval now{};
            ::gettimeofday(&now, nullptr);
            const std::int64_t usec = (now.tv_sec - timing->timestamp.tv_sec) * 1'000'000 +
                                      (now.tv_usec - timing->timestamp.tv_usec);
            heard += std::max<std::int64_t>(0, usec) * kRate / 1'000'000;
        }
    } else {
        const auto since = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - uncorkedAt_);
        heard = uncorkedFrom_ + (corked_ ? 0 : since.count() * kRate / 1'000'000);
    }
    return std::clamp<std::int64_t>(heard, 0, writeIndex_);
}

// The first frame that can still be written over: past what the sink has
// already taken (the frame heard and what the sink holds), and the margin a
// write needs to reach the server. The sink is not asked to give back what
// it took: not every server can (PipeWire's cannot), and a join the sink
// never saw would click.
std::int64_t PulseAudioDevice::firstFreeFrameLocked() const {
    std::int64_t sink = 0;
    if (const pa_timing_info* timing = api_.streamGetTimingInfo(loop_->stream.get())) {
        sink = static_cast<std::int64_t>(timing->sink_usec * kRate / 1'000'000);
    }
    return heardFrameLocked() + sink + kRewriteMargin;
}

void PulseAudioDevice::rewriteLocked(std::int64_t from) {
    // What was written there fades out while the fresh frames fade in.
    const std::int64_t frames = options_.periodFrames;
    scratch_.resize(static_cast<std::size_t>(2 * frames));
    const std::span<float> stereo(scratch_.data(), static_cast<std::size_t>(2 * frames));
    renderLocked(stereo);
    const std::int64_t fade = std::min<std::int64_t>({kFadeFrames, frames, writeIndex_ - from});
    for (std::int64_t i = 0; i < fade; ++i) {
        const float in = static_cast<float>(i + 1) / static_cast<float>(fade + 1);
        const auto slot = static_cast<std::size_t>(2 * ((from + i) % historyFrames_));
        for (std::size_t c = 0; c < 2; ++c) {
            float& sample = stereo[static_cast<std::size_t>(2 * i) + c];
            sample = history_[slot + c] * (1.0f - in) + sample * in;
        }
    }
    // On to where the stream had been written, at least: nothing of what
    // was there before may be left for the server to play.
    const std::int64_t written = writeIndex_;
    writeLocked(from, stereo);
    fillLocked(written);
}

void PulseAudioDevice::onCut() {
    const Loop::Locked locked(*loop_);
    if (corked_ || !connected_ || !loop_->stream) return;
    const std::int64_t from = firstFreeFrameLocked();
    // Only what is still ahead can be taken back.
    if (from < writeIndex_ && writeIndex_ - from < historyFrames_) rewriteLocked(from);
}

void PulseAudioDevice::onActivity() {
    {
        const Loop::Locked locked(*loop_);
        if (connected_ && loop_->stream) {
            idleSeen_ = false;
            // Where only silence is queued, the sound is written over it.
            const std::int64_t from =
                quietFrom_ < 0 ? writeIndex_ : std::max(quietFrom_, firstFreeFrameLocked());
            if (corked_) {
                {
                    const std::lock_guard clockLock(clockMutex_);
                    clock_.started(std::chrono::steady_clock::now());
                }
                corked_ = false;  // so that the rewrite writes ahead; told to the server below
                rewriteLocked(std::min(from, writeIndex_));
                corked_ = true;
                uncorkLocked();
            } else if (from < writeIndex_) {
                rewriteLocked(from);
            }
            return;
        }
    }
    stateChanged_.notify_all();  // the keeper mixes it while the server is away
}

void PulseAudioDevice::corkLocked() {
    if (corked_) return;
    corked_ = true;
    corkedNow_ = true;
    {
        const std::lock_guard clockLock(clockMutex_);
        clock_.stopped(std::chrono::steady_clock::now());
    }
    mixer_.restartLine();
    armTimerLocked(false);
    if (pa_operation* op = api_.streamCork(loop_->stream.get(), 1, nullptr, nullptr)) {
        api_.operationUnref(op);
    }
}

void PulseAudioDevice::uncorkLocked() {
    if (!corked_) return;
    corked_ = false;
    corkedNow_ = false;
    uncorkedAt_ = std::chrono::steady_clock::now();
    uncorkedFrom_ = heardFrameLocked();
    fillLocked();
    armTimerLocked(true);
    if (pa_operation* op = api_.streamCork(loop_->stream.get(), 0, nullptr, nullptr)) {
        api_.operationUnref(op);
    }
}

// --- The server going away ----------------------------------------------------------

void PulseAudioDevice::keep() {
    using namespace std::chrono;
    std::unique_lock lock(stateMutex_);
    auto lastPace = steady_clock::now();
    for (;;) {
        stateChanged_.wait(lock, [this] { return ending_ || lost_; });
        if (ending_) return;
        lock.unlock();
        {
            const Loop::Locked locked(*loop_);
            disconnectLocked();
        }
        {
            const std::lock_guard clockLock(clockMutex_);
            clock_.pulled(steady_clock::now());
        }
        mixer_.restartLine();
        lastPace = steady_clock::now();
        auto nextTry = lastPace + kRetry;
        bool back = false;
        lock.lock();
        while (!ending_ && !back) {
            // Mixed in real time into nothing, so that whatever waits for
            // a sound or for the end of speech goes on; quiet, it only waits
            // to try again (a sound asked for meanwhile wakes it).
            const bool quiet = mixer_.idle();
            const auto period =
                microseconds(std::int64_t{options_.periodFrames} * 1'000'000 / kRate);
            stateChanged_.wait_until(
                lock, quiet ? nextTry : std::min(nextTry, steady_clock::now() + period));
            if (ending_) return;
            lock.unlock();
            if (quiet) lastPace = steady_clock::now();
            paceSilently(lastPace);
            if (steady_clock::now() >= nextTry) {
                std::string failure;
                back = connect(failure);
                nextTry = steady_clock::now() + kRetry;
                if (back) {
                    {
                        const std::lock_guard clockLock(clockMutex_);
                        clock_.stopped(steady_clock::now());
                    }
                    mixer_.restartLine();
                    if (!mixer_.idle()) onActivity();
                }
            }
            lock.lock();
        }
    }
}

void PulseAudioDevice::paceSilently(std::chrono::steady_clock::time_point& last) {
    const auto now = std::chrono::steady_clock::now();
    auto due = static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(now - last).count() * kRate /
        1'000'000);
    if (due < options_.periodFrames) return;
    last = now;
    due = std::min<std::int64_t>(due, kRate);  // a stall is not made up for
    std::vector<float> stereo(static_cast<std::size_t>(2 * options_.periodFrames));
    for (; due >= options_.periodFrames; due -= options_.periodFrames) {
        std::int64_t clock = 0;
        {
            const std::lock_guard lock(clockMutex_);
            clock_.pulled(now);
            clock = clock_.at(now);
        }
        mixer_.render(stereo, clock);
    }
}

// --- Time and state -------------------------------------------------------------------

std::int64_t PulseAudioDevice::clock() {
    const std::lock_guard lock(clockMutex_);
    return clock_.at(std::chrono::steady_clock::now());
}

void PulseAudioDevice::waitUntilPlayed(const OneShot& shot) {
    using namespace std::chrono;
    const auto framesToTime = [](std::int64_t frames) {
        return microseconds(std::max<std::int64_t>(0, frames) * 1'000'000 / kRate);
    };
    const auto period = framesToTime(options_.periodFrames);
    // The deadline moves with the output: from its last progress, the time
    // the frames it still has to mix take, and kWaitSlack periods more.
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
        } else if (later - asked < kOpeningAllowance) {
            progressed = later;  // a stream being uncorked or connected again
        } else if (later >= deadline) {
            mixer_.stop(shot);
            return;
        }
    }
}

bool PulseAudioDevice::isConnected() const {
    return connected_.load();
}

int PulseAudioDevice::timesConnected() const {
    const std::lock_guard lock(stateMutex_);
    return timesConnected_;
}

bool PulseAudioDevice::isCorked() const {
    return corkedNow_.load();
}

int PulseAudioDevice::grantedTargetFrames() const {
    const Loop::Locked locked(*loop_);
    if (!loop_->stream) return 0;
    const pa_buffer_attr* attr = api_.streamGetBufferAttr(loop_->stream.get());
    return attr ? static_cast<int>(attr->tlength / kFrameBytes) : 0;
}

std::string PulseAudioDevice::state() const {
    return "sound output: the sound server's own client library (libpulse), " +
           std::to_string(kRate) + " Hz, " + std::to_string(options_.aheadFrames * 1000 / kRate) +
           " ms written ahead";
}

void PulseAudioDevice::setMonitor(Monitor monitor) {
    const std::lock_guard lock(monitorMutex_);
    monitor_ = std::move(monitor);
}

}  // namespace ulvora
