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
// Returns the empty text on success, otherwise the message the user is
// shown, which names the file: "<file>: File not found" for a missing file,
// "<file>: File access denied" for a file that may not be read (or a folder),
// the system's own text for any other error. Only a regular file (or a link
// to one) is read, so a FIFO or a device in its place never blocks the start.
std::string readtextlines(const std::filesystem::path& file, std::vector<std::string>& lines);

// The start of a message about line `number` (counted from 1) of `file`.
std::string atline(const std::filesystem::path& file, std::size_t number);

}  // namespace ulvora
