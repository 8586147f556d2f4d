#include "platform/accessiblenames.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QVariant>
#include <QWidget>

namespace ulvora {
namespace {

// Marks the names given here, so a later run may renew them while a name the
// window chose itself (set without this mark) is left alone.
constexpr const char* kGivenName = "ulvoraGivenAccessibleName";

QString captionof(const QWidget& widget) {
    if (const auto* menu = qobject_cast<const QMenu*>(&widget)) return menu->title();
    if (widget.isWindow()) return widget.windowTitle();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) return group->title();
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
    return {};
}

// The caption of a label whose accelerator leads to this widget.
QString buddycaption(const QWidget& widget, const QWidget& window) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy() == &widget) return label->text();
    }
    return {};
}

void givename(QWidget& widget, const QString& caption) {
    const bool ownname =
        !widget.accessibleName().isEmpty() && !widget.property(kGivenName).toBool();
    const QString name = withoutaccelerator(caption);
    if (ownname || name.isEmpty()) return;
    widget.setAccessibleName(name);
    widget.setProperty(kGivenName, true);
}

}  // namespace

QString withoutaccelerator(const QString& caption) {
    QString name;
    name.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != QChar('&')) {
            name += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == QChar('&')) {
            name += QChar('&');
            ++i;
        }
    }
    return name;
}

void nameaccessibly(QWidget& window) {
    givename(window, window.windowTitle());
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // The window's menus are windows of their own, named by their titles.
        if (qobject_cast<QMenu*>(widget) != nullptr) {
            givename(*widget, captionof(*widget));
            continue;
        }
        // Dialogs owned by this window are named from their own captions.
        if (widget->window() != &window) continue;
        QString caption = captionof(*widget);
        if (caption.isEmpty() && widget->focusPolicy() != Qt::NoFocus) {
            // A slider, list or text view: the label that leads to it says
            // what it is, or else the window's caption (the screen, the line).
            caption = buddycaption(*widget, window);
            if (caption.isEmpty()) caption = window.windowTitle();
        }
        // Scroll bars, viewports and panels are parts of the control or the
        // window around them and stay unnamed.
        if (!caption.isEmpty()) givename(*widget, caption);
    }
}

}  // namespace ulvora
