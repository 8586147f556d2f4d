#include "speech/espeakengine.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "l10n/cp1250.h"
#include "loader/sharedlibrary.h"

namespace ulvora {
namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t timestamp() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count());
}

// The functions of espeak-ng the engine calls.
struct EspeakApi {
    explicit EspeakApi(const std::string& soname) : library(soname) {
        library.find(Initialize, "espeak_Initialize");
        library.find(Terminate, "espeak_Terminate");
        library.find(ListVoices, "espeak_ListVoices");
        library.find(SetSynthCallback, "espeak_SetSynthCallback");
        library.find(SetVoiceByName, "espeak_SetVoiceByName");
        library.find(SetParameter, "espeak_SetParameter");
        library.find(Synth, "espeak_Synth");
    }
    SharedLibrary library;
    decltype(&espeak_Initialize) Initialize = nullptr;
    decltype(&espeak_Terminate) Terminate = nullptr;
    decltype(&espeak_ListVoices) ListVoices = nullptr;
    decltype(&espeak_SetSynthCallback) SetSynthCallback = nullptr;
    decltype(&espeak_SetVoiceByName) SetVoiceByName = nullptr;
    decltype(&espeak_SetParameter) SetParameter = nullptr;
    decltype(&espeak_Synth) Synth = nullptr;
};

// Opened on the thread that starts the engine (the warm-up's).
const EspeakApi& espeaklibrary(const std::string& soname) {
    try {
        return loadedlibrary<EspeakApi>(soname);
    } catch (const LibraryError& error) {
        throw SpeechError(std::string("the espeak-ng speech engine could not start: ") +
                          error.what());
    }
}

// --- Modes ------------------------------------------------------------------

// The languages whose voices come first, in this order.
const std::array<std::string_view, 3> kFirstLanguages = {"cs", "sk", "en"};

// Voices that also come with espeak-ng's variants (identifier, as listed).
const std::array<std::string_view, 4> kVoicesWithVariants = {"zlw/cs", "zlw/sk", "gmw/en",
                                                             "gmw/en-US"};

struct Variant {
    std::string_view file;   // espeak-ng's variant file
    std::string_view title;  // how the voice list tells it apart
};
const std::array<Variant, 3> kVariants = {{
    {"m3", "male 2"},
    {"f2", "female 1"},
    {"f4", "female 2"},
}};

// The first language of an espeak-ng voice: its list is pairs of a
// priority byte and a NUL-terminated name.
std::string_view firstlanguage(const espeak_VOICE& voice) {
    if (voice.languages == nullptr || voice.languages[0] == 0) return {};
    return voice.languages + 1;
}

int languagerank(std::string_view language) {
    for (std::size_t i = 0; i < kFirstLanguages.size(); ++i) {
        const std::string_view first = kFirstLanguages[i];
        if (language == first ||
            (language.size() > first.size() && language.substr(0, first.size()) == first &&
             language[first.size()] == '-'))
            return static_cast<int>(i);
    }
    return static_cast<int>(kFirstLanguages.size());
}

// Called on the worker: espeak-ng's list is a static buffer, copied out here.
std::vector<TTSMODEINFO> listmodes(const EspeakApi& espeak) {
    struct Listed {
        int rank;
        std::size_t index;
        std::vector<TTSMODEINFO> modes;
    };
    std::vector<Listed> listed;
    const espeak_VOICE** voices = espeak.ListVoices(nullptr);
    for (std::size_t i = 0; voices != nullptr && voices[i] != nullptr; ++i) {
        const espeak_VOICE& voice = *voices[i];
        if (voice.identifier == nullptr || voice.name == nullptr) continue;
        const std::string identifier = voice.identifier;
        const std::string name = fromUtf8(voice.name);
        Listed entry{languagerank(firstlanguage(voice)), i, {{identifier, name}}};
        if (std::find(kVoicesWithVariants.begin(), kVoicesWithVariants.end(), identifier) !=
            kVoicesWithVariants.end()) {
            for (const Variant& variant : kVariants) {
                entry.modes.push_back({identifier + "+" + std::string(variant.file),
                                       name + ", " + std::string(variant.title)});
            }
        }
        listed.push_back(std::move(entry));
    }
    // Stable: within a language, espeak-ng's own order (language code, then
    // priority, then name), which is the same on every call.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Listed& a, const Listed& b) { return a.rank < b.rank; });
    std::vector<TTSMODEINFO> modes;
    for (auto& entry : listed) {
        for (auto& mode : entry.modes) modes.push_back(std::move(mode));
    }
    return modes;
}

