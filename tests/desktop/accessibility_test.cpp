// What a screen reader or a Braille display finds in the program: every
// window, dialog, control and menu item a user can reach has a name (its
// caption without the accelerator mark) and a role, through Qt's
// accessibility interface, the one the desktop's assistive tools query.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <functional>

#include "desktop/desktop.h"
#include "dialogs/aboutbox.h"
#include "dialogs/environmentdialog.h"
#include "dialogs/soundsdialog.h"
#include "dialogs/voicedialog.h"
#include "platform/accessiblenames.h"
#include "review/virtualscreen.h"

namespace ulvora::testing {
namespace {

// Every window of the program, as the program entry creates them.
struct AllWindows {
    explicit AllWindows(int language) : desktop(withlanguage(language)) {
        TForm1& form1 = *desktop.form1;
        form3 = std::make_unique<TForm3>(form1.machine, form1.settingssaver(), &form1);
        form4 = std::make_unique<TForm4>(form1.machine, form1.speechengines, form1.settingssaver(),
                                         &form1);
        form5 = std::make_unique<TForm5>(form1.machine, &form1);
        form6 = std::make_unique<TForm6>(
            form1.machine, [] { return true; }, &form1);
        aboutbox = std::make_unique<TAboutbox>(form1.machine, &form1);
    }
    static DesktopSetup withlanguage(int language) {
        DesktopSetup setup;
        setup.language = language;
        return setup;
    }

    Desktop desktop;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm4> form4;
    std::unique_ptr<TForm5> form5;
    std::unique_ptr<TForm6> form6;
    std::unique_ptr<TAboutbox> aboutbox;
};

bool hasloneampersand(QString name) {
    return withoutaccelerator(name) != name.replace(QLatin1String("&&"), QLatin1String("&"));
}

std::string describe(const QObject& object) {
    return std::string(object.metaObject()->className()) + " " + object.objectName().toStdString();
}

// A name a screen reader can say, and a role it understands.
void expectannounced(QObject& object, const std::string& where) {
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(&object);
    ASSERT_NE(found, nullptr) << where;
    const QString name = found->text(QAccessible::Name);
    EXPECT_FALSE(name.trimmed().isEmpty()) << where << ": no name";
    EXPECT_FALSE(hasloneampersand(name)) << where << ": " << name.toStdString();
    EXPECT_NE(found->role(), QAccessible::NoRole) << where;
    EXPECT_NE(found->role(), QAccessible::Client) << where << ": a bare client area";
}

// The items of a menu bar or menu: each named after its caption.
int expectitems(QWidget& menu) {
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(&menu);
    EXPECT_NE(found, nullptr);
    if (found == nullptr) return 0;
    int items = 0;
    for (int n = 0; n < found->childCount(); ++n) {
        QAccessibleInterface* item = found->child(n);
        if (item == nullptr || item->role() == QAccessible::Separator) continue;
        const QString name = item->text(QAccessible::Name);
        EXPECT_FALSE(name.trimmed().isEmpty()) << describe(menu) << " item " << n;
        EXPECT_FALSE(name.contains('&')) << name.toStdString();
        // A switch is a check box inside its menu (see MenuSwitches).
        EXPECT_EQ(item->role(),
                  item->state().checkable ? QAccessible::CheckBox : QAccessible::MenuItem)
            << name.toStdString();
        ++items;
    }
    return items;
}

class Accessibility : public ::testing::TestWithParam<int> {};

TEST_P(Accessibility, EveryWindowControlAndMenuItemHasANameAndARole) {
    AllWindows all(GetParam());
    int windows = 0;
    int controls = 0;
    int menuitems = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(top)) {
            // The menu bar's own popup for items that do not fit: its items
            // are the menus', named there already.
            if (qobject_cast<QMenuBar*>(menu->parent()) != nullptr) {
                expectitems(*menu);
                continue;
            }
            expectannounced(*menu, describe(*menu));
            menuitems += expectitems(*menu);
            continue;
        }
        if (qobject_cast<QDialog*>(top) == nullptr && qobject_cast<QMainWindow*>(top) == nullptr)
            continue;
        ++windows;
        expectannounced(*top, describe(*top));
        for (QWidget* widget : top->findChildren<QWidget*>()) {
            if (widget->window() != top) continue;
            if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
                menuitems += expectitems(*bar);
                continue;
            }
            // Reachable: by Tab, by a click or by its accelerator.
            if (widget->focusPolicy() == Qt::NoFocus) continue;
            ++controls;
            expectannounced(*widget, describe(*top) + " / " + describe(*widget));
        }
    }
    EXPECT_GE(windows, 7) << "main window, input, environment, voice, sounds, screen, About";
    EXPECT_GE(controls, 16);
    EXPECT_EQ(menuitems, 3 + 12) << "three menus, twelve items";
}

INSTANTIATE_TEST_SUITE_P(Languages, Accessibility, ::testing::Values(1000, 2000, 3000),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::to_string(param.param);
                         });

