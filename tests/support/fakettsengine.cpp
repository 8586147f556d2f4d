/*
 * Implements a scripted voice engine for tests. FakeTTSEnum lists the engine's voice names as
 * "fake/<name>" modes. Select builds a FakeTTSCentral that logs its TextData, AudioReset and
 * Inject calls into the engine's calls, and the engine keeps it through a weak pointer for idle()
 * and the last* getters. AudioStart and AudioStop come from steps posted through the engine's
 * host, each holding only a weak pointer. A generation counter raised by AudioReset voids the
 * steps posted before it.
 */
#include "support/fakettsengine.h"

#include <QTimer>
#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace ulvora::testing {

// One selected voice: the engine object with its attributes.
class FakeTTSCentral final : public ITTSCentral,
                             public ITTSAttributes,
                             public std::enable_shared_from_this<FakeTTSCentral> {
  public:
    // Copies the engine's pitch, speed and volume, so changing them on the engine affects only
    // voices selected afterwards.
    explicit FakeTTSCentral(FakeTTSEngine& engine)
        : pitch(engine.pitch), speed(engine.speed), volume(engine.volume), engine_(engine) {}

    FakeAttribute pitch;
    FakeAttribute speed;
    FakeAttribute volume;

    // Each text posts two steps: the first sends AudioStart unless audio already plays, and the
    // second, speechms later, decrements queued_ and sends AudioStop only when it reaches zero.
    // With speechms 0 and texts A and B, both first steps run and send one AudioStart. A's second
    // step then leaves queued_ at 1, and B's drops it to 0 and stops.
    void TextData(const std::string& text) override {
        engine_.calls.push_back("TextData " + text);
        ++queued_;
        // Captured by value so that a step posted before an AudioReset finds generation_ changed
        // and does nothing.
        const int generation = generation_;
        later([generation](FakeTTSCentral& self) {
            if (generation != self.generation_) return;
            if (!self.playing_) {
                self.playing_ = true;
                self.notify(&ITTSNotifySink::AudioStart);
            }
            self.laterby(self.engine_.speechms, [generation](FakeTTSCentral& again) {
                if (generation != again.generation_) return;
                if (--again.queued_ > 0) return;
                again.playing_ = false;
                again.notify(&ITTSNotifySink::AudioStop);
            });
        });
    }

    // The new generation voids the pending steps of earlier texts. AudioStop is sent only when
    // audio had started, and it is posted rather than called, so it arrives after this call
    // returns; a reset before the first step ran sends nothing.
    void AudioReset() override {
        engine_.calls.emplace_back("AudioReset");
        ++generation_;
        queued_ = 0;
        if (!playing_) return;
        playing_ = false;
        later([](FakeTTSCentral& self) { self.notify(&ITTSNotifySink::AudioStop); });
    }

    // Accepts only \Pit=, \Spd= or \Vol= followed by decimal digits and a closing backslash,
    // clamping the number into the attribute's range: with the engine's default speed range,
    // "\Spd=900\" stores 450. Any other tag throws SpeechError.
    void Inject(const std::string& tag) override {
        engine_.calls.push_back("Inject " + tag);
        struct Tag {
            const char* name;
            FakeAttribute FakeTTSCentral::*attribute;
        };
        static constexpr std::array<Tag, 3> kTags = {{{"\\Pit=", &FakeTTSCentral::pitch},
                                                      {"\\Spd=", &FakeTTSCentral::speed},
                                                      {"\\Vol=", &FakeTTSCentral::volume}}};
        for (const Tag& known : kTags) {
            const std::string prefix = known.name;
            if (tag.size() <= prefix.size() + 1 || tag.compare(0, prefix.size(), prefix) != 0 ||
                tag.back() != '\\')
                continue;
            std::uint32_t value = 0;
            const char* first = tag.data() + prefix.size();
            const char* last = tag.data() + tag.size() - 1;
            const auto [end, error] = std::from_chars(first, last, value);
            // A known prefix with a bad number leaves the loop, so it reaches the throw instead of
            // trying the other prefixes.
            if (error != std::errc{} || end != last) break;
            FakeAttribute& attribute = this->*known.attribute;
            attribute.current = std::clamp(value, attribute.minimum, attribute.maximum);
            return;
        }
        throw SpeechError("the voice does not know the control tag " + tag);
    }

    // Keys start at 1 and only grow, so UnRegister of an old key never removes a later sink.
    std::uint32_t Register(ITTSNotifySink& sink) override {
        sinks_.emplace_back(++lastkey_, &sink);
        return lastkey_;
    }

    void UnRegister(std::uint32_t key) override {
        std::erase_if(sinks_, [key](const auto& entry) { return entry.first == key; });
    }

    ITTSAttributes& attributes() override { return *this; }

    bool Busy() const override { return !idle(); }

    TTSResult PitchGet(std::uint16_t& value) override {
        if (!pitch.implemented) return TTSResult::NotImplemented;
        value = static_cast<std::uint16_t>(pitch.current);
        return TTSResult::Ok;
    }
    // Out-of-range values are clamped, not refused: PitchSet(200) with range 0..99 stores 99 and
    // returns Ok.
    TTSResult PitchSet(std::uint16_t value) override { return set(pitch, value); }
    TTSResult SpeedGet(std::uint32_t& value) override { return get(speed, value); }
    TTSResult SpeedSet(std::uint32_t value) override { return set(speed, value); }
    TTSResult VolumeGet(std::uint32_t& value) override { return get(volume, value); }
    TTSResult VolumeSet(std::uint32_t value) override { return set(volume, value); }

    bool idle() const { return queued_ == 0 && !playing_; }

  private:
    static TTSResult get(const FakeAttribute& attribute, std::uint32_t& value) {
        if (!attribute.implemented) return TTSResult::NotImplemented;
        value = attribute.current;
        return TTSResult::Ok;
    }

    static TTSResult set(FakeAttribute& attribute, std::uint32_t value) {
        if (!attribute.implemented) return TTSResult::NotImplemented;
        attribute.current = std::clamp(value, attribute.minimum, attribute.maximum);
        return TTSResult::Ok;
    }

    // Runs the step as an event of the machine's thread, unless this voice
    // has been released by then.
    template <class Step>
    void later(Step step) {
        // The step holds a weak pointer, so a pending event neither keeps the voice alive nor runs
        // after it is released. This needs the voice to be owned by a shared_ptr, as Select makes
        // it.
        engine_.host_.post([voice = weak_from_this(), step = std::move(step)] {
            if (const auto self = voice.lock()) step(*self);
        });
    }

    // The same, `ms` milliseconds from now (at once for 0).
    template <class Step>
    void laterby(int ms, Step step) {
        if (ms <= 0) {
            later(std::move(step));
            return;
        }
        // When the timer fires, the step is posted again through the host instead of running in
        // the timer's callback, so every step runs as a host event.
        QTimer::singleShot(ms, Qt::PreciseTimer,
                           [voice = weak_from_this(), step = std::move(step)]() mutable {
                               if (const auto self = voice.lock()) self->later(std::move(step));
                           });
    }

    void notify(void (ITTSNotifySink::*notification)(std::uint64_t)) {
        // Copied: a sink may unregister from inside its notification.
        const auto sinks = sinks_;
        for (const auto& entry : sinks) (entry.second->*notification)(0);
    }

    FakeTTSEngine& engine_;
    std::vector<std::pair<std::uint32_t, ITTSNotifySink*>> sinks_;
    std::uint32_t lastkey_ = 0;
    bool playing_ = false;
    int queued_ = 0;
    int generation_ = 0;
};