// --- The worker thread --------------------------------------------------------

// Owns espeak-ng: it is initialised, used and terminated on this one thread.
class Worker {
  public:
    explicit Worker(const std::string& library)
        : espeak_(espeaklibrary(library)), queue_(std::make_shared<Queue>()) {
        std::thread([queue = queue_] { queue->loop(); }).swap(thread_);
        std::string failure;
        run([this, &failure] {
            const int rate = espeak_.Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                                                espeakINITIALIZE_DONT_EXIT);
            if (rate <= 0) {
                failure = "the espeak-ng speech engine could not start (its data is missing?)";
            } else {
                samplerate_ = rate;
                espeak_.SetSynthCallback(&Worker::synthcallback);
                modes_ = listmodes(espeak_);
            }
        });
        queue_->waitidle();
        if (!failure.empty()) {
            stop();
            throw SpeechError(failure);
        }
    }

    ~Worker() {
        run([&espeak = espeak_] { espeak.Terminate(); });
        stop();
    }

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    int samplerate() const { return samplerate_; }
    const std::vector<TTSMODEINFO>& modes() const { return modes_; }

    void run(std::function<void()> job) { runat(Clock::time_point::min(), std::move(job)); }

    // Runs the job on the worker once `when` has come; jobs still waiting
    // for their time when the worker stops are dropped.
    void runat(Clock::time_point when, std::function<void()> job) {
        queue_->add(when, std::move(job));
    }

    // What a synthesis in progress hands its samples to; it answers false
    // to stop the synthesis.
    struct Sink {
        std::function<bool(const short* samples, int count)> take;
    };

    // On the worker only: the voice, speed and pitch of the next synthesis.
    // The library keeps them across calls: only changes are passed on.
    void apply(const std::string& voice, std::uint32_t speed, std::uint16_t pitch) {
        // A voice the library refuses leaves the last one speaking; it is
        // asked for again with the next text.
        if (voice != voice_ && espeak_.SetVoiceByName(voice.c_str()) == EE_OK) voice_ = voice;
        if (speed != speed_) {
            espeak_.SetParameter(espeakRATE, static_cast<int>(speed), 0);
            speed_ = speed;
        }
        if (pitch != pitch_) {
            espeak_.SetParameter(espeakPITCH, pitch, 0);
            pitch_ = pitch;
        }
    }

    // On the worker only: synthesises the UTF-8 text into the sink.
    void synthesise(const std::string& utf8, Sink& sink) const {
        espeak_.Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                      &sink);
    }

  private:
    class Queue {
      public:
        void add(Clock::time_point when, std::function<void()> job) {
            {
                const std::lock_guard lock(mutex_);
                jobs_.emplace(when, std::move(job));
            }
            changed_.notify_all();
        }

        void stop() {
            {
                const std::lock_guard lock(mutex_);
                stopping_ = true;
            }
            changed_.notify_all();
        }

        void waitidle() {
            std::unique_lock lock(mutex_);
            idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
        }

        void loop() {
            std::unique_lock lock(mutex_);
            for (;;) {
                const bool due = !jobs_.empty() && jobs_.begin()->first <= Clock::now();
                if (stopping_ && !due) return;
                if (!due) {
                    idle_.notify_all();
                    if (jobs_.empty()) {
                        changed_.wait(lock);
                    } else {
                        changed_.wait_until(lock, jobs_.begin()->first);
                    }
                    continue;
                }
                auto job = std::move(jobs_.begin()->second);
                jobs_.erase(jobs_.begin());
                busy_ = true;
                lock.unlock();
                job();
                job = nullptr;  // what it holds is let go on this thread, unlocked
                lock.lock();
                busy_ = false;
            }
        }

      private:
        std::mutex mutex_;
        std::condition_variable changed_;
        std::condition_variable idle_;
        // Ordered by due time; jobs due at once keep the order they came in.
        std::multimap<Clock::time_point, std::function<void()>> jobs_;
        bool stopping_ = false;
        bool busy_ = false;
    };

    static int synthcallback(short* wav, int count, espeak_EVENT* events) {
        auto* sink = events != nullptr ? static_cast<Sink*>(events->user_data) : nullptr;
        if (sink == nullptr || wav == nullptr || count <= 0) return 0;
        return sink->take(wav, count) ? 0 : 1;
    }

    void stop() {
        queue_->stop();
        // At the process's end the last owner can be a job on this very
        // thread (an engine object it held): the thread then finishes the
        // due jobs from the queue, which lives apart, on its own.
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }

    const EspeakApi& espeak_;
    const std::shared_ptr<Queue> queue_;
    std::thread thread_;
    int samplerate_ = 0;
    std::vector<TTSMODEINFO> modes_;
    // On the worker: what the library was last given (none yet).
    std::string voice_;
    std::uint32_t speed_ = 0;
    std::uint16_t pitch_ = 0xFFFF;
};

