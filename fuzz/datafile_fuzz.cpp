// data.dta: every READ gives a finite decimal number or the conversion
// error, the reading always ends, and RESTORE gives the same numbers again.
#include <cmath>
#include <vector>

#include "fuzzcheck.h"
#include "runtime/datafile.h"
#include "runtime/host.h"

namespace {

std::vector<double> readAll(ulvora::DataFile& file, std::size_t limit) {
    std::vector<double> numbers;
    for (std::size_t k = 0; k < limit; ++k) {
        try {
            numbers.push_back(file.next());
        } catch (const ulvora::MachineError&) {
            // A token that is no number; READ goes on after it.
        }
    }
    return numbers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ulvora::DataFile file;
    file.load(bytes);
    // Every token ends at a separator or the end, so there are at most as
    // many numbers as separators plus one.
    std::size_t separators = 1;
    for (const char c : bytes) separators += (c == ',' || c == '\r' || c == '\n') ? 1 : 0;
    const auto first = readAll(file, separators + 2);
    FUZZ_CHECK(first.size() <= separators, "more numbers than tokens");
    for (const double number : first) FUZZ_CHECK(std::isfinite(number), "a number is not finite");
    file.load(bytes);
    FUZZ_CHECK(readAll(file, separators + 2) == first, "RESTORE reads other numbers");
    return 0;
}
