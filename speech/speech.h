// The five speech operations over the two engine paths, and the engine
// operations that set the paths up.
//
// The voice engine path (`ttsenum`, `ttscentral`, `ttsattributes`) speaks
// with the voice, pitch, speed and volume chosen in the voice dialog; the
// system voice path (`voice5`) with the desktop's own voice. `sapi5inuse`
// chooses the path; a path whose engine is missing or failed stays silent.
// Everything here runs on the machine's thread: the engines post their
// notifications to it, so the flags below change only there, and a wait for
// them handles the window's events meanwhile (a key can cut the speech).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/machine.h"
#include "speech/speechoutput.h"
#include "speech/speechvoice.h"
#include "speech/ttsengine.h"

namespace ulvora {

// The current, smallest and largest value of an engine attribute, read when
// a voice is selected; `supported` is false when the engine lacks it.
struct AttributeRange {
    bool supported = false;
    std::uint32_t current = 0;
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
};

// The voice a new user gets, and the one that speaks while a saved voice
// is missing: the engine's voice "Jakub" when it has one, else its first.
// Nothing for an engine without voices.
std::optional<std::size_t> defaultvoice(const std::vector<TTSMODEINFO>& modes);

class Speech final : public SpeechOutput, private ITTSNotifySink {
  public:
    // createengine opens the voice engine (`ttsenum`): nullptr or an
    // exception when it cannot. createvoice5 gives the system voice, or
    // nullptr when there is none. Neither is called before
    // createspeechobjects and the voice dialog's creation.
    using EngineFactory = std::function<std::unique_ptr<ITTSEnum>()>;
    using VoiceFactory = std::function<std::unique_ptr<SpeechVoice>()>;
    Speech(Machine& machine, EngineFactory createengine, VoiceFactory createvoice5);
    ~Speech() override;
    Speech(const Speech&) = delete;
    Speech& operator=(const Speech&) = delete;

    // --- State --------------------------------------------------------------
    bool sapi5inuse = false;                  // speech goes through the system voice
    bool voiceready = false;                  // speakkey, stopspeech and setpitch have an engine
    bool sapi4speaking = false;               // the voice engine's audio is playing
    bool sapi5speaking = false;               // a system voice stream is being spoken
    std::unique_ptr<ITTSEnum> ttsenum;        // empty: no voice engine
    std::optional<TTSMODEINFO> voicemode;     // the mode highlighted in the voice list
    std::shared_ptr<ITTSCentral> ttscentral;  // the selected voice; empty before the first
    ITTSAttributes* ttsattributes = nullptr;  // of ttscentral
    std::uint32_t sinkkey = 0;
    std::unique_ptr<SpeechVoice> voice5;  // empty: no system voice
    AttributeRange speedrange;
    AttributeRange pitchrange;
    AttributeRange volumerange;  // 32-bit values; the dialog shows bits 8 to 15

    // Why the voice engine could not start (empty when it did), and why the
    // system voice failed: for the program to say once.
    std::string enginefailure;
    std::string voice5failure;

    // Called at the end of every selectvoice, with the ranges read: the
    // voice dialog sets and enables its sliders.
    std::function<void()> onvoiceselected;
    // Called when a failing system voice made the speech go on with the
    // engine: the menu's mark follows sapi5inuse.
    std::function<void()> onpathchanged;
    // Called when the voice falls quiet: the last text queued has been
    // heard, or its audio was reset; on the system voice, at each stream's
    // end. The sentence reader starts its next sentence here.
    std::function<void()> onquiet;

    // The voice in use is saying something or has text queued.
    bool speaking() const;

    // --- The five operations ------------------------------------------------
    void speakandwait(const std::string& text) override;
    void speaknowait(const std::string& text) override;
    void speakkey(const std::string& text) override;
    void stopspeech() override;
    void setpitch(double value) override;
    void keytone(const std::string& text) override;
    // As speaknowait decides: the system voice when it is in use, else the
    // voice engine's selected voice while speech is allowed.
    bool speaks() const override;

    // --- Engine operations --------------------------------------------------
    // Opens the voice engine afresh; a failure leaves ttsenum empty, silently.
    void createspeechobjects();
    // Connects the system voice (the voice dialog's creation does this once).
    void connectvoice5();
    // Makes voicemode the speaking voice of the voice engine.
    void selectvoice();
    // The modes in enumeration order.
    std::vector<TTSMODEINFO> modes();

    // Sends a control tag after cutting the audio (the sliders, setpitch).
    void sendtag(const std::string& tag);

    // The system voice menu's switch: both paths fall silent, and a system
    // voice that has failed hands the speech straight back to the engine.
    void switchpath(bool systemvoice);

    // Lets go of both engines (before the sound output is freed).
    void release();

  private:
    void AudioStart(std::uint64_t timestamp) override;
    void AudioStop(std::uint64_t timestamp) override;
    void waitforsapi4();
    void voice5failed(const std::string& why);
    void leavesystemvoice();
    void speak5(const std::string& text, int flags);

    Machine& machine_;
    EngineFactory createengine_;
    VoiceFactory createvoice5_;
    // Texts handed to the system voice whose EndStream has not come yet.
    int sapi5texts_ = 0;
};

}  // namespace ulvora
