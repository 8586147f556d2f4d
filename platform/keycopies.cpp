#include "platform/keycopies.h"

#include <QKeyEvent>
#include <QObject>
#include <algorithm>

namespace ulvora {
namespace {

// A copy comes once the screen reader has answered, or the bridge has
// given up waiting for it; a key whose copy has not come by then never
// gets one. Bounded also in number, against a filter that eats keys.
constexpr qint64 kCopyWithin = 10000;  // ms
constexpr std::size_t kMostWaiting = 64;

bool iskey(const QEvent& event) {
    return event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease;
}

}  // namespace

bool KeyCopies::same(const Original& original, const QKeyEvent& key) {
    // The toolkit gives a modifier key's own modifier flipped (a Ctrl press
    // reads as without Ctrl), and the bridge builds its copy from that; a
    // copy made from the stored modifiers is taken as well.
    const auto given = static_cast<int>(key.modifiers());
    const auto stored = static_cast<int>(key.QInputEvent::modifiers());
    return original.type == key.type() && original.key == key.key() &&
           (original.modifiers == given || original.modifiers == stored) &&
           original.scancode == key.nativeScanCode() &&
           original.virtualkey == key.nativeVirtualKey() &&
           original.nativemodifiers == key.nativeModifiers() && original.text == key.text() &&
           original.autorepeat == key.isAutoRepeat();
}

void KeyCopies::forgetold() {
    const qint64 now = clock_.elapsed();
    while (!originals_.empty() &&
           (originals_.size() > kMostWaiting || now - originals_.front().arrived > kCopyWithin))
        originals_.pop_front();
}

void KeyCopies::arriving(QObject* receiver, QEvent& event) {
    if (!iskey(event)) return;
    auto& key = static_cast<QKeyEvent&>(event);
    if (event.spontaneous() && key.timestamp() != 0) {
        const auto current =
            std::find_if(originals_.begin(), originals_.end(),
                         [&event](const Original& o) { return o.event == &event; });
        if (current != originals_.end()) {
            // Passed on from the window to a widget: it was not taken.
            if (receiver != nullptr && receiver->isWidgetType()) current->reached = true;
            return;
        }
        forgetold();
        originals_.push_back({&event, key.type(), key.key(), static_cast<int>(key.modifiers()),
                              key.nativeScanCode(), key.nativeVirtualKey(), key.nativeModifiers(),
                              key.text(), key.isAutoRepeat(), key.timestamp(), clock_.elapsed()});
        if (receiver != nullptr && receiver->isWidgetType()) originals_.back().reached = true;
        return;
    }
    if (event.spontaneous() || key.timestamp() != 0) return;
    forgetold();
    const auto original =
        std::find_if(originals_.begin(), originals_.end(),
                     [&key](const Original& o) { return o.event == nullptr && same(o, key); });
    if (original == originals_.end()) return;
    key.setTimestamp(original->date);
    originals_.erase(original);
}

void KeyCopies::delivered(const QEvent& event) {
    if (!iskey(event)) return;
    const auto current = std::find_if(originals_.begin(), originals_.end(),
                                      [&event](const Original& o) { return o.event == &event; });
    if (current == originals_.end()) return;
    if (current->reached) {
        originals_.erase(current);
    } else {
        current->event = nullptr;  // taken on the way: its copy is to come
    }
}

void KeyCopies::held(const QEvent& event) {
    std::erase_if(originals_, [&event](const Original& o) { return o.event == &event; });
}

}  // namespace ulvora
