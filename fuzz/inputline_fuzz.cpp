// INPUT lines as a terminal or the input dialog hands them over (UTF-8):
// the conversion never makes a character that was not typed (an overlong
// "." or "/"), string items are pieces of the line, numbers are finite, and
// a line is used up in a bounded number of items.
#include <algorithm>
#include <cmath>

#include "fuzzcheck.h"
#include "fuzzhost.h"
#include "l10n/cp1250.h"
#include "runtime/machine.h"

namespace {

using namespace ulvora;

std::size_t count(const std::string& text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string typed(reinterpret_cast<const char*>(data), size);
    const std::string line = fromUtf8(typed);
    FUZZ_CHECK(line.size() <= typed.size(), "the conversion made the line longer");
    for (const char c : {'.', '/', ',', '"', '%'}) {
        FUZZ_CHECK(count(line, c) <= count(typed, c), "the conversion made a character up");
    }

    fuzz::FuzzHost host;
    NoSpeech speech;
    NoSoundDevice sound;
    Machine machine(host, speech, sound, fuzz::scratchFolder());

    // String items: mode 0 asks for the line, mode 1 takes the rest.
    host.lines = {line};
    std::string item;
    machine.inputstr(item, 0);
    for (std::size_t k = 0; !machine.inputbuffer.empty(); ++k) {
        FUZZ_CHECK(k <= line.size(), "the line is never used up");
        FUZZ_CHECK(line.find(item) != std::string::npos, "an item is not a piece of the line");
        machine.inputstr(item, 1);
    }
    FUZZ_CHECK(line.find(item) != std::string::npos, "an item is not a piece of the line");

    // Numeric items: a word typed for the call is asked for again; the
    // second line is a number, so the call ends.
    host.lines = {line, "5"};
    double number = 0;
    machine.inputnum(number, 0);
    for (std::size_t k = 0; !machine.inputbuffer.empty(); ++k) {
        FUZZ_CHECK(k <= line.size(), "the line is never used up");
        FUZZ_CHECK(std::isfinite(number), "a number is not finite");
        machine.inputnum(number, 1);
    }
    FUZZ_CHECK(std::isfinite(number), "a number is not finite");
    return 0;
}
