// sounds.dat: a bank that loads writes back to exactly the bytes it was
// read from; anything else is a WaveBankError, never a crash.
#include "fuzzcheck.h"
#include "audio/wavebank.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const ulvora::WaveBank bank = ulvora::WaveBank::parse(bytes);
        FUZZ_CHECK(bank.serialize() == bytes, "a loaded bank writes back other bytes");
        for (const auto& wave : bank.waves()) {
            FUZZ_CHECK(bank.find(wave->name) == wave, "a wave cannot be found by its name");
        }
    } catch (const ulvora::WaveBankError&) {
    }
    return 0;
}
