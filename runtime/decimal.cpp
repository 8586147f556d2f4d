/*
 * Checks the text's shape by hand, then converts it with std::from_chars. Both steps must use up
 * the whole text. A value that overflows a double is also rejected.
 */
#include "runtime/decimal.h"

#include <charconv>
#include <cmath>

namespace ulvora {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t digitsFrom(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end])) ++end;
    return end - at;
}

// Whether the text has the shape of a decimal number; from_chars alone
// would also take "nan", "inf" and "infinity".
bool isDecimal(std::string_view text) {
    std::size_t at = 0;
    // Example: "-.5e3" has a sign, 0 whole digits, 1 fraction digit and 1 exponent digit, so it
    // passes.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t whole = digitsFrom(text, at);
    at += whole;
    std::size_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        fraction = digitsFrom(text, at + 1);
        at += 1 + fraction;
    }
    // This rejects ".", "+" and "-e5", which have no digits before the exponent.
    if (whole + fraction == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        const std::size_t exponent = digitsFrom(text, at);
        // "1e" or "1e+" fails: an exponent marker needs at least one digit.
        if (exponent == 0) return false;
        at += exponent;
    }
    // Anything left over, such as "1x" or "1 ", fails the check.
    return at == text.size();
}

}  // namespace

std::optional<double> decimalNumber(std::string_view text) {
    if (!isDecimal(text)) return std::nullopt;
    // isDecimal has already rejected an empty text, so front() always has a character to read.
    if (text.front() == '+') text.remove_prefix(1);  // from_chars takes only "-"
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // "1e999" passes the shape check, but from_chars reports it out of range, so the result is
    // nullopt.
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace ulvora