// The two switches of the Settings menu are said with their state, on or
// off: a check item, not a plain menu item (whose unchecked state a screen
// reader leaves unsaid), and not a radio item.
TEST(MenuSwitches, AreCheckItemsWhoseStateFollowsTheSwitch) {
    AllWindows all(2000);
    TForm1& f1 = *all.desktop.form1;
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(&f1.settingsmenu);
    ASSERT_NE(menu, nullptr);
    const auto itemnamed = [menu](const QString& name) -> QAccessibleInterface* {
        for (int n = 0; n < menu->childCount(); ++n)
            if (QAccessibleInterface* item = menu->child(n);
                item != nullptr && item->text(QAccessible::Name) == name)
                return item;
        return nullptr;
    };
    struct Switch {
        QAction* action;
        std::function<bool()> on;
    };
    const Switch switches[] = {
        {&f1.braillekeyboarditem, [&f1] { return f1.braillekeys; }},
        {&f1.usesapi5submenu, [&f1] { return f1.speechengines.sapi5inuse; }},
    };
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.action->objectName().toStdString());
        QAccessibleInterface* item = itemnamed(withoutaccelerator(s.action->text()));
        ASSERT_NE(item, nullptr) << "found among the menu's items by its caption";
        EXPECT_EQ(item->role(), QAccessible::CheckBox);
        EXPECT_EQ(item->parent(), menu);
        EXPECT_TRUE(item->state().checkable);
        for (int flip = 0; flip < 2; ++flip) {
            const bool was = s.on();
            EXPECT_EQ(item->state().checked, was);
            s.action->trigger();  // as the menu or the shortcut does
            EXPECT_NE(s.on(), was);
            EXPECT_EQ(item->state().checked, s.on()) << "after switching";
        }
        // Pressing it through the accessibility interface switches it too.
        QAccessibleActionInterface* actions = item->actionInterface();
        ASSERT_NE(actions, nullptr);
        const bool before = s.on();
        actions->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_NE(s.on(), before);
        EXPECT_EQ(item->state().checked, s.on());
    }
    // The other items stay plain menu items.
    QAccessibleInterface* sounds = itemnamed(withoutaccelerator(f1.soundssubmenu.text()));
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->role(), QAccessible::MenuItem);
    EXPECT_FALSE(sounds->state().checkable);
}

TEST(AccessibleNames, AreTheCaptionsOrTheLeadingLabelsWithoutTheAcceleratorMark) {
    AllWindows all(2000);
    const auto name = [](QWidget& widget) {
        QAccessibleInterface* found = QAccessible::queryAccessibleInterface(&widget);
        return found == nullptr ? std::string() : found->text(QAccessible::Name).toStdString();
    };
    TForm5& f5 = *all.form5;
    EXPECT_EQ(name(f5), "Sounds settings");
    EXPECT_EQ(name(f5.voicecheckbox), "Use the voice");
    EXPECT_EQ(name(f5.ulvorasoundschk), "Ulvora sounds");
    EXPECT_EQ(name(f5.sndvoltrackbar), "Sound volume") << "the label that leads to it";
    EXPECT_EQ(name(f5.okbitbtn), "OK");
    EXPECT_EQ(name(*all.form3->languageitems[2]), "Slovenčina");
    EXPECT_EQ(name(all.form3->languagergroup), "Language");
    EXPECT_EQ(name(all.form6->virtualscrmemo), "Screen");
    EXPECT_EQ(name(all.form6->closebitbtn), "Close");
    EXPECT_EQ(name(all.aboutbox->ProgramIcon), "Ulvora Basic Interpreter");
    EXPECT_EQ(name(all.desktop.form2->inputedit), "Enter data");
    EXPECT_EQ(name(all.desktop.form2->exitprogrambtn), "Exit program");
    EXPECT_EQ(name(all.desktop.form1->printmemo), "Screen") << "its own name, not the window's";
}

TEST(AccessibleNames, TheAcceleratorMark) {
    const struct {
        const char* caption;
        const char* name;
    } cases[] = {{"&Close", "Close"},
                 {"Za&vřít", "Zavřít"},
                 {"Salt && pepper", "Salt & pepper"},
                 {"end&", "end"},
                 {"", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(withoutaccelerator(QString::fromUtf8(c.caption)).toStdString(), c.name);
    }
}

TEST(AccessibleNames, ANameTheWindowChoseItselfIsKept) {
    QDialog dialog;
    dialog.setWindowTitle("&Dialog");
    QPushButton button("&Press", &dialog);
    QPushButton named("&Other", &dialog);
    named.setAccessibleName("chosen");
    nameaccessibly(dialog);
    button.setText("&Again");
    nameaccessibly(dialog);
    EXPECT_EQ(dialog.accessibleName().toStdString(), "Dialog");
    EXPECT_EQ(button.accessibleName().toStdString(), "Again") << "renewed with the caption";
    EXPECT_EQ(named.accessibleName().toStdString(), "chosen");
}

}  // namespace
}  // namespace ulvora::testing
