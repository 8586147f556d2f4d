// The text sizes the user steps through and the colour choices of the text
// views, as data: the desktop measures the font, this decides the steps.
#pragma once

#include <array>
#include <vector>

namespace ulvora {

// Percent of the desktop's own size. The default is the smallest: the
// sizes exist for users who need the text larger, never smaller.
inline constexpr int kDefaultTextSize = 100;
inline constexpr std::array<int, 9> kTextSizes = {100, 125, 150, 175, 200, 250, 300, 400, 500};

// The steps up to `largest` (the largest size that still fits the screen's
// width), `largest` itself the last step so that the whole range is reached.
// Never fewer than the default step alone.
std::vector<int> textsizesteps(int largest);

// The step of `percent` among `steps`; the default step (0) for a value that
// is not one of them.
int textsizestep(const std::vector<int>& steps, int percent);

// Stored as these numbers; any other number is the desktop's colours.
enum class Contrast {
    desktop = 0,       // the desktop's own colours
    lightonblack = 1,  // light text on black
    blackonwhite = 2,  // black text on white
};
inline constexpr int kContrastCount = 3;

Contrast contrastof(int stored);

}  // namespace ulvora
