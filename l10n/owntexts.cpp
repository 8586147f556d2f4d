#include "l10n/owntexts.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "l10n/cp1250.h"

namespace ulvora {
namespace {

struct Row {
    OwnText which;
    std::string_view czech;  // UTF-8, each
    std::string_view english;
    std::string_view slovak;
};

// clang-format off
constexpr std::array<Row, 17> kTexts = {{
    {OwnText::SoundsOff,
     "Zvuky Ulvory nebudou slyšet: zvukový výstup nelze otevřít.",
     "The Ulvora sounds will not be heard: no sound output could be opened.",
     "Zvuky Ulvory nebude počuť: zvukový výstup nie je možné otvoriť."},
    {OwnText::NoVoiceEngine,
     "Ulvora nemůže mluvit: hlasový modul nelze spustit.",
     "Ulvora cannot speak: the speech engine could not start.",
     "Ulvora nemôže hovoriť: hlasový modul nie je možné spustiť."},
    {OwnText::SystemVoiceFailed,
     "Hlas systému neodpovídá. Mluvím hlasem Ulvory.",
     "The system voice does not answer. Speaking with the Ulvora voice.",
     "Hlas systému neodpovedá. Hovorím hlasom Ulvory."},
    {OwnText::AboutLine,
     "Mluvící počítač s Basicem a textovou hrou, pro nevidomé a slabozraké.",
     "A talking BASIC computer with a text adventure, for blind and partially sighted people.",
     "Hovoriaci počítač s Basicom a textovou hrou, pre nevidiacich a slabozrakých."},
    {OwnText::SystemVoiceOn,
     "Hlas systému zapnut.",
     "System voice on.",
     "Hlas systému zapnutý."},
    {OwnText::SystemVoiceOff,
     "Hlas systému vypnut.",
     "System voice off.",
     "Hlas systému vypnutý."},
    {OwnText::BrailleKeysOn,
     "Braillova klávesnice zapnuta.",
     "Braille keyboard on.",
     "Braillova klávesnica zapnutá."},
    {OwnText::BrailleKeysOff,
     "Braillova klávesnice vypnuta.",
     "Braille keyboard off.",
     "Braillova klávesnica vypnutá."},
    {OwnText::RoleButton,       "tlačítko",            "button",       "tlačidlo"},
    {OwnText::RoleCheckBox,     "zaškrtávací políčko", "check box",    "začiarkavacie políčko"},
    {OwnText::RoleRadioButton,  "přepínač",            "radio button", "prepínač"},
    {OwnText::RoleSlider,       "posuvník",            "slider",       "posúvač"},
    {OwnText::StateChecked,     "zaškrtnuto",          "checked",      "začiarknuté"},
    {OwnText::StateNotChecked,  "nezaškrtnuto",        "not checked",  "nezačiarknuté"},
    {OwnText::StateSelected,    "vybráno",             "selected",     "vybraté"},
    {OwnText::StateNotSelected, "nevybráno",           "not selected", "nevybraté"},
    {OwnText::ScreenReader,
     "Běží odečítač obrazovky",
     "A screen reader is running",
     "Beží čítač obrazovky"},
}};
// clang-format on

}  // namespace

std::string owntext(OwnText which, int languagebase) {
    const auto row = std::find_if(kTexts.begin(), kTexts.end(),
                                  [which](const Row& r) { return r.which == which; });
    if (row == kTexts.end()) return {};
    switch (languagebase) {
        case 1000:
            return fromUtf8(std::string(row->czech));
        case 3000:
            return fromUtf8(std::string(row->slovak));
        default:
            return fromUtf8(std::string(row->english));
    }
}

}  // namespace ulvora
