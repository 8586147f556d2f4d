/*
 * Makes a checkable menu action present itself to assistive technology as a check box inside its
 * menu. exposeasswitch tags the action with a property and installs, once per process, a factory
 * that Qt asks for an accessible interface; the factory answers only for tagged actions, with a
 * SwitchItem. SwitchItem takes its parent, window, geometry and state from the QMenu the action is
 * attached to at the time of each query, so an action in no menu is reported invalid. Toggling a
 * tagged action sends a state-change event, so the new state is announced.
 */
#include "platform/accessibleswitch.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAction>
#include <QMenu>
#include <QPointer>

namespace ulvora {
namespace {

// Marks the items reported as switches; the factory sees only objects.
constexpr const char* kSwitchProperty = "ulvoraSwitch";

// The first QMenu among the objects the action is attached to, or null when there is none; every
// accessor below treats null as "not in a menu".
QMenu* menuof(const QAction& item) {
    for (QObject* owner : item.associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(owner)) return menu;
    return nullptr;
}

class SwitchItem final : public QAccessibleObject, public QAccessibleActionInterface {
  public:
    explicit SwitchItem(QAction* item) : QAccessibleObject(item), item_(item) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    bool isValid() const override { return item_ != nullptr && menuof(*item_) != nullptr; }
    QWindow* window() const override {
        QMenu* menu = item_ ? menuof(*item_) : nullptr;
        return menu != nullptr ? menu->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return item_ ? QAccessible::queryAccessibleInterface(menuof(*item_)) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (!item_) return {};
        switch (kind) {
            case QAccessible::Name: {
                QString name = item_->text();
                // Strips mnemonic ampersands but keeps literal ones: "Save && &Quit" becomes "Save
                // \x01 &Quit", then "Save \x01 Quit", then "Save & Quit".
                name.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(QChar('&'));
                return name.replace(QChar(1), QChar('&'));
            }
            case QAccessible::Accelerator:
                return item_->shortcut().toString(QKeySequence::NativeText);
            default:
                return {};
        }
    }

    QRect rect() const override {
        QMenu* menu = item_ ? menuof(*item_) : nullptr;
        // A closed menu has no geometry, so the item reports an empty rectangle.
        if (menu == nullptr || !menu->isVisible()) return {};
        const QRect area = menu->actionGeometry(item_);
        return QRect(menu->mapToGlobal(area.topLeft()), area.size());
    }

    QAccessible::Role role() const override { return QAccessible::CheckBox; }

    QAccessible::State state() const override {
        QAccessible::State state;
        QMenu* menu = item_ ? menuof(*item_) : nullptr;
        if (menu == nullptr) {
            state.invalid = true;
            return state;
        }
        state.checkable = true;
        state.checked = item_->isChecked();
        state.focusable = true;
        state.disabled = !item_->isEnabled();
        state.invisible = !item_->isVisible() || !menu->isVisible();
        state.focused = menu->activeAction() == item_;
        state.selectable = true;
        // Selection follows the menu's active action, the one the arrow keys are on.
        state.selected = state.focused;
        return state;
    }

    // Only toggle is advertised, but doAction also accepts press.
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        if (item_ && item_->isEnabled() && (name == toggleAction() || name == pressAction()))
            item_->trigger();
    }
    QStringList keyBindingsForAction(const QString&) const override {
        return item_ ? QStringList{item_->shortcut().toString(QKeySequence::NativeText)}
                     : QStringList{};
    }

  private:
    // A QPointer becomes null when the action is deleted; each method checks it first.
    QPointer<QAction> item_;
};

QAccessibleInterface* switchfactory(const QString& /*classname*/, QObject* object) {
    auto* item = qobject_cast<QAction*>(object);
    // Returning null lets Qt try its other factories or its default interface.
    if (item == nullptr || !item->property(kSwitchProperty).toBool()) return nullptr;
    return new SwitchItem(item);
}

}  // namespace

void exposeasswitch(QAction& item) {
    // Qt keeps its factories in a plain list of functions: one is enough.
    static const bool installed = [] {
        QAccessible::installFactory(switchfactory);
        return true;
    }();
    (void)installed;
    // The factory checks this property on every query, so a tagged action that is already in use
    // switches over at once.
    item.setProperty(kSwitchProperty, true);
    QObject::connect(&item, &QAction::toggled, &item, [&item] {
        QAccessible::State changed;
        // Only marks which flag changed; the reader then calls state() to read the new value.
        changed.checked = true;
        QAccessibleStateChangeEvent event(&item, changed);
        QAccessible::updateAccessibility(&event);
    });
}

}  // namespace ulvora
