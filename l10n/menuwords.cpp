/*
 * Builds the spoken words of menus: a caption's visible text, then the item's role, state,
 * shortcut and place, joined with commas.
 */
#include "l10n/menuwords.h"

#include <vector>

#include "l10n/owntexts.h"

namespace ulvora {
namespace {

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        // Empty parts are skipped, so an item without a shortcut adds no stray comma.
        if (part.empty()) continue;
        if (!text.empty()) text += ", ";
        text += part;
    }
    return text;
}

}  // namespace

std::string spokenmenuname(const std::string& caption) {
    std::string name;
    for (std::size_t at = 0; at < caption.size(); ++at) {
        // "&x" marks x; "&&" is a plain "&".
        if (caption[at] == '&' && at + 1 < caption.size()) ++at;
        // A lone "&" at the very end is dropped.
        if (caption[at] == '&' && at + 1 == caption.size()) break;
        name += caption[at];
    }
    while (name.ends_with("...")) name.erase(name.size() - 3);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::string menuitemwords(const MenuItemFacts& item, int languagebase) {
    // The parts come in this order: name, submenu, switch state, unavailability, shortcut, place.
    std::vector<std::string> parts{spokenmenuname(item.name)};
    if (item.submenu) parts.push_back(owntext(OwnText::RoleSubmenu, languagebase));
    if (item.isswitch)
        parts.push_back(
            owntext(item.checked ? OwnText::StateChecked : OwnText::StateNotChecked, languagebase));
    if (!item.enabled) parts.push_back(owntext(OwnText::StateUnavailable, languagebase));
    parts.push_back(item.shortcut);
    // The place is filled with the item's index and the count, as text.
    parts.push_back(owntext(OwnText::PlaceOf, languagebase,
                            {std::to_string(item.index), std::to_string(item.count)}));
    return joined(parts);
}

std::string menuopenwords(const std::string& caption, int languagebase) {
    return joined({spokenmenuname(caption), owntext(OwnText::RoleMenu, languagebase)});
}

}  // namespace ulvora
