// The data files of the input tables (keyboard maps, the Braille table) are
// plain text read whole, as bytes, and split into lines.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ulvora {

// Reads `file` and splits it into lines. A line ends at CR LF, LF or a lone
// CR, so a file saved on any system reads the same; the ends are not part of
// the lines and nothing else is removed. A last line without an end counts.
// Returns the empty text on success, otherwise the message the user is shown:
// "File not found" for a missing file, "File access denied" for a file that
// may not be read (or a folder), the system's own text for any other error.
std::string readtextlines(const std::filesystem::path& file, std::vector<std::string>& lines);

}  // namespace ulvora
