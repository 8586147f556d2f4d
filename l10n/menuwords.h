// What a menu item says as the user moves to it, in the order screen
// readers use: its name, its state, its shortcut, its place ("2 of 5").
// A submenu item says so after its name; a switch item says whether it is
// checked; an item that cannot be chosen now says it is unavailable.
#pragma once

#include <string>

namespace ulvora {

// A menu item as the user meets it. Texts are Windows-1250.
struct MenuItemFacts {
    std::string name;  // the caption, with its accelerator mark ("&Start")
    bool isswitch = false;
    bool checked = false;
    bool enabled = true;
    std::string shortcut;  // as the menu shows it ("Ctrl+S"); empty: none
    bool submenu = false;
    int index = 1;  // its place among the items, from 1
    int count = 1;
};

// The caption as it is said: without the accelerator mark ("&&" stands for
// one "&") and without a trailing "..." (the dialog it opens says itself).
std::string spokenmenuname(const std::string& caption);

// The words for the item, in the language of `languagebase`, joined by
// commas: "Braille keyboard, not checked, Ctrl+B, 1 of 8".
std::string menuitemwords(const MenuItemFacts& item, int languagebase);

// A menu as it opens, or its title as the menu bar highlights it: its name
// and role ("Settings, menu").
std::string menuopenwords(const std::string& caption, int languagebase);

}  // namespace ulvora
