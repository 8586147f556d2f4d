// What a menu item says, in the order screen readers use: name, state,
// shortcut, place.
#include "l10n/menuwords.h"

#include <gtest/gtest.h>

#include <string>

#include "l10n/cp1250.h"

namespace ulvora::testing {
namespace {

struct ItemCase {
    const char* what;
    MenuItemFacts item;  // name and shortcut UTF-8 here
    int language;
    const char* said;
};

MenuItemFacts facts(const char* name, const char* shortcut, int index, int count) {
    MenuItemFacts item;
    item.name = name;
    item.shortcut = shortcut;
    item.index = index;
    item.count = count;
    return item;
}

MenuItemFacts switched(MenuItemFacts item, bool checked) {
    item.isswitch = true;
    item.checked = checked;
    return item;
}

MenuItemFacts disabled(MenuItemFacts item) {
    item.enabled = false;
    return item;
}

MenuItemFacts submenu(MenuItemFacts item) {
    item.submenu = true;
    return item;
}

// Each expected text keeps one order: name, then submenu, then the switch state, then unavailable,
// then the shortcut and "index of count". The Slovak case shows submenu coming before the state.
// The name loses its single '&' marks and any trailing "...", and "&&" becomes one '&'.
TEST(MenuWords, AnItemSaysItsNameStateShortcutAndPlace) {
    const ItemCase cases[] = {
        {"a plain item", facts("&Start", "Ctrl+S", 1, 2), 2000, "Start, Ctrl+S, 1 of 2"},
        {"no shortcut", facts("E&xit", "", 2, 2), 2000, "Exit, 2 of 2"},
        {"a switch on", switched(facts("&Braille keyboard", "Ctrl+B", 1, 8), true), 2000,
         "Braille keyboard, checked, Ctrl+B, 1 of 8"},
        {"a switch off", switched(facts("&Braille keyboard", "Ctrl+B", 1, 8), false), 2000,
         "Braille keyboard, not checked, Ctrl+B, 1 of 8"},
        {"unavailable, its dots dropped", disabled(facts("&Sounds...", "Ctrl+D", 2, 8)), 2000,
         "Sounds, unavailable, Ctrl+D, 2 of 8"},
        {"a switch unavailable",
         disabled(switched(facts("Use SAPI&5 voice", "Ctrl+P", 4, 8), false)), 2000,
         "Use SAPI5 voice, not checked, unavailable, Ctrl+P, 4 of 8"},
        {"a submenu", submenu(facts("&Recent", "", 3, 5)), 2000, "Recent, submenu, 3 of 5"},
        {"a doubled mark is an ampersand", facts("Sounds && &voice", "", 1, 1), 2000,
         "Sounds & voice, 1 of 1"},
        {"Czech", switched(facts("&Braillova klávesnice", "Ctrl+B", 1, 8), true), 1000,
         "Braillova klávesnice, zaškrtnuto, Ctrl+B, 1 z 8"},
        {"Czech, unavailable", disabled(facts("&Zvuky...", "Ctrl+D", 2, 8)), 1000,
         "Zvuky, nedostupné, Ctrl+D, 2 z 8"},
        {"Slovak submenu, switch off", submenu(switched(facts("&Hlas", "", 3, 3), false)), 3000,
         "Hlas, podponuka, nezačiarknuté, 3 z 3"},
    };
    for (const ItemCase& c : cases) {
        // The item is copied so that the table row keeps its UTF-8 name for the failure message.
        MenuItemFacts item = c.item;
        // Only the name goes through fromUtf8. Every shortcut in the table is ASCII, so its bytes
        // already match.
        item.name = fromUtf8(item.name);
        // The result is turned back into UTF-8 so that it compares with the table's text, and
        // `what` names the failing row.
        EXPECT_EQ(toUtf8(menuitemwords(item, c.language)), c.said) << c.what;
    }
}

TEST(MenuWords, AMenuSaysItsNameAndThatItIsAMenu) {
    // Only this name has a non-ASCII letter, so it alone is converted first. The other two are
    // passed as they are.
    EXPECT_EQ(toUtf8(menuopenwords(fromUtf8("&Nastavení"), 1000)), "Nastavení, nabídka");
    EXPECT_EQ(toUtf8(menuopenwords("&Settings", 2000)), "Settings, menu");
    EXPECT_EQ(toUtf8(menuopenwords("&Program", 3000)), "Program, ponuka");
}

}  // namespace
}  // namespace ulvora::testing
