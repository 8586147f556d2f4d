// Menus that speak for themselves, for users who cannot see them.
//
// Opening a menu says its name and then the item highlighted in it; moving
// to an item says its name, state, shortcut and place (l10n/menuwords.h);
// the menu bar's highlighted title, before any menu opens, says its name.
// A key pressed in a menu cuts what is being said; closing a menu says
// nothing more. With a screen reader running (InterfaceSpeech::screenreader)
// the reader says the menus itself: this says nothing and cuts nothing.
//
// It follows Qt's own signals (a menu about to show or hide, the item
// hovered, which keyboard moves report too), not the accessibility events,
// which Qt sends only while an assistive tool listens. The words are said
// from an event of their own after Qt has settled the highlight, so opening
// a menu says the menu and its item once, not each step Qt takes to get
// there.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QMenuBar;

namespace ulvora {

class InterfaceSpeech;

class MenuSpeech final : public QObject {
    Q_OBJECT

  public:
    // Follows `bar` and the menus it holds now (and their submenus); speaks
    // through `speech` in the language `languagebase` gives at the moment.
    // Owned by whoever builds it (no Qt parent); `speech` must outlive it.
    MenuSpeech(QMenuBar& bar, InterfaceSpeech& speech, std::function<int()> languagebase);

    // Follows a menu added to the bar later.
    void follow(QMenu& menu);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void opening(QMenu& menu);
    void hovered(QMenu& menu, QAction* item);
    void barhovered(QAction* title);
    void closed(QMenu& menu);
    void post();
    void flush();
    void say(const std::string& text);
    bool quiet() const;

    QMenuBar& bar_;
    InterfaceSpeech& speech_;
    std::function<int()> languagebase_;
    // What the next flush says: a menu just opened (its name, then its
    // highlighted item), else an item moved to, else a title of the bar.
    QPointer<QMenu> opened_;
    QPointer<QMenu> moved_;
    QPointer<QAction> title_;
    // A menu closed since the last flush: the bar's title that Qt highlights
    // again as it closes is not said.
    bool closed_ = false;
    bool posted_ = false;
};

}  // namespace ulvora
