/*
 * Builds the sizes offered from the largest that fits, and maps stored values back to a step or a
 * contrast choice.
 */
#include "app/textsizes.h"

#include <algorithm>

namespace ulvora {

std::vector<int> textsizesteps(int largest) {
    std::vector<int> steps;
    for (const int percent : kTextSizes)
        if (percent < largest) steps.push_back(percent);
    // With largest 330 the steps run 100 to 300, then 330. With largest 80 nothing is kept below
    // it, so 100 alone is the step.
    if (steps.empty() || largest > steps.back())
        steps.push_back(std::max(largest, kDefaultTextSize));
    return steps;
}

int textsizestep(const std::vector<int>& steps, int percent) {
    const auto found = std::find(steps.begin(), steps.end(), percent);
    return found == steps.end() ? 0 : static_cast<int>(found - steps.begin());
}

Contrast contrastof(int stored) {
    return stored >= 0 && stored < kContrastCount ? static_cast<Contrast>(stored)
                                                  : Contrast::desktop;
}

}  // namespace ulvora
