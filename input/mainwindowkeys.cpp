#include "input/mainwindowkeys.h"

#include <array>
#include <optional>

namespace ulvora {
namespace {

// The codes a press puts into keybuffer, by virtual key code. The editing
// keys' codes stay after the release (their codes are below 32); F6, F7 and
// F8 are emptied again by theirs.
struct PressCode {
    int vk;
    char code;
    char shifted;  // with Shift held
};

// clang-format off
constexpr std::array<PressCode, 6> kPressCodes = {{
    {vk::back,   8,  25},
    {vk::f6,     8,  25},
    {vk::enter,  13, 13},
    {vk::f8,     13, 13},
    {vk::escape, 27, 27},
    {vk::f7,     7,  7},
}};
// clang-format on

std::optional<PressCode> presscode(int code) {
    for (const PressCode& row : kPressCodes)
        if (row.vk == code) return row;
    return std::nullopt;
}

bool isarrow(int code) {
    return code >= vk::left && code <= vk::down;
}
bool ismodifier(int code) {
    return code == vk::shift || code == vk::control || code == vk::alt;
}

}  // namespace

MainWindowKeys::MainWindowKeys(Machine& machine, Keyboard& keyboard)
    : machine_(machine), keyboard_(keyboard) {}

void MainWindowKeys::FormKeyDown(const KeyStroke& stroke, bool cutsspeech) {
    if (keyboard_.braillekeys) keyboard_.chorddots.clear();
    if (cutsspeech) machine_.speech.stopspeech();
    if (machine_.soundplaying) {
        // The program waits for the sound's duration: it goes on at once.
        machine_.TimerTimer();
        machine_.host.wake();
    }
    if (stroke.alt && stroke.vk == vk::f4) {
        if (altf4) altf4();
        return;
    }
    if (const auto row = presscode(stroke.vk)) {
        machine_.putkey(std::string(1, stroke.shift ? row->shifted : row->code));
    } else if (ismodifier(stroke.vk)) {
        machine_.putkey({});
    } else if (isarrow(stroke.vk)) {
        arrowkey(stroke);
    }
    // The screen-full pause waits for keybuffer to fill.
    machine_.host.wake();
}

void MainWindowKeys::arrowkey(const KeyStroke& stroke) {
    const KeyState& keys = keyboard_.keystate;
    const int code = keys.arrowcode();
    machine_.keybuffer = std::string(1, static_cast<char>(code));
    const bool space = keys.held(vk::space);
    const bool uporDownAlone = code == 128 + 1 || code == 128 + 2;
    if (uporDownAlone && !stroke.shift && !space && runstarted && runstarted()) {
        // The screen review empties keybuffer as it opens and returns when
        // the user closes it.
        if (showvirtualscreen) {
            showvirtualscreen();
        } else {
            machine_.keybuffer.clear();
        }
    }
    if (machine_.keybuffer.empty()) return;
    int shifted = static_cast<unsigned char>(machine_.keybuffer[0]);
    if (stroke.shift) shifted += 16;
    if (space) shifted += 32;
    machine_.keybuffer = std::string(1, static_cast<char>(shifted));
}

void MainWindowKeys::FormKeyPress(char c) {
    pendingkey = std::string(1, c);
    if (!keyboard_.braillekeys) return;
    keyboard_.chorddots = keyboard_.keystate.dotsheld();
    if (!keyboard_.chorddots.empty()) return;
    if (keyboard_.keystate.held(vk::space)) keyboard_.chorddots.assign(1, ' ');
    keyboard_.braille.brailleprefix.clear();
}

void MainWindowKeys::FormKeyUp(const KeyStroke& stroke) {
    if (keyboard_.braillekeys) {
        // The first release of a chord delivers its text; the other keys'
        // releases translate the empty chord and deliver nothing.
        pendingkey = keyboard_.braille.translatechord(keyboard_.chorddots);
        keyboard_.chorddots.clear();
    }
    if (stroke.vk >= 32) machine_.putkey(pendingkey);
    pendingkey.clear();
    machine_.host.wake();
}

}  // namespace ulvora
