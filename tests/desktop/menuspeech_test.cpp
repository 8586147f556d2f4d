// Menus that speak on a real menu bar driven by keys: opening a menu says
// its name and the item highlighted, moving says each item, a key cuts the
// words, closing says nothing more, and with the screen-reader setting on
// nothing at all is said.
#include "dialogs/menuspeech.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/speechtrace.h"

namespace ulvora::testing {
namespace {

// A window with a menu bar laid out as the program's: a plain item with a
// shortcut, switches, a submenu and an item that cannot be chosen.
struct MenuRig {
    explicit MenuRig(bool screenreader) {
        interfacespeech.screenreader = screenreader;
        program.setTitle("&Program");
        program.addAction("&Start")->setShortcut(QKeySequence("Ctrl+S"));
        program.addAction("E&xit");
        settings.setTitle("&Settings");
        QAction* braille = settings.addAction("&Braille keyboard");
        braille->setCheckable(true);
        braille->setChecked(true);
        braille->setShortcut(QKeySequence("Ctrl+B"));
        QAction* voice = settings.addAction("Use SAPI&5 voice");
        voice->setCheckable(true);
        voice->setShortcut(QKeySequence("Ctrl+P"));
        settings.addSeparator();
        more.setTitle("&More");
        more.addAction("&Colours");
        settings.addMenu(&more);
        settings.addAction("&Sounds...")->setEnabled(false);
        window.menuBar()->addMenu(&program);
        window.menuBar()->addMenu(&settings);
        window.setCentralWidget(new QWidget);
        speech =
            std::make_unique<MenuSpeech>(*window.menuBar(), interfacespeech, [] { return 2000; });
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~MenuRig() {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    MenuRig(const MenuRig&) = delete;
    MenuRig& operator=(const MenuRig&) = delete;

    // A key to whatever has the keyboard: the open menu, else the window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup, key, modifiers);
        } else {
            QTest::keyClick(window.windowHandle(), key, modifiers);
        }
        settle();
    }
    // What was handed over since the last call, stops included.
    std::vector<std::string> heard() {
        std::vector<std::string> said(events.begin() + static_cast<std::ptrdiff_t>(mark_),
                                      events.end());
        mark_ = events.size();
        return said;
    }

    std::vector<std::string> events;
    SpeechTrace trace{events};
    InterfaceSpeech interfacespeech{trace};
    QMainWindow window;
    QMenu program;
    QMenu settings;
    QMenu more;
    std::unique_ptr<MenuSpeech> speech;

  private:
    std::size_t mark_ = 0;
};

using Heard = std::vector<std::string>;

// The words among what was heard.
Heard words(const Heard& heard) {
    Heard said;
    for (const std::string& event : heard)
        if (event != "stop") said.push_back(event);
    return said;
}

TEST(MenuSpeech, OpeningAndMovingSayTheMenuAndEachItem) {
    MenuRig rig(false);
    rig.press(Qt::Key_S, Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "Alt+S opens the menu";
    EXPECT_EQ(words(rig.heard()),
              Heard{"now:Settings, menu, Braille keyboard, checked, Ctrl+B, 1 of 4"});

    rig.press(Qt::Key_Down);
    // The key cuts the last words before the next ones are said.
    EXPECT_EQ(rig.heard(),
              (Heard{"stop", "stop", "now:Use SAPI5 voice, not checked, Ctrl+P, 2 of 4"}));

    rig.press(Qt::Key_Down);
    EXPECT_EQ(words(rig.heard()), Heard{"now:More, submenu, 3 of 4"});

    rig.press(Qt::Key_Right);
    EXPECT_EQ(words(rig.heard()), Heard{"now:More, menu, Colours, 1 of 1"});

    // Closing says nothing more: back in the menu, then out of the bar.
    rig.press(Qt::Key_Escape);
    rig.press(Qt::Key_Escape);
    rig.press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(words(rig.heard()), Heard{}) << "nothing is said as the menus close";
}

TEST(MenuSpeech, WithAScreenReaderRunningTheMenusAreLeftToIt) {
    MenuRig rig(true);
    rig.press(Qt::Key_P, Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    rig.press(Qt::Key_Down);
    rig.press(Qt::Key_Escape);
    EXPECT_EQ(rig.heard(), Heard{}) << "nothing said, nothing cut";
}

}  // namespace
}  // namespace ulvora::testing
