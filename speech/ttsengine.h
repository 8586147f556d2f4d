// The voice engine path: an engine of several voices ("modes") whose
// pitch, speed and volume are set by control tags, and which reports when
// its audio starts and stops.
//
// `ttsenum` enumerates the modes in a stable order and selects one, giving
// an engine object (`ttscentral`) that queues text, resets its audio and
// takes control tags; its attributes (`ttsattributes`) are read and set as
// numbers and may be missing. The engine speaks through the program's own
// sound output. Texts are Windows-1250 bytes; the engine converts them at
// its edge.
//
// Threads: every call is made on the machine's thread and returns at once.
// Notifications reach the registered sink on the machine's thread too (the
// engine posts them through the host), so the flags they change are only
// ever touched there.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace ulvora {

// A failed engine call. Its message is the engine's own text for the
// failure, shown by the program's standard error message box.
class SpeechError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One voice of the engine.
struct TTSMODEINFO {
    std::string gModeID;     // stable identifier that Select takes
    std::string szModeName;  // the name the user chooses by (Windows-1250)
};

class ITTSNotifySink {
  public:
    virtual ~ITTSNotifySink() = default;
    virtual void AttribChanged(std::uint32_t /*attribute*/) {}
    // The first sample of the queued speech is being heard.
    virtual void AudioStart(std::uint64_t timestamp) = 0;
    // The last sample has been heard, or the audio was reset.
    virtual void AudioStop(std::uint64_t timestamp) = 0;
};

// The answer of an attribute call: done, or the engine lacks the attribute.
enum class TTSResult { Ok, NotImplemented };

class ITTSAttributes {
  public:
    virtual ~ITTSAttributes() = default;
    // Values outside the engine's range are clamped to it, so that setting 0
    // and reading back gives the minimum, setting the largest value and
    // reading back the maximum.
    virtual TTSResult PitchGet(std::uint16_t& pitch) = 0;
    virtual TTSResult PitchSet(std::uint16_t pitch) = 0;
    virtual TTSResult SpeedGet(std::uint32_t& speed) = 0;
    virtual TTSResult SpeedSet(std::uint32_t speed) = 0;
    virtual TTSResult VolumeGet(std::uint32_t& volume) = 0;
    virtual TTSResult VolumeSet(std::uint32_t volume) = 0;
    // A speed value in words a minute, the unit a listener knows; an engine
    // whose speed counts otherwise converts.
    virtual std::uint32_t SpeedWordsPerMinute(std::uint32_t speed) const { return speed; }
};

class ITTSCentral {
  public:
    virtual ~ITTSCentral() = default;
    // Queues the text and returns before it is spoken. AudioStart follows
    // when its first sample is heard, AudioStop after its last one.
    virtual void TextData(const std::string& text) = 0;
    // Stops the audio at once and discards the queued text; AudioStop
    // follows when audio was playing.
    virtual void AudioReset() = 0;
    // A control tag: "\Pit=n\", "\Spd=n\" or "\Vol=n\", n in decimal. It
    // takes effect on the voice at once. An unknown tag raises SpeechError.
    virtual void Inject(const std::string& tag) = 0;
    // The sink gets AudioStart and AudioStop until it is unregistered by the
    // returned key. The sink must outlive its registration.
    virtual std::uint32_t Register(ITTSNotifySink& sink) = 0;
    virtual void UnRegister(std::uint32_t key) = 0;
    virtual ITTSAttributes& attributes() = 0;  // the engine object's ttsattributes
    // True from TextData until the AudioStop that ends that text has been
    // delivered. AudioStart only comes when the first sample is heard, a
    // little after TextData returns: a wait for the end of a text tests this.
    virtual bool Busy() const = 0;
};

class ITTSEnum {
  public:
    virtual ~ITTSEnum() = default;
    // The next Next returns the first mode.
    virtual void Reset() = 0;
    // The next mode, in the same order every time; false at the end.
    virtual bool Next(TTSMODEINFO& mode) = 0;
    // An engine object speaking with that mode. Raises SpeechError for a
    // mode the engine does not know.
    virtual std::shared_ptr<ITTSCentral> Select(const std::string& gModeID) = 0;
};

}  // namespace ulvora
