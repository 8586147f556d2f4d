// The machine's one notion of a number in text: a decimal number with "."
// as the decimal point, whatever the locale.
#pragma once

#include <optional>
#include <string_view>

namespace ulvora {

// An optional sign, digits with an optional fraction (at least one digit in
// all), and an optional exponent ("e" or "E", an optional sign, digits).
// The whole text must be the number: no blanks, no "nan", no "inf", no
// hexadecimal. A number too large for a double does not convert either.
std::optional<double> decimalNumber(std::string_view text);

}  // namespace ulvora