// --- One engine object: a selected voice ----------------------------------------

// A queued text, from TextData to its end.
struct Utterance {
    std::uint64_t id = 0;
    std::uint64_t generation = 0;  // the reset count when it was queued
    Mixer* mixer = nullptr;
    std::shared_ptr<PcmStream> stream;  // once it plays
    std::vector<std::int16_t> pending;  // samples made before it plays
    bool synthesised = false;
    std::size_t samples = 0;
    std::atomic<bool> ended{false};
};

// Samples of at most this size (about -66 dB) before a text's first sound
// are its leading silence.
constexpr short kLeadingSilence = 16;

// The voice settings a text is spoken with, taken when it is queued.
struct VoiceParameters {
    std::string voice;
    std::uint32_t speed = kEspeakSpeedDefault;
    std::uint16_t pitch = kEspeakPitchDefault;
    std::uint32_t volume = kEspeakVolumeFull;
};

class EspeakCentral final : public ITTSCentral,
                            public ITTSAttributes,
                            public std::enable_shared_from_this<EspeakCentral> {
  public:
    EspeakCentral(std::shared_ptr<Worker> worker, Host& host, AudioDestination audiodest,
                  std::string voice)
        : worker_(std::move(worker)), host_(host), audiodest_(std::move(audiodest)) {
        wanted_.voice = std::move(voice);
    }

    ~EspeakCentral() override { dropall(); }

    // --- ITTSCentral (machine's thread) ----------------------------------------
    void TextData(const std::string& text) override {
        auto utterance = std::make_shared<Utterance>();
        utterance->id = ++lastid_;
        utterance->generation = generation_.load();
        utterance->mixer = audiodest_ ? audiodest_() : nullptr;
        live_.insert(utterance->id);
        worker_->run(
            [weak = weak_from_this(), utterance, utf8 = toUtf8(text), parameters = wanted_] {
                if (auto self = weak.lock()) self->synthesise(utterance, utf8, parameters);
            });
    }

    void AudioReset() override {
        ++generation_;
        dropall();
    }

    void Inject(const std::string& tag) override {
        const auto value = [&tag](std::string_view name) -> std::optional<std::uint32_t> {
            const std::string prefix = "\\" + std::string(name) + "=";
            if (tag.size() < prefix.size() + 2 || tag.compare(0, prefix.size(), prefix) != 0 ||
                tag.back() != '\\')
                return std::nullopt;
            const std::string digits = tag.substr(prefix.size(), tag.size() - prefix.size() - 1);
            if (digits.empty() || digits.size() > 10 ||
                !std::all_of(digits.begin(), digits.end(),
                             [](char c) { return c >= '0' && c <= '9'; }))
                return std::nullopt;
            return static_cast<std::uint32_t>(
                std::min<unsigned long long>(std::stoull(digits), 0xFFFFFFFFull));
        };
        if (const auto pitch = value("Pit")) {
            PitchSet(static_cast<std::uint16_t>(std::min<std::uint32_t>(*pitch, 0xFFFF)));
        } else if (const auto speed = value("Spd")) {
            SpeedSet(*speed);
        } else if (const auto volume = value("Vol")) {
            VolumeSet(*volume);
        } else {
            throw SpeechError("The speech engine does not know the control tag " + tag);
        }
    }

    std::uint32_t Register(ITTSNotifySink& sink) override {
        sinks_[++lastkey_] = &sink;
        return lastkey_;
    }

    void UnRegister(std::uint32_t key) override { sinks_.erase(key); }

    ITTSAttributes& attributes() override { return *this; }

    bool Busy() const override { return !live_.empty(); }

    // --- ITTSAttributes: the values of the next text ------------------------
    TTSResult PitchGet(std::uint16_t& pitch) override {
        pitch = wanted_.pitch;
        return TTSResult::Ok;
    }
    TTSResult PitchSet(std::uint16_t pitch) override {
        wanted_.pitch = std::min(pitch, kEspeakPitchMax);
        return TTSResult::Ok;
    }
    TTSResult SpeedGet(std::uint32_t& speed) override {
        speed = wanted_.speed;
        return TTSResult::Ok;
    }
    TTSResult SpeedSet(std::uint32_t speed) override {
        wanted_.speed = std::clamp(speed, kEspeakSpeedMin, kEspeakSpeedMax);
        return TTSResult::Ok;
    }
    std::uint32_t SpeedWordsPerMinute(std::uint32_t speed) const override {
        return speed * kEspeakWordsPerSpeedStep;
    }
    TTSResult VolumeGet(std::uint32_t& volume) override {
        volume = wanted_.volume;
        return TTSResult::Ok;
    }
    TTSResult VolumeSet(std::uint32_t volume) override {
        wanted_.volume = std::min(volume, kEspeakVolumeMax);
        return TTSResult::Ok;
    }

  private:
    // --- On the worker ----------------------------------------------------------
    void synthesise(const std::shared_ptr<Utterance>& utterance, const std::string& utf8,
                    const VoiceParameters& parameters) {
        if (!enqueue(utterance)) return;  // reset before its turn
        worker_->apply(parameters.voice, parameters.speed * kEspeakWordsPerSpeedStep,
                       parameters.pitch);
        const float gain = static_cast<float>(parameters.volume) / kEspeakVolumeFull;
        Worker::Sink sink{[this, &utterance, gain](const short* samples, int count) {
            return take(*utterance, samples, count, gain);
        }};
        worker_->synthesise(utf8, sink);
        const std::lock_guard lock(mutex_);
        if (utterance->generation != generation_.load()) return;  // the reset ended it
        utterance->synthesised = true;
        if (utterance->stream) {
            utterance->stream->finish();
            watchlocked(utterance);
        }
    }

    // Queues the text to play after those before it, unless a reset came
    // first: tested under the lock the reset empties the queue under, so a
    // text is either queued before the reset (and dropped by it) or ended.
    bool enqueue(const std::shared_ptr<Utterance>& utterance) {
        const std::lock_guard lock(mutex_);
        if (utterance->generation != generation_.load()) {
            finish(utterance);
            return false;
        }
        queue_.push_back(utterance);
        startnextlocked();
        return true;
    }

    // A chunk from the synthesiser: into the stream when the text plays, else
    // kept until its turn. False stops the synthesis (a reset came).
    bool take(Utterance& utterance, const short* samples, int count, float gain) {
        const short* end = samples + count;
        // The synthesiser begins a text with silence (up to 50 ms before a
        // sentence); a key's echo must be heard at once, so it is skipped.
        if (utterance.samples == 0) {
            samples = std::find_if(samples, end, [](short sample) {
                return sample > kLeadingSilence || sample < -kLeadingSilence;
            });
        }
        std::vector<std::int16_t> scaled(samples, end);
        if (gain != 1.0f) {
            for (auto& sample : scaled) {
                sample = static_cast<std::int16_t>(
                    std::clamp(static_cast<float>(sample) * gain, -32768.0f, 32767.0f));
            }
        }
        const std::lock_guard lock(mutex_);
        if (utterance.generation != generation_.load()) return false;
        // The text before this one may have ended while this one was being
        // made: it starts now rather than after the whole synthesis.
        if (!utterance.stream) startnextlocked();
        utterance.samples += scaled.size();
        if (utterance.stream) {
            utterance.stream->push(scaled);
        } else {
            utterance.pending.insert(utterance.pending.end(), scaled.begin(), scaled.end());
        }
        return true;
    }

    // Opens the stream of the first queued text once the one before it has
    // ended, so texts follow each other. Called with mutex_ held.
    void startnextlocked() {
        while (!queue_.empty() && queue_.front()->ended.load()) queue_.pop_front();
        if (queue_.empty() || queue_.front()->stream) return;
        const auto utterance = queue_.front();
        if (utterance->mixer == nullptr) {
            finish(utterance);  // nowhere to play: it ends unheard, the next one follows
            return;
        }
        utterance->stream = utterance->mixer->openStream(worker_->samplerate(), events(utterance));
        utterance->stream->push(utterance->pending);
        utterance->pending.clear();
        utterance->pending.shrink_to_fit();
        if (utterance->synthesised) {
            utterance->stream->finish();
            watchlocked(utterance);
        }
    }

    void startnext() {
        const std::lock_guard lock(mutex_);
        startnextlocked();
    }

    // The stream's notifications come on the audio thread: they only hand
    // on, so that nothing of the engine object is done (or let go) there.
    StreamEvents events(const std::shared_ptr<Utterance>& utterance) {
        const std::weak_ptr<EspeakCentral> weak = weak_from_this();
        const std::uint64_t id = utterance->id;
        return StreamEvents{
            [weak, id, &host = host_] {
                host.post([weak, id] {
                    if (auto self = weak.lock()) self->started(id);
                });
            },
            [weak, played = std::weak_ptr<Utterance>(utterance), worker = worker_](StreamEnd) {
                worker->run([weak, played] {
                    const auto self = weak.lock();
                    const auto ending = played.lock();
                    if (self && ending) self->finish(ending);
                });
            }};
    }

    // A stream that is not played to its end (an output that stopped
    // pulling) must not keep the machine waiting: it is given its length
    // and two seconds more. Called with mutex_ held.
    void watchlocked(const std::shared_ptr<Utterance>& utterance) {
        const auto length = std::chrono::microseconds(
            static_cast<std::int64_t>(utterance->samples) * 1'000'000 / worker_->samplerate());
        worker_->runat(Clock::now() + length + std::chrono::seconds(2),
                       [weak = weak_from_this(), utterance] {
                           if (utterance->ended.load()) return;
                           if (utterance->stream) utterance->stream->cut();
                           if (auto self = weak.lock()) self->finish(utterance);
                       });
    }

    // --- From any thread ---------------------------------------------------------
    // Exactly once per text: its end goes to the machine's thread, and the
    // next text gets its turn.
    void finish(const std::shared_ptr<Utterance>& utterance) {
        if (utterance->ended.exchange(true)) return;
        postended(utterance->id);
        worker_->run([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->startnext();
        });
    }

    // The posted task holds the engine object, so that whoever finished the
    // text never lets go of it last on another thread.
    void postended(std::uint64_t id) {
        host_.post([self = weak_from_this().lock(), id] {
            if (self) self->ended(id);
        });
    }

    // Cuts what plays and drops what waits (a reset, or the voice released).
    void dropall() {
        std::deque<std::shared_ptr<Utterance>> dropped;
        {
            const std::lock_guard lock(mutex_);
            dropped.swap(queue_);
        }
        for (const auto& utterance : dropped) {
            if (utterance->stream) utterance->stream->cut();
            if (!utterance->ended.exchange(true)) postended(utterance->id);
        }
    }

    // --- On the machine's thread ---------------------------------------------------
    void started(std::uint64_t id) {
        if (live_.count(id) == 0 || audioon_) return;
        audioon_ = true;
        notify(&ITTSNotifySink::AudioStart);
    }

    void ended(std::uint64_t id) {
        if (live_.erase(id) == 0 || !live_.empty()) return;
        audioon_ = false;
        notify(&ITTSNotifySink::AudioStop);
    }

    void notify(void (ITTSNotifySink::*event)(std::uint64_t)) {
        const auto sinks = sinks_;  // a sink may unregister itself
        for (const auto& [key, sink] : sinks) {
            if (sinks_.count(key) != 0) (sink->*event)(timestamp());
        }
    }

    const std::shared_ptr<Worker> worker_;
    Host& host_;
    const AudioDestination audiodest_;

    // Machine's thread.
    VoiceParameters wanted_;
    std::map<std::uint32_t, ITTSNotifySink*> sinks_;
    std::uint32_t lastkey_ = 0;
    std::uint64_t lastid_ = 0;
    std::set<std::uint64_t> live_;  // texts whose end has not been delivered
    bool audioon_ = false;

    // Shared.
    std::atomic<std::uint64_t> generation_{0};
    std::mutex mutex_;
    std::deque<std::shared_ptr<Utterance>> queue_;  // the front one plays
};

