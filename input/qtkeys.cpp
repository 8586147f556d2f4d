#include "input/qtkeys.h"

#include <algorithm>
#include <array>

#include "platform/qttext.h"

namespace ulvora {
namespace {

struct KeyCode {
    int qtkey;
    int vk;
};

// Keys whose Qt code differs from their virtual key code. Letters, digits
// and the space bar share their codes (A is 65 in both).
// clang-format off
constexpr std::array<KeyCode, 32> kKeyCodes = {{
    {Qt::Key_Backspace, vk::back},     {Qt::Key_Tab, vk::tab},
    {Qt::Key_Backtab, vk::tab},        {Qt::Key_Return, vk::enter},
    {Qt::Key_Enter, vk::enter},        {Qt::Key_Shift, vk::shift},
    {Qt::Key_Control, vk::control},    {Qt::Key_Alt, vk::alt},
    {Qt::Key_AltGr, vk::alt},          {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},            {Qt::Key_Escape, vk::escape},
    {Qt::Key_PageUp, vk::pageup},      {Qt::Key_PageDown, vk::pagedown},
    {Qt::Key_End, vk::end},            {Qt::Key_Home, vk::home},
    {Qt::Key_Left, vk::left},          {Qt::Key_Up, vk::up},
    {Qt::Key_Right, vk::right},        {Qt::Key_Down, vk::down},
    {Qt::Key_Print, 44},               {Qt::Key_Insert, vk::insert},
    {Qt::Key_Delete, vk::del},         {Qt::Key_Meta, 91},
    {Qt::Key_Super_L, 91},             {Qt::Key_Super_R, 92},
    {Qt::Key_Menu, 93},                {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},         {Qt::Key_Space, vk::space},
    {Qt::Key_Clear, 12},               {Qt::Key_Help, 47},
}};

// The dot keys by their place on the keyboard: X key codes (evdev + 8) of
// the keys that read F, D, S, J, K and L on a US keyboard.
constexpr std::array<KeyCode, 6> kDotScanCodes = {{
    {41, 1}, {40, 2}, {39, 3}, {44, 4}, {45, 5}, {46, 6},
}};
// Without a scan code (platforms that give none): the keys by their letter.
constexpr std::array<KeyCode, 6> kDotKeys = {{
    {Qt::Key_F, 1}, {Qt::Key_D, 2}, {Qt::Key_S, 3}, {Qt::Key_J, 4}, {Qt::Key_K, 5}, {Qt::Key_L, 6},
}};
// clang-format on

template <std::size_t N>
int lookup(const std::array<KeyCode, N>& table, int key, int otherwise) {
    const auto found = std::find_if(table.begin(), table.end(),
                                    [key](const KeyCode& row) { return row.qtkey == key; });
    return found != table.end() ? found->vk : otherwise;
}

bool isdeadkey(int key) {
    return key >= Qt::Key_Dead_Grave && key <= 0x010012ff;
}

// What the key types, as a Windows key would: Delete types nothing there.
std::string typedchars(const QKeyEvent& event) {
    QString text = event.text();
    text.remove(QChar(0x7f));
    return machinetext(text);
}

}  // namespace

bool ismodifierkey(int qtkey) {
    return qtkey == Qt::Key_Control || qtkey == Qt::Key_Shift || qtkey == Qt::Key_Alt ||
           qtkey == Qt::Key_Meta || qtkey == Qt::Key_AltGr;
}

int virtualkey(int qtkey) {
    if ((qtkey >= Qt::Key_A && qtkey <= Qt::Key_Z) || (qtkey >= Qt::Key_0 && qtkey <= Qt::Key_9))
        return qtkey;
    if (qtkey >= Qt::Key_F1 && qtkey <= Qt::Key_F24) return vk::f1 + (qtkey - Qt::Key_F1);
    if (isdeadkey(qtkey)) return vk::deadkey;
    return lookup(kKeyCodes, qtkey, vk::other);
}

KeyStroke keystroke(const QKeyEvent& event) {
    KeyStroke stroke;
    stroke.vk = virtualkey(event.key());
    const auto scancode = static_cast<int>(event.nativeScanCode());
    if (scancode != 0) {
        stroke.dot = lookup(kDotScanCodes, scancode, 0);
        stroke.key = static_cast<std::uint32_t>(scancode);
    } else {
        stroke.dot = lookup(kDotKeys, event.key(), 0);
        stroke.key = 0x80000000u | static_cast<std::uint32_t>(event.key());
    }
    stroke.autorepeat = event.isAutoRepeat();
    stroke.shift = event.modifiers().testFlag(Qt::ShiftModifier);
    stroke.control = event.modifiers().testFlag(Qt::ControlModifier);
    stroke.alt = event.modifiers().testFlag(Qt::AltModifier);
    stroke.chars = typedchars(event);
    return stroke;
}

Qt::KeyboardModifiers heldmodifiers(const QKeyEvent& event) {
    return event.modifiers() & ~Qt::KeypadModifier;
}

QKeySequence shortcutof(const QKeyEvent& event) {
    return QKeySequence(QKeyCombination(heldmodifiers(event), Qt::Key(event.key())));
}

bool triggershortcut(const std::vector<QAction*>& items, const QKeyEvent& event) {
    const QKeySequence pressed = shortcutof(event);
    for (QAction* item : items) {
        if (item->isEnabled() && item->shortcuts().contains(pressed)) {
            item->trigger();
            return true;
        }
    }
    return false;
}

}  // namespace ulvora
