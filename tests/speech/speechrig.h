// The speech operations over the real espeak-ng engine, heard on a recording
// output that a thread of its own renders as a device would (faster than
// real time), with every engine call and notification logged in order.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "l10n/cp1250.h"
#include "speech/espeakengine.h"
#include "audio/recordingaudiodevice.h"
#include "speech/speech.h"
#include "support/scriptedhost.h"

namespace ulvora::testing {

// What happened on the voice engine path, in order (machine's thread only).
struct EngineLog {
    std::vector<std::string> events;  // "TextData <utf8>", "AudioReset", "Inject <tag>",
                                      // "AudioStart", "AudioStop", "sound"
};

// An engine object that logs each call and forwards it to the real one.
class LoggedCentral final : public ITTSCentral, private ITTSNotifySink {
  public:
    LoggedCentral(std::shared_ptr<ITTSCentral> real, EngineLog& log)
        : real_(std::move(real)), log_(log) {
        key_ = real_->Register(*this);
    }
    ~LoggedCentral() override { real_->UnRegister(key_); }

    void TextData(const std::string& text) override {
        log_.events.push_back("TextData " + toUtf8(text));
        real_->TextData(text);
    }
    void AudioReset() override {
        log_.events.push_back("AudioReset");
        real_->AudioReset();
    }
    void Inject(const std::string& tag) override {
        log_.events.push_back("Inject " + tag);
        real_->Inject(tag);
    }
    std::uint32_t Register(ITTSNotifySink& sink) override {
        sink_ = &sink;
        return 7;
    }
    void UnRegister(std::uint32_t) override { sink_ = nullptr; }
    ITTSAttributes& attributes() override { return real_->attributes(); }
    bool Busy() const override { return real_->Busy(); }

  private:
    void AudioStart(std::uint64_t stamp) override {
        log_.events.push_back("AudioStart");
        if (sink_ != nullptr) sink_->AudioStart(stamp);
    }
    void AudioStop(std::uint64_t stamp) override {
        log_.events.push_back("AudioStop");
        if (sink_ != nullptr) sink_->AudioStop(stamp);
    }

    std::shared_ptr<ITTSCentral> real_;
    EngineLog& log_;
    ITTSNotifySink* sink_ = nullptr;
    std::uint32_t key_ = 0;
};

class LoggedEnum final : public ITTSEnum {
  public:
    LoggedEnum(std::unique_ptr<ITTSEnum> real, EngineLog& log)
        : real_(std::move(real)), log_(log) {}
    void Reset() override { real_->Reset(); }
    bool Next(TTSMODEINFO& mode) override { return real_->Next(mode); }
    std::shared_ptr<ITTSCentral> Select(const std::string& id) override {
        return std::make_shared<LoggedCentral>(real_->Select(id), log_);
    }

  private:
    std::unique_ptr<ITTSEnum> real_;
    EngineLog& log_;
};

// A system voice that logs its calls; its streams start and end when the
// test says (or at once, with `instant`).
class FakeSystemVoice final : public SpeechVoice {
  public:
    explicit FakeSystemVoice(std::vector<std::string>& calls) : calls_(calls) {}
    bool instant = true;
    void Speak(const std::string& text, int flags) override {
        calls_.push_back(std::to_string(flags) + " " + toUtf8(text));
        if ((flags & SVSFPurgeBeforeSpeak) != 0 || !instant) return;
        if (StartStream) StartStream();
        if (EndStream) EndStream();
    }

  private:
    std::vector<std::string>& calls_;
};

// A sound device that tells the log when a tone starts.
class LoggedSoundDevice final : public SoundDevice {
  public:
    LoggedSoundDevice(RecordingSoundDevice& real, EngineLog& log) : real_(real), log_(log) {}
    bool hasWave(const std::string& name) const override { return real_.hasWave(name); }
    void startNotes(const std::vector<LoopedNote>& notes, int volume, int ms) override {
        log_.events.push_back("sound");
        real_.startNotes(notes, volume, ms);
    }
    void stopNotes(const std::vector<std::string>& waves) override { real_.stopNotes(waves); }
    void playOnceAndWait(const std::string& wave, int volume) override {
        real_.playOnceAndWait(wave, volume);
    }

  private:
    RecordingSoundDevice& real_;
    EngineLog& log_;
};

class SpeechRig {
  public:
    explicit SpeechRig(bool withengine = true)
        : sounds(recordedsound, log),
          machine(host, silence, sounds, std::filesystem::temp_directory_path()),
          speech(
              machine,
              [this, withengine]() -> std::unique_ptr<ITTSEnum> {
                  if (!withengine) return nullptr;
                  return std::make_unique<LoggedEnum>(
                      openEspeakEngine(host, [this] { return &device.mixer(); }), log);
              },
              [this] { return std::make_unique<FakeSystemVoice>(voicecalls); }) {
        host.machine = &machine;
        host.postedTimeout = std::chrono::seconds(20);
        machine.voiceallowed = true;
        renderer_ = std::thread([this] {
            while (!stop_) {
                {
                    const std::lock_guard lock(deviceMutex_);
                    device.render(480);
                }
                host.wake();
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        speech.createspeechobjects();
    }

    ~SpeechRig() {
        speech.release();
        stop_ = true;
        renderer_.join();
    }

    // Selects the first mode (a Czech voice) as the run's start does.
    void selectfirst() {
        const auto modes = speech.modes();
        speech.voicemode = modes.at(0);
        speech.selectvoice();
    }

    // The left channel of what has been mixed so far.
    std::vector<float> heard() {
        const std::lock_guard lock(deviceMutex_);
        std::vector<float> left(device.recorded().size() / 2);
        for (std::size_t i = 0; i < left.size(); ++i) left[i] = device.recorded()[2 * i];
        return left;
    }

    std::int64_t framesRendered() {
        const std::lock_guard lock(deviceMutex_);
        return device.mixer().framesRendered();
    }

    ScriptedHost host;
    EngineLog log;
    RecordingSoundDevice recordedsound;
    LoggedSoundDevice sounds;
    NoSpeech silence;
    Machine machine;
    RecordingAudioDevice device;
    std::vector<std::string> voicecalls;
    Speech speech;

  private:
    std::mutex deviceMutex_;
    std::atomic<bool> stop_{false};
    std::thread renderer_;
};

}  // namespace ulvora::testing
