// A voice engine for tests: a few named voices, a record of what the
// speech layer asked of it, and notifications that arrive the way a real
// engine's do.
//
// AudioStart and AudioStop are posted through the host, never called from
// inside TextData: each queued text starts its audio in one event and stops
// it in a later one, so a wait for the end of speech really waits. An
// AudioReset while audio plays posts AudioStop and drops the queued texts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/host.h"
#include "speech/ttsengine.h"

namespace ulvora::testing {

class FakeTTSCentral;

// One attribute of a voice: its range and current value, or missing.
struct FakeAttribute {
    bool implemented = true;
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 100;
    std::uint32_t current = 50;
};

class FakeTTSEngine {
  public:
    FakeTTSEngine(Host& host, std::vector<std::string> voices);

    // How long the audio of each text lasts at least, in milliseconds; 0:
    // it ends two events after it started.
    int speechms = 0;

    // What every newly selected voice starts with.
    FakeAttribute pitch{true, 0, 99, 50};
    FakeAttribute speed{true, 80, 450, 175};
    FakeAttribute volume{true, 0, 0xFFFF, 0xFFFF};

    // The calls on the selected voices, in order: "TextData <text>",
    // "AudioReset", "Inject <tag>" (texts as given, Windows-1250).
    std::vector<std::string> calls;
    // The names of the voices selected, in order.
    std::vector<std::string> selected;

    // The texts given to TextData, in order.
    std::vector<std::string> spoken() const;
    // The calls from index `mark` of `calls` on.
    std::vector<std::string> callssince(std::size_t mark) const;
    // The selected voice has no text queued and no audio playing.
    bool idle() const;

    // The enumerator, as the speech layer's engine factory gives it. Every
    // enumerator made shares this engine's voices and record.
    std::unique_ptr<ITTSEnum> makeenum();

    // The attributes of the voice selected last (empty before any).
    FakeAttribute lastpitch() const;
    FakeAttribute lastspeed() const;
    FakeAttribute lastvolume() const;

  private:
    friend class FakeTTSEnum;
    friend class FakeTTSCentral;

    Host& host_;
    std::vector<std::string> voices_;
    std::weak_ptr<FakeTTSCentral> last_;
};

}  // namespace ulvora::testing