// espeak-ng cannot be started again once it has been terminated in a
// process (measured: the second termination hangs in the library's own
// thread), so its worker is started once and lives as long as the process.
// The worker a warm-up started, until the first engine takes it.
struct Warmup {
    std::mutex mutex;
    std::future<std::shared_ptr<Worker>> worker;
    std::shared_ptr<Worker> taken;
};

Warmup& warmup() {
    static Warmup shared;
    return shared;
}

std::shared_ptr<Worker> processworker(const std::string& library) {
    // Another library (a test's, one that cannot be opened) is never the
    // process's: its worker fails on its own.
    if (library != kEspeakLibrary) return std::make_shared<Worker>(library);
    Warmup& w = warmup();
    const std::lock_guard lock(w.mutex);
    if (w.taken) return w.taken;
    if (w.worker.valid()) {
        try {
            w.taken = w.worker.get();
        } catch (const SpeechError&) {
            // Tried once more below, and raised from there.
        }
    }
    if (!w.taken) w.taken = std::make_shared<Worker>(library);
    return w.taken;
}

class EspeakEnum final : public ITTSEnum {
  public:
    EspeakEnum(Host& host, AudioDestination audiodest, const std::string& library)
        : worker_(processworker(library)), host_(host), audiodest_(std::move(audiodest)) {}

