#include "app/boxvoice.h"

#include <exception>
#include <vector>

#include "app/mainwindow.h"
#include "app/settings.h"
#include "audio/audiodevice.h"
#include "speech/espeakengine.h"
#include "speech/speech.h"
#include "speech/speechdvoice.h"
#include "speech/ttsengine.h"

namespace ulvora {
namespace {

DialogVoice systemvoice(SpeechVoice& voice, int languagebase) {
    return {[&voice](const std::string& text) { voice.Speak(text, SpeechVoice::SVSFlagsAsync); },
            [&voice] { voice.Speak(std::string(), SpeechVoice::SVSFPurgeBeforeSpeak); },
            languagebase};
}

}  // namespace

StartupBoxVoice::StartupBoxVoice(Host& host, const SettingsFile& settings)
    : languagebase_(readlanguage(settings)) {
    // A missing file is a first start, which speaks.
    if (!readspeechallowed(settings) || readscreenreader(settings)) return;
    if (!readsapi5(settings)) startengine(host);
    if (!central_) system_ = std::make_unique<SpeechDispatcherVoice>(host);
}

StartupBoxVoice::~StartupBoxVoice() {
    if (central_) central_->AudioReset();
}

void StartupBoxVoice::startengine(Host& host) {
    try {
        device_ = std::make_unique<AudioDevice>();
    } catch (const std::exception&) {
        // Not even the silent output: the system voice may still be heard.
        return;
    }
    // The silent output would swallow every word.
    if (device_->isSilent()) {
        device_.reset();
        return;
    }
    try {
        engine_ = openEspeakEngine(host, [device = device_.get()] { return &device->mixer(); });
        std::vector<TTSMODEINFO> modes;
        TTSMODEINFO mode;
        engine_->Reset();
        while (engine_->Next(mode)) modes.push_back(mode);
        if (const auto standard = defaultvoice(modes))
            central_ = engine_->Select(modes[*standard].gModeID);
    } catch (const std::exception&) {
        central_.reset();
        engine_.reset();
    }
    if (!central_) device_.reset();
}

DialogVoice StartupBoxVoice::dialogvoice() {
    if (system_) return systemvoice(*system_, languagebase_);
    DialogVoice voice{{}, {}, languagebase_};
    if (central_) {
        voice.say = [central = central_](const std::string& text) { central->TextData(text); };
        voice.silence = [central = central_] { central->AudioReset(); };
    }
    return voice;
}

DialogVoice windowboxvoice(TForm1& window) {
    Machine& machine = window.machine;
    Speech& speech = window.speechengines;
    // The machine's own speech whenever it can be heard or the user chose
    // another way: speech off, a screen reader, the system voice in use.
    const bool standin = machine.voiceallowed && !machine.interfacespeech.screenreader &&
                         !speech.sapi5inuse && speech.voice5 && !window.ownvoiceheard();
    if (!standin) return MachineDialogVoice(machine)();
    return systemvoice(*speech.voice5, machine.languagebase);
}

}  // namespace ulvora
