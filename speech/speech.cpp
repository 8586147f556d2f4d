#include "speech/speech.h"

#include <algorithm>
#include <utility>

#include "input/charsettable.h"
#include "input/keymap.h"
#include "l10n/cp1250.h"
#include "l10n/owntexts.h"

namespace ulvora {
namespace {

// The row of the capital test for the machine's own character set.
constexpr int kWindows1250 = 2;

// Current value, then the minimum (set 0, read back) and the maximum (set the
// largest value, read back), then the current value again. An attribute the
// engine lacks answers "not implemented" to the first two calls.
template <class T, class Get, class Set>
AttributeRange probe(Get get, Set set, T largest) {
    T current{};
    if (get(current) == TTSResult::NotImplemented) return {};
    if (set(current) == TTSResult::NotImplemented) return {};
    T minimum{};
    T maximum{};
    set(T{0});
    get(minimum);
    set(largest);
    get(maximum);
    set(current);
    return {true, current, minimum, maximum};
}

}  // namespace

std::optional<std::size_t> defaultvoice(const std::vector<TTSMODEINFO>& modes) {
    if (modes.empty()) return std::nullopt;
    const auto preferred = std::find_if(modes.begin(), modes.end(), [](const TTSMODEINFO& mode) {
        return mode.szModeName == "Jakub";
    });
    return preferred == modes.end() ? 0 : static_cast<std::size_t>(preferred - modes.begin());
}

Speech::Speech(Machine& machine, EngineFactory createengine, VoiceFactory createvoice5)
    : machine_(machine),
      createengine_(std::move(createengine)),
      createvoice5_(std::move(createvoice5)) {}

Speech::~Speech() {
    release();
}

void Speech::release() {
    if (ttscentral) {
        ttscentral->UnRegister(sinkkey);
        ttscentral->AudioReset();
    }
    ttsattributes = nullptr;
    ttscentral.reset();
    ttsenum.reset();
    voice5.reset();
    sapi4speaking = false;
    sapi5speaking = false;
}

// --- The five operations -------------------------------------------------------

void Speech::speakandwait(const std::string& text) {
    if (sapi5inuse) {
        if (text.empty() || !voice5) return;
        sapi5speaking = true;
        speak5(text, SpeechVoice::SVSFlagsAsync);
        machine_.host.waitUntil([this] { return !sapi5speaking; });
        return;
    }
    if (!machine_.voiceallowed || text.empty() || !ttscentral) return;
    ttscentral->TextData(text);
    waitforsapi4();
}

void Speech::speaknowait(const std::string& text) {
    if (sapi5inuse) {
        if (voice5) speak5(text, SpeechVoice::SVSFlagsAsync);
        return;
    }
    if (machine_.voiceallowed && !text.empty() && ttscentral) ttscentral->TextData(text);
}

void Speech::speak5(const std::string& text, int flags) {
    // Every text handed to the system voice ends with exactly one EndStream,
    // a cut one included.
    ++sapi5texts_;
    voice5->Speak(text, flags);
}

bool Speech::speaks() const {
    if (sapi5inuse) return voice5 != nullptr;
    return machine_.voiceallowed && ttscentral != nullptr;
}

void Speech::keytone(const std::string& text) {
    if (!voiceready || text.size() != 1 || text[0] == '\0') return;
    // Cued, not waited for: the key's handler returns at once, so the next
    // key is never held up nor handled inside this one.
    if (iscapital(static_cast<std::uint8_t>(text[0]), kWindows1250))
        machine_.cuesound({2000}, 20, 1);
}

void Speech::speakkey(const std::string& text) {
    if (!voiceready) return;
    std::string spoken = text;
    if (spoken.size() == 1 && spoken[0] == '\0') spoken.clear();
    if (spoken.empty()) return;
    const auto first = static_cast<std::uint8_t>(spoken[0]);
    // Ahead of the name; the next key's stopspeech cuts the echo.
    keytone(spoken);
    // A character the map does not name is said as itself.
    const std::string* name = keyname(machine_.keymap, first);
    spoken = name != nullptr ? *name : spoken.substr(0, 1);
    if (spoken.empty()) return;
    if (sapi5inuse) {
        if (voice5) speak5(spoken, SpeechVoice::SVSFlagsAsync | SpeechVoice::SVSFIsXML);
        return;
    }
    if (ttscentral) ttscentral->TextData(spoken);
}

void Speech::stopspeech() {
    if (sapi5inuse) {
        if (voice5) voice5->Speak(std::string(), SpeechVoice::SVSFPurgeBeforeSpeak);
        return;
    }
    // Whatever the engine is saying is cut, a text whose first sample is
    // still on its way included, and also while no voice counts as ready
    // (just after the system voice was switched off, the engine still reads
    // the screen): a key must always silence what the user hears.
    if (ttscentral && (sapi4speaking || ttscentral->Busy())) ttscentral->AudioReset();
}

void Speech::setpitch(double value) {
    if (!voiceready) return;
    if (value > 100) value = 100;
    // 100 minus the whole part: never below 0; a pitch attribute is 16 bits.
    const std::int64_t whole = toWhole(value);
    const std::int64_t p = whole < 100 - 0xFFFF ? 0xFFFF : 100 - whole;
    if (sapi5inuse) return;
    sendtag("\\Pit=" + std::to_string(p) + "\\");
}

void Speech::sendtag(const std::string& tag) {
    if (!ttscentral) return;
    ttscentral->AudioReset();
    ttscentral->Inject(tag);
}

void Speech::waitforsapi4() {
    machine_.host.processPendingEvents();
    // Held for the wait: a handler that runs meanwhile may select another voice.
    const std::shared_ptr<ITTSCentral> central = ttscentral;
    machine_.host.waitUntil([this, &central] { return !sapi4speaking && !central->Busy(); });
}

// --- Engine operations -----------------------------------------------------------

void Speech::createspeechobjects() {
    if (ttscentral) ttscentral->UnRegister(sinkkey);
    ttsattributes = nullptr;
    ttscentral.reset();
    ttsenum.reset();
    voicemode.reset();
    enginefailure.clear();
    try {
        if (createengine_) ttsenum = createengine_();
        if (!ttsenum) enginefailure = "no speech engine is available";
    } catch (const std::exception& error) {
        ttsenum.reset();
        enginefailure = error.what();
    }
}

void Speech::connectvoice5() {
    voice5.reset();
    sapi5texts_ = 0;
    if (!createvoice5_) return;
    voice5 = createvoice5_();
    if (!voice5) return;
    voice5->StartStream = [this] {
        sapi5speaking = true;
        machine_.host.wake();
    };
    voice5->EndStream = [this] {
        sapi5speaking = false;
        if (sapi5texts_ > 0) --sapi5texts_;
        if (onquiet) onquiet();
        machine_.host.wake();
    };
    voice5->onfailure = [this](const std::string& why) { voice5failed(why); };
}

std::vector<TTSMODEINFO> Speech::modes() {
    std::vector<TTSMODEINFO> found;
    if (!ttsenum) return found;
    ttsenum->Reset();
    TTSMODEINFO mode;
    while (ttsenum->Next(mode)) found.push_back(mode);
    return found;
}

void Speech::selectvoice() {
    // Nothing to select from: no engine, or an engine without voices.
    if (!ttsenum || !voicemode) return;
    if (ttscentral) {
        // Unregistered whatever voiceready says: a wait may still hold the
        // old engine object. Its AudioStop would no longer reach the flag, so
        // it is silenced here.
        ttscentral->UnRegister(sinkkey);
        ttscentral->AudioReset();
        sapi4speaking = false;
    }
    ttsattributes = nullptr;
    ttscentral.reset();
    ttscentral = ttsenum->Select(voicemode->gModeID);
    voiceready = true;
    ttsattributes = &ttscentral->attributes();
    ITTSAttributes& attributes = *ttsattributes;
    speedrange =
        probe<std::uint32_t>([&](std::uint32_t& v) { return attributes.SpeedGet(v); },
                             [&](std::uint32_t v) { return attributes.SpeedSet(v); }, 0xFFFFFFFFu);
    pitchrange = probe<std::uint16_t>([&](std::uint16_t& v) { return attributes.PitchGet(v); },
                                      [&](std::uint16_t v) { return attributes.PitchSet(v); },
                                      std::uint16_t{0xFFFF});
    volumerange =
        probe<std::uint32_t>([&](std::uint32_t& v) { return attributes.VolumeGet(v); },
                             [&](std::uint32_t v) { return attributes.VolumeSet(v); }, 0xFFFFFFFFu);
    if (onvoiceselected) onvoiceselected();
    sinkkey = ttscentral->Register(*this);
}

// --- Notifications (on the machine's thread) ---------------------------------------

void Speech::AudioStart(std::uint64_t /*timestamp*/) {
    sapi4speaking = true;
    machine_.host.wake();
}

void Speech::AudioStop(std::uint64_t /*timestamp*/) {
    sapi4speaking = false;
    // Before the wake: what it queues keeps a wait for the end going.
    if (onquiet) onquiet();
    machine_.host.wake();
}

bool Speech::speaking() const {
    // The end of a cut text comes after the text that followed the cut has
    // been handed over: only the count knows it is not that text's end.
    if (sapi5inuse) return sapi5speaking || sapi5texts_ > 0;
    return sapi4speaking || (ttscentral && ttscentral->Busy());
}

void Speech::switchpath(bool systemvoice) {
    // What the other path was saying stops with the switch.
    if (voice5 && sapi5inuse) voice5->Speak(std::string(), SpeechVoice::SVSFPurgeBeforeSpeak);
    if (ttscentral && ttscentral->Busy()) ttscentral->AudioReset();
    sapi5inuse = systemvoice;
    voiceready = systemvoice;
    if (systemvoice && !voice5failure.empty()) leavesystemvoice();
}

void Speech::voice5failed(const std::string& why) {
    voice5failure = why;
    sapi5speaking = false;
    machine_.host.wake();
    if (sapi5inuse) leavesystemvoice();
}

void Speech::leavesystemvoice() {
    // The program goes on with the engine's voice, and says so with it.
    sapi5inuse = false;
    voiceready = ttscentral != nullptr;
    if (!ttscentral && machine_.voiceallowed) {
        try {
            selectvoice();
        } catch (const std::exception&) {
            // No engine voice either: the message below is shown instead.
        }
    }
    if (onpathchanged) onpathchanged();
    const std::string text = owntext(OwnText::SystemVoiceFailed, machine_.languagebase);
    if (ttscentral) {
        ttscentral->TextData(text);
    } else {
        machine_.host.showMessage(text + "\n" + fromUtf8(voice5failure));
    }
}

}  // namespace ulvora
