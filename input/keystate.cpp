/*
 * Keeps one record per held key, naming the window that had the keyboard when the key went down. A
 * press adds a record or hands an existing one to the window that has the keyboard now. A release
 * removes the record and tells whether the releasing window owns it. The queries scan the records
 * as they stand at the moment of the event.
 */
#include "input/keystate.h"

#include <algorithm>

namespace ulvora {

void KeyState::press(const KeyStroke& stroke, KeyWindow window) {
    const auto found = std::find_if(held_.begin(), held_.end(),
                                    [&](const Held& h) { return h.key == stroke.key; });
    if (found != held_.end()) {
        // Held already (a repeat, or a press whose release went elsewhere):
        // the window that has the keyboard now takes it over.
        found->window = window;
        return;
    }
    held_.push_back({stroke.key, stroke.vk, stroke.dot, window});
}

bool KeyState::release(const KeyStroke& stroke, KeyWindow window) {
    if (stroke.autorepeat) return false;
    const auto found = std::find_if(held_.begin(), held_.end(),
                                    [&](const Held& h) { return h.key == stroke.key; });
    if (found == held_.end()) return false;
    // Compared before the erase, which invalidates found.
    const bool mine = found->window == window;
    held_.erase(found);
    return mine;
}

bool KeyState::held(int code) const {
    return std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.vk == code; });
}

std::string KeyState::dotsheld() const {
    std::string dots;
    // Dots come out in ascending order whatever the press order: holding J and then F gives "14".
    for (int dot = 1; dot <= 6; ++dot) {
        if (std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.dot == dot; }))
            dots += static_cast<char>('0' + dot);
    }
    return dots;
}

std::string KeyState::chordnow() const {
    std::string dots = dotsheld();
    if (dots.empty() && held(vk::space)) dots.assign(1, ' ');
    return dots;
}

int KeyState::arrowcode() const {
    // Up and Left held give 128 + 1 + 4 = 133; nothing held gives 128.
    int code = 128;
    if (held(vk::up)) code += 1;
    if (held(vk::down)) code += 2;
    if (held(vk::left)) code += 4;
    if (held(vk::right)) code += 8;
    return code;
}

}  // namespace ulvora
