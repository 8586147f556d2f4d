// The system voice path: the desktop's own voice, at the rate, voice and
// volume the user set for it (the component `voice5`).
//
// Speak returns at once; StartStream and EndStream follow for each text, on
// the machine's thread (posted through the host). Texts are Windows-1250
// bytes. A voice that cannot be reached, or stops answering, never blocks
// the machine: its calls return at once, every stream in progress is ended
// (EndStream), and onfailure says once why.
#pragma once

#include <functional>
#include <string>

namespace ulvora {

class SpeechVoice {
  public:
    // The flags of Speak, combined by "or".
    static constexpr int SVSFlagsAsync = 1;
    static constexpr int SVSFPurgeBeforeSpeak = 2;
    static constexpr int SVSFIsXML = 8;

    virtual ~SpeechVoice() = default;

    // Speaks the text. With SVSFIsXML it goes to the voice as markup: the
    // text itself (a key's spoken name) is escaped into a markup document,
    // so no character of it is taken as markup. With SVSFPurgeBeforeSpeak
    // all speech in progress and queued is discarded first (an empty text
    // then only silences).
    virtual void Speak(const std::string& text, int flags) = 0;

    // The voice's rate and volume from -100 to 100, 0 being the desktop's
    // own setting; the texts that follow are spoken with them.
    virtual void setrateandvolume(int /*rate*/, int /*volume*/) {}

    // Event handlers, called on the machine's thread.
    std::function<void()> StartStream;
    std::function<void()> EndStream;
    // Called once, on the machine's thread, when the voice fails for good
    // (no server, a lost connection, a server that stopped answering); the
    // text says why, in English.
    std::function<void(const std::string& why)> onfailure;
};

}  // namespace ulvora