class FakeTTSEnum final : public ITTSEnum {
  public:
    explicit FakeTTSEnum(FakeTTSEngine& engine) : engine_(engine) {}

    void Reset() override { next_ = 0; }

    bool Next(TTSMODEINFO& mode) override {
        if (next_ >= engine_.voices_.size()) return false;
        const std::string& name = engine_.voices_[next_++];
        mode.gModeID = "fake/" + name;
        mode.szModeName = name;
        return true;
    }

    // Each successful Select records the name and makes a fresh voice that replaces last_; an
    // identifier that matches no voice throws SpeechError.
    std::shared_ptr<ITTSCentral> Select(const std::string& gModeID) override {
        for (const std::string& name : engine_.voices_) {
            if (gModeID != "fake/" + name) continue;
            engine_.selected.push_back(name);
            auto voice = std::make_shared<FakeTTSCentral>(engine_);
            // last_ is weak: once the caller drops this voice, idle() reports true and the last*
            // getters return a default FakeAttribute.
            engine_.last_ = voice;
            return voice;
        }
        throw SpeechError("no voice has the identifier " + gModeID);
    }

  private:
    FakeTTSEngine& engine_;
    std::size_t next_ = 0;
};

FakeTTSEngine::FakeTTSEngine(Host& host, std::vector<std::string> voices)
    : host_(host), voices_(std::move(voices)) {}

// Recovers the texts from the call log by stripping the "TextData " prefix, so they come out in
// call order.
std::vector<std::string> FakeTTSEngine::spoken() const {
    const std::string prefix = "TextData ";
    std::vector<std::string> texts;
    for (const std::string& call : calls)
        if (call.starts_with(prefix)) texts.push_back(call.substr(prefix.size()));
    return texts;
}

std::vector<std::string> FakeTTSEngine::callssince(std::size_t mark) const {
    if (mark >= calls.size()) return {};
    return {calls.begin() + static_cast<std::ptrdiff_t>(mark), calls.end()};
}

bool FakeTTSEngine::idle() const {
    const auto voice = last_.lock();
    return voice == nullptr || voice->idle();
}

std::unique_ptr<ITTSEnum> FakeTTSEngine::makeenum() {
    return std::make_unique<FakeTTSEnum>(*this);
}

FakeAttribute FakeTTSEngine::lastpitch() const {
    const auto voice = last_.lock();
    // With no live voice this is a default FakeAttribute: implemented, range 0 to 100, current 50.
    return voice ? voice->pitch : FakeAttribute{};
}

FakeAttribute FakeTTSEngine::lastspeed() const {
    const auto voice = last_.lock();
    return voice ? voice->speed : FakeAttribute{};
}

FakeAttribute FakeTTSEngine::lastvolume() const {
    const auto voice = last_.lock();
    return voice ? voice->volume : FakeAttribute{};
}

}  // namespace ulvora::testing
