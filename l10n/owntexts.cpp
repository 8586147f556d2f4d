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
constexpr std::array<Row, 30> kTexts = {{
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
    {OwnText::LargerText,      "Větší písmo",            "Larger text",       "Väčšie písmo"},
    {OwnText::SmallerText,     "Menší písmo",            "Smaller text",      "Menšie písmo"},
    {OwnText::DefaultTextSize, "Výchozí velikost písma", "Default text size", "Predvolená veľkosť písma"},
    {OwnText::TextSizeNow,
     "Velikost písma %1 procent, %2 z %3.",
     "Text size %1 percent, %2 of %3.",
     "Veľkosť písma %1 percent, %2 z %3."},
    {OwnText::TextSizeLargest,
     "Největší písmo, %1 procent.",
     "Largest text size, %1 percent.",
     "Najväčšie písmo, %1 percent."},
    {OwnText::TextSizeSmallest,
     "Nejmenší písmo, %1 procent.",
     "Smallest text size, %1 percent.",
     "Najmenšie písmo, %1 percent."},
    {OwnText::TextSizeDefault,
     "Výchozí velikost písma, %1 procent.",
     "Default text size, %1 percent.",
     "Predvolená veľkosť písma, %1 percent."},
    {OwnText::ContrastGroup,        "Kontrast",              "Contrast",               "Kontrast"},
    {OwnText::ContrastDesktop,      "Barvy pracovní plochy", "Colours of the desktop", "Farby pracovnej plochy"},
    {OwnText::ContrastLightOnBlack, "Světlé písmo na černé", "Light text on black",    "Svetlé písmo na čiernej"},
    {OwnText::ContrastBlackOnWhite, "Černé písmo na bílé",   "Black text on white",    "Čierne písmo na bielej"},
    {OwnText::ScreenReader,
     "Běží odečítač obrazovky",
     "A screen reader is running",
     "Beží čítač obrazovky"},
    {OwnText::TurnOf, "tah %1 z %2", "turn %1 of %2", "ťah %1 z %2"},
    {OwnText::TranscriptBox,
     "Ukládat záznam hry do textového souboru",
     "Keep a transcript of each day's play in a text file",
     "Ukladať záznam hry do textového súboru"},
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

std::string owntext(OwnText which, int languagebase, std::initializer_list<std::string> values) {
    std::string text = owntext(which, languagebase);
    int number = 1;
    for (const std::string& value : values) {
        const std::string marker = "%" + std::to_string(number++);
        const std::size_t at = text.find(marker);
        if (at != std::string::npos) text.replace(at, marker.size(), value);
    }
    return text;
}

}  // namespace ulvora
