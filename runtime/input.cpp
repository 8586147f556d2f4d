// INPUT: lines asked for in the input dialog, handed out item by item.
#include <optional>

#include "l10n/cp1250.h"
#include "runtime/decimal.h"
#include "runtime/machine.h"

namespace ulvora {
namespace {

// A numeric item: optional sign, digits with an optional fraction after ".",
// an optional exponent, blanks around. Anything else does not convert.
std::optional<double> toNumber(const std::string& item) {
    return decimalNumber(trimmed(item));
}

// Removes a leading comma, then trims.
void dropSeparator(std::string& buffer) {
    if (!buffer.empty() && buffer.front() == ',') buffer.erase(0, 1);
    buffer = trimmed(buffer);
}

}  // namespace

bool Machine::askanswer(std::string& line) {
    // Every line printed so far is in the transcript's hands before the
    // question; a failure of its file is told here, once.
    transcript.asking();
    if (auto error = transcript.takeerror()) host.showMessage(fromUtf8(*error));
    if (!host.askLine(line)) return false;
    history.answered(trimmed(line), cursor.column());
    transcript.answered(line);
    return true;
}

bool Machine::asklinefor(std::uint8_t mode) {
    if (mode == 1 || mode == 2) print(getstring(23), 0);
    std::string line;
    if (!askanswer(line)) return false;
    inputbuffer = trimmed(line);
    return true;
}

void Machine::inputstr(std::string& variable, std::uint8_t mode) {
    if (mode == 0 || mode == 2) inputbuffer.clear();
    if (inputbuffer.empty() && asklinefor(mode) && !inputbuffer.empty() &&
        inputbuffer.front() == ',') {
        variable.clear();
        inputbuffer.erase(0, 1);
        return;
    }
    if (inputbuffer.empty()) return;
    dropSeparator(inputbuffer);
    std::string item;
    if (!inputbuffer.empty() && inputbuffer.front() == '"') {
        inputbuffer.erase(0, 1);
        const auto close = inputbuffer.find('"');
        if (close == std::string::npos) {
            item = std::move(inputbuffer);
            inputbuffer.clear();
        } else {
            item = inputbuffer.substr(0, close);
            inputbuffer = trimmed(inputbuffer.substr(close + 1));
        }
    } else if (const auto comma = inputbuffer.find(','); comma != std::string::npos) {
        item = inputbuffer.substr(0, comma);
        inputbuffer = trimmed(inputbuffer.substr(comma + 1));
    } else {
        item = std::move(inputbuffer);
        inputbuffer.clear();
    }
    variable = std::move(item);
}

void Machine::inputnum(double& variable, std::uint8_t mode) {
    if (mode == 0 || mode == 2) inputbuffer.clear();
    bool asked = false;
    for (;;) {
        bool converted = true;
        if (inputbuffer.empty()) {
            std::string line;
            if (mode == 1 || mode == 2) print(getstring(23), 0);
            if (!askanswer(line)) return;
            asked = true;
            inputbuffer = trimmed(line);
            if (line.empty()) variable = 0;
            if (!inputbuffer.empty() && inputbuffer.front() == ',') {
                variable = 0;
                inputbuffer.erase(0, 1);
                return;
            }
        }
        if (!inputbuffer.empty()) {
            dropSeparator(inputbuffer);
            std::optional<double> number;
            if (const auto comma = inputbuffer.find(','); comma != std::string::npos) {
                number = toNumber(inputbuffer.substr(0, comma));
                inputbuffer = trimmed(inputbuffer.substr(comma + 1));
            } else {
                number = inputbuffer.empty() ? 0.0 : toNumber(inputbuffer);
                inputbuffer.clear();
            }
            if (number) {
                variable = *number;
            } else {
                converted = false;
            }
        }
        if (converted) return;
        if (!asked) {
            variable = 0;
            return;
        }
        inputbuffer.clear();
        print(getstring(44), 0);
    }
}

std::string Machine::takekeys() {
    host.processPendingEvents();
    std::string keys = std::move(keybuffer);
    keybuffer.clear();
    if (!laterkeys.empty()) {
        keybuffer = std::move(laterkeys.front());
        laterkeys.pop_front();
    }
    return keys;
}

void Machine::putkey(std::string code) {
    if (keywait && !keybuffer.empty()) {
        // The key that ends the pause is there: this one is the next pause's.
        if (!code.empty()) laterkeys.push_back(std::move(code));
        return;
    }
    keybuffer = std::move(code);
}

}  // namespace ulvora
