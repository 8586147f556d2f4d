// Runs a fuzz target over files and folders of inputs (its seed corpus),
// for compilers without libFuzzer; a broken property aborts the run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// This is defined by the fuzz target linked with this file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> inputs;
    // Each argument is either a folder, whose regular files become inputs (subfolders are not
    // entered), or a path taken as it stands.
    for (int k = 1; k < argc; ++k) {
        const std::filesystem::path given = argv[k];
        if (std::filesystem::is_directory(given)) {
            for (const auto& entry : std::filesystem::directory_iterator(given)) {
                if (entry.is_regular_file()) inputs.push_back(entry.path());
            }
        } else {
            inputs.push_back(given);
        }
    }
    // Sorting fixes the replay order, which directory iteration leaves unspecified.
    std::sort(inputs.begin(), inputs.end());
    // Failing when there are no inputs keeps a run over a wrong or empty path from passing
    // silently.
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }
    for (const auto& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // The result is ignored; a broken property aborts inside the target, so reaching the
        // summary means every input passed.
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
