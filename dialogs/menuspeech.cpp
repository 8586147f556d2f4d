/*
 * Speaks the menu bar and its menus, which are found recursively through submenus at construction
 * or by follow. Qt's aboutToShow, aboutToHide and hovered signals only record what happened in
 * opened_, moved_, title_ and closed_, then post one queued flush. The flush says one thing: an
 * opened menu comes before a moved highlight, and a moved highlight before a bar title. Key
 * presses cut the speech through an event filter. While a screen reader runs, nothing is cut or
 * said.
 */
#include "dialogs/menuspeech.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <utility>

#include "l10n/menuwords.h"
#include "l10n/owntexts.h"
#include "platform/qttext.h"
#include "speech/speechoutput.h"

namespace ulvora {
namespace {

// The items a user can move to: separators and hidden items are passed over.
QList<QAction*> reachable(const QWidget& menu) {
    QList<QAction*> items;
    for (QAction* action : menu.actions())
        if (!action->isSeparator() && action->isVisible()) items << action;
    return items;
}

std::string itemwords(const QWidget& menu, QAction& item, int languagebase) {
    const QList<QAction*> items = reachable(menu);
    MenuItemFacts facts;
    facts.name = machinetext(item.text());
    facts.isswitch = item.isCheckable();
    facts.checked = item.isChecked();
    facts.enabled = item.isEnabled();
    facts.shortcut = machinetext(item.shortcut().toString(QKeySequence::NativeText));
    facts.submenu = item.menu() != nullptr;
    // The place among reachable items is counted from 1: the third of five gives index 3 and count
    // 5, and an item that is not reachable gets 0.
    facts.index = static_cast<int>(items.indexOf(&item)) + 1;
    facts.count = static_cast<int>(items.size());
    return menuitemwords(facts, languagebase);
}

}  // namespace

MenuSpeech::MenuSpeech(QMenuBar& bar, InterfaceSpeech& speech, std::function<int()> languagebase)
    : bar_(bar), speech_(speech), languagebase_(std::move(languagebase)) {
    bar_.installEventFilter(this);
    connect(&bar_, &QMenuBar::hovered, this, [this](QAction* title) { barhovered(title); });
    // Only the menus on the bar now are followed; a menu added later needs follow.
    for (QAction* title : bar_.actions())
        if (QMenu* menu = title->menu()) follow(*menu);
}

void MenuSpeech::follow(QMenu& menu) {
    menu.installEventFilter(this);
    // Capturing the menu by reference holds because Qt drops these connections when the menu,
    // their sender, is destroyed.
    connect(&menu, &QMenu::aboutToShow, this, [this, &menu] { opening(menu); });
    connect(&menu, &QMenu::aboutToHide, this, [this, &menu] { closed(menu); });
    connect(&menu, &QMenu::hovered, this, [this, &menu](QAction* item) { hovered(menu, item); });
    for (QAction* item : menu.actions())
        if (QMenu* submenu = item->menu()) follow(*submenu);
}

bool MenuSpeech::quiet() const {
    return speech_.screenreader;
}

bool MenuSpeech::eventFilter(QObject* watched, QEvent* event) {
    // Each key cuts the words of the last one, before the menu moves.
    if (event->type() == QEvent::KeyPress && !quiet()) speech_.stopspeech();
    return QObject::eventFilter(watched, event);
}

void MenuSpeech::opening(QMenu& menu) {
    opened_ = &menu;
    // A highlight move recorded earlier is dropped, since the opening says the highlighted item
    // itself.
    moved_ = nullptr;
    post();
}

void MenuSpeech::hovered(QMenu& menu, QAction* item) {
    if (item == nullptr) return;
    // The highlight Qt sets as the menu opens is said with the menu's name.
    if (opened_ == &menu) return;
    moved_ = &menu;
    post();
}

void MenuSpeech::barhovered(QAction* title) {
    title_ = title;
    post();
}

void MenuSpeech::closed(QMenu& menu) {
    // Only the pending state naming this menu is cleared; a parent menu's pending open or move
    // survives a submenu closing.
    if (opened_ == &menu) opened_ = nullptr;
    if (moved_ == &menu) moved_ = nullptr;
    closed_ = true;
    post();
}

void MenuSpeech::post() {
    if (posted_) return;
    // Signals that arrive before the event loop runs again share one flush.
    posted_ = true;
    QMetaObject::invokeMethod(
        this, [this] { flush(); }, Qt::QueuedConnection);
}

void MenuSpeech::flush() {
    // The flag is cleared first and the pending state taken out, so even a quiet flush leaves
    // nothing for the next one, and a signal raised while speaking posts anew.
    posted_ = false;
    const QPointer<QMenu> opened = std::exchange(opened_, nullptr);
    const QPointer<QMenu> moved = std::exchange(moved_, nullptr);
    const QPointer<QAction> title = std::exchange(title_, nullptr);
    const bool closed = std::exchange(closed_, false);
    if (quiet()) return;
    const int language = languagebase_();
    if (opened) {
        std::string text = menuopenwords(machinetext(opened->title()), language);
        if (QAction* item = opened->activeAction())
            text += ", " + itemwords(*opened, *item, language);
        say(text);
    } else if (moved) {
        if (QAction* item = moved->activeAction()) say(itemwords(*moved, *item, language));
    } else if (title && !closed && bar_.activeAction() == title) {
        const QList<QAction*> titles = reachable(bar_);
        say(menuopenwords(machinetext(title->text()), language) + ", " +
            owntext(
                OwnText::PlaceOf, language,
                {std::to_string(titles.indexOf(title.data()) + 1), std::to_string(titles.size())}));
    }
}

void MenuSpeech::say(const std::string& text) {
    // Each announcement cuts the last one before it starts.
    speech_.stopspeech();
    // With the voice off, the display shows it.
    speech_.message(text, InterfaceSpeech::Voice::interface);
}

}  // namespace ulvora
