// The capital-letter test of the key echo: ASCII capitals, and the capitals
// of the 22 accented letter pairs of Czech and Slovak in eight character sets.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ulvora {

// Each row holds the same 45 characters in one character set: 22 pairs of a
// lower-case letter and its capital (á Á ä Ä č Č ď Ď é É ě Ě í Í ĺ Ĺ ľ Ľ ň Ň
// ó Ó ô Ô ö Ö ŕ Ŕ ř Ř š Š ť Ť ú Ú ů Ů ü Ü ý Ý ž Ž), then the section sign.
// Rows: 0 Kamenický, 1 IBM 852, 2 Windows-1250, 3 ISO 8859-2, 4 KOI8-ČS,
// 5 Macintosh Latin 2, 6 IBM 437 (missing letters unaccented), 7 ASCII.
extern const std::array<std::string, 8> charsettable;

// True when c is "A" to "Z", or a byte of 128 and above found first at an
// even position (counting from 1) of row `row`.
bool iscapital(std::uint8_t c, int row);

}  // namespace ulvora
