// DATE$, LEFT$, RIGHT$, MID$, VAL and the switch that silences PRINT.
#include <charconv>
#include <cstdio>

#include "runtime/decimal.h"
#include "runtime/machine.h"

namespace ulvora {
namespace {

// Characters from a 1-based position, with BASIC's forgiving bounds.
std::string piece(const std::string& text, std::int64_t start, std::int64_t count) {
    // Forgiving bounds: a start below 1 counts as 1, and the count is cut to what remains. For
    // example, piece("HELLO", 4, 10) takes min(10, 5 - 4 + 1) = 2 characters and gives "LO".
    if (start < 1) start = 1;
    const auto length = static_cast<std::int64_t>(text.size());
    if (count <= 0 || start > length) return {};
    return text.substr(static_cast<std::size_t>(start - 1),
                       static_cast<std::size_t>(std::min(count, length - start + 1)));
}

// A whole number in which "$" introduces hexadecimal digits, as "%" is
// written in the program ("-%FF" is -255).
double hexadecimal(const std::string& text) {
    // "-%FF" reaches here as "-$FF". The sign is taken off, "$" selects base 16 and from_chars
    // reads "FF" as 255, so the result is -255.
    std::string digits = trimmed(text);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.erase(0, 1);
    }
    int base = 10;
    if (!digits.empty() && digits.front() == '$') {
        base = 16;
        digits.erase(0, 1);
    }
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value, base);
    // Nothing left after the prefixes, trailing characters, or a value above 0xFFFFFFFF all throw
    // instead of giving 0.
    if (digits.empty() || error != std::errc() || stop != end || value > 0xFFFFFFFFLL) {
        throw MachineError("'" + text + "' is not a valid integer value");
    }
    return static_cast<double>(negative ? -value : value);
}

}  // namespace

std::string Machine::datestr() {
    const Date today = host.today();
    char text[16];
    // Each field is reduced with % so that it fits its width, and the text "DD MM YYYY" always
    // fits in 16 bytes.
    std::snprintf(text, sizeof text, "%02d %02d %04d", today.day % 100, today.month % 100,
                  today.year % 10000);
    return text;
}

std::string Machine::leftstr(const std::string& text, double count) {
    return piece(text, 1, toWhole(count));
}

std::string Machine::rightstr(const std::string& text, double count) {
    const std::int64_t n = toWhole(count);
    if (n <= 0) return {};
    // The count is taken back from the end. "HELLO" with n = 2 starts at 6 - 2 = 4 and gives "LO".
    // With n = 9 the start is -3, which piece clamps to 1, so the whole text comes back.
    return piece(text, static_cast<std::int64_t>(text.size()) + 1 - n, n);
}

std::string Machine::midstr(const std::string& text, double start, double count) {
    return piece(text, toWhole(start), toWhole(count));
}

double Machine::val(const std::string& text) {
    // A "%" anywhere sends the whole text to hexadecimal, which throws on bad input. Otherwise a
    // text that does not convert gives 0.
    if (text.find('%') != std::string::npos) {
        std::string replaced = text;
        for (char& c : replaced) {
            if (c == '%') c = '$';
        }
        return hexadecimal(replaced);
    }
    std::size_t first = 0;
    while (first < text.size() && text[first] == ' ') ++first;
    return decimalNumber(std::string_view(text).substr(first)).value_or(0);
}

void Machine::setprintsilent(double value) {
    // The low byte of the whole value is kept, so -1 stores 255.
    printsilent = static_cast<std::uint8_t>(toWhole(value) & 0xFF);
}

}  // namespace ulvora