    void Reset() override { next_ = 0; }

    bool Next(TTSMODEINFO& mode) override {
        if (next_ >= worker_->modes().size()) return false;
        mode = worker_->modes()[next_++];
        return true;
    }

    std::shared_ptr<ITTSCentral> Select(const std::string& gModeID) override {
        const auto& modes = worker_->modes();
        if (std::none_of(modes.begin(), modes.end(),
                         [&](const TTSMODEINFO& mode) { return mode.gModeID == gModeID; }))
            throw SpeechError("The speech engine has no voice " + gModeID);
        return std::make_shared<EspeakCentral>(worker_, host_, audiodest_, gModeID);
    }

  private:
    const std::shared_ptr<Worker> worker_;
    Host& host_;
    const AudioDestination audiodest_;
    std::size_t next_ = 0;
};

}  // namespace

void warmupEspeakEngine() {
    Warmup& w = warmup();
    const std::lock_guard lock(w.mutex);
    if (w.taken || w.worker.valid()) return;
    w.worker =
        std::async(std::launch::async, [] { return std::make_shared<Worker>(kEspeakLibrary); });
}

std::unique_ptr<ITTSEnum> openEspeakEngine(Host& host, AudioDestination audiodest,
                                           const std::string& library) {
    return std::make_unique<EspeakEnum>(host, std::move(audiodest), library);
}

}  // namespace ulvora
