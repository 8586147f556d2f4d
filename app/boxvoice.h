// The voices that say the message boxes while the machine's own voice
// cannot be heard.
//
// Before the main window exists (a data file is missing and the program
// ends), nothing speaks yet: a voice is started for the box alone, the
// engine's default voice through a sound output of its own, which needs no
// wave bank. Where that cannot be heard (no sound output, only the silent
// one, no voice engine), or the user speaks through the system voice, the
// system voice says the box. Neither waits: the engine synthesises on its
// worker and the system voice's calls go to its own thread, so the box
// takes its keys at once.
//
// After the main window exists, the boxes speak as the dialogs do, through
// the machine's interface speech, unless what the box says is that the
// machine's voice cannot be heard (no sound output, no voice engine): then
// the system voice says them.
#pragma once

#include <memory>
#include <string>

#include "app/settingsfile.h"
#include "dialogs/announcer.h"
#include "runtime/host.h"

namespace ulvora {

class AudioDevice;
class ITTSEnum;
class ITTSCentral;
class SpeechVoice;
class TForm1;

class StartupBoxVoice {
  public:
    // As the settings say: silent when the user turned speech off or leaves
    // the interface to a screen reader. `host` must outlive this.
    StartupBoxVoice(Host& host, const SettingsFile& settings);
    ~StartupBoxVoice();
    StartupBoxVoice(const StartupBoxVoice&) = delete;
    StartupBoxVoice& operator=(const StartupBoxVoice&) = delete;

    // Silent when no voice could be started.
    DialogVoice dialogvoice();

  private:
    void startengine(Host& host);

    int languagebase_;
    // In this order: the engine speaks into the device's mixer, and lets go
    // of it first.
    std::unique_ptr<AudioDevice> device_;
    std::unique_ptr<ITTSEnum> engine_;
    std::shared_ptr<ITTSCentral> central_;
    std::unique_ptr<SpeechVoice> system_;
};

// The voice of the boxes once the main window exists (see above), chosen as
// each box opens.
DialogVoice windowboxvoice(TForm1& window);

}  // namespace ulvora
