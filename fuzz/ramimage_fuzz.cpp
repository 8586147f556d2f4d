// ram.dat: the loaded memory is the file's first 65,536 bytes followed by
// zeros, and saving it writes exactly those 65,536 bytes.
#include <algorithm>

#include "fuzzcheck.h"
#include "fuzzhost.h"
#include "runtime/files.h"
#include "runtime/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ulvora;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::FuzzHost host;
    NoSpeech speech;
    NoSoundDevice sound;
    Machine machine(host, speech, sound, fuzz::scratchFolder());
    // The fuzz bytes become ram.dat at the machine's own path, so loadram reads them.
    fuzz::writeBytes(machine.rampath(), bytes);
    // Filling memory with 0x5A first gives the zero check below its force: any byte the load
    // leaves untouched past the file would still read 0x5A.
    machine.ramimage.fill(0x5A);
    machine.loadram();
    // Only the first kRamSize bytes can load; a 10-byte file gives 10, and bytes 10 onward must
    // then be zero.
    const std::size_t loaded = std::min(bytes.size(), kRamSize);
    // Comparing through unsigned conversion keeps bytes above 0x7F equal whatever the signedness
    // of char.
    const auto sameByte = [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; };
    FUZZ_CHECK(std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(loaded),
                          machine.ramimage.begin(), sameByte),
               "the image is not the file's bytes");
    FUZZ_CHECK(std::all_of(machine.ramimage.begin() + static_cast<std::ptrdiff_t>(loaded),
                           machine.ramimage.end(), [](std::uint8_t b) { return b == 0; }),
               "the image is not zero after the file's bytes");
    machine.saveram();
    const FileContent saved = readWholeFile(machine.rampath());
    // Even a short or empty file must save as a full kRamSize image.
    FUZZ_CHECK(saved.error == 0 && saved.bytes.size() == kRamSize, "the saved image is not 64 KiB");
    FUZZ_CHECK(
        std::equal(saved.bytes.begin(), saved.bytes.end(), machine.ramimage.begin(), sameByte),
        "the saved image is not the memory");
    return 0;
}
