/*
 * Turns an OwnText and a language base into text through a constant table with one row per
 * OwnText, each row holding Czech, English and Slovak in UTF-8. The plain owntext searches the
 * table for the row, picks the column from the language base and returns it through fromUtf8. The
 * overload with values calls the plain one and then splices the values into the %1, %2, ...
 * markers of that text. The only shared state is the constant table, so calls need no order and
 * hold no lock.
 */
#include "l10n/owntexts.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "l10n/cp1250.h"

namespace ulvora {
namespace {

// One text in the three languages, keyed by `which`. Lookup matches on `which` and not on
// position, so rows may stand in any order and need not follow the enum. When two rows carry the
// same `which`, only the first is ever found. The explicit array size rejects extra initializers
// at compile time. If there are fewer rows than the size, the rest are value-initialized, with the
// first enumerator and empty views. They come after the real rows, so the real row is still the
// first match.
struct Row {
    OwnText which;
    // Each view refers to a string literal, so it stays valid for the whole run and the table can
    // be constexpr.
    std::string_view czech;  // UTF-8, each
    std::string_view english;
    std::string_view slovak;
};

// clang-format off
constexpr std::array<Row, 55> kTexts = {{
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
    // The first meeting and the keys of each place.
    {OwnText::StartHint,
     "Ulvora. Ctrl+S spustí program, F1 řekne klávesy.",
     "Ulvora. Ctrl+S starts the program, F1 tells the keys.",
     "Ulvora. Ctrl+S spustí program, F1 povie klávesy."},
    {OwnText::KeysItem, "&Klávesy", "&Keys", "&Klávesy"},
    {OwnText::KeysMainWindow,
     "Hlavní okno. Ctrl+S spustí program. Šipka nahoru nebo dolů během hry otevře prohlížení obrazovky. "
     "F3 zopakuje, co zaznělo naposledy. F9 a F10 zpomalí a zrychlí hlas, F11 a F12 ho ztiší a zesílí. "
     "Ctrl+plus a Ctrl+minus mění velikost písma. Ctrl+D zvuky, Ctrl+H hlas, Ctrl+E prostředí, "
     "Ctrl+P hlas systému, Ctrl+B Braillova klávesnice. "
     "F5 a F4 přejdou na další a předchozí větu. Shift+F11 a Shift+F12 ztiší a zesílí zvuky, "
     "Shift+F9 je zapne a vypne. Alt+F4 uloží a skončí.",
     "Main window. Ctrl+S starts the program. Up or Down arrow during a game opens the screen review. "
     "F3 repeats what was said last. F9 and F10 make the voice slower and faster, F11 and F12 quieter and louder. "
     "Ctrl+Plus and Ctrl+Minus change the text size. Ctrl+D sounds, Ctrl+H voice, Ctrl+E environment, "
     "Ctrl+P the system voice, Ctrl+B the Braille keyboard. "
     "F5 and F4 go to the next and the previous sentence. Shift+F11 and Shift+F12 make the sounds quieter and louder, "
     "Shift+F9 switches them on and off. Alt+F4 saves and ends.",
     "Hlavné okno. Ctrl+S spustí program. Šípka hore alebo dole počas hry otvorí prezeranie obrazovky. "
     "F3 zopakuje, čo zaznelo naposledy. F9 a F10 spomalia a zrýchlia hlas, F11 a F12 ho stíšia a zosilnia. "
     "Ctrl+plus a Ctrl+mínus menia veľkosť písma. Ctrl+D zvuky, Ctrl+H hlas, Ctrl+E prostredie, "
     "Ctrl+P hlas systému, Ctrl+B Braillova klávesnica. "
     "F5 a F4 prejdú na nasledujúcu a predchádzajúcu vetu. Shift+F11 a Shift+F12 stíšia a zosilnia zvuky, "
     "Shift+F9 ich zapne a vypne. Alt+F4 uloží a skončí."},
    {OwnText::KeysInputDialog,
     "Vlož data. Napište odpověď a stiskněte Enter. Backspace a Delete mažou a řeknou smazaný znak. "
     "Šipky vlevo a vpravo čtou znaky, s Ctrl slova, Alt+šipka nahoru přečte celý řádek. "
     "Page Up a Page Down procházejí dřívější odpovědi. Šipka nahoru nebo dolů otevře prohlížení obrazovky. "
     "F3 zopakuje, co zaznělo naposledy. F5 a F4 další a předchozí věta. F9 a F10 rychlost hlasu, F11 a F12 hlasitost. "
     "Shift+F11 a Shift+F12 hlasitost zvuků, Shift+F9 zvuky zapne a vypne. Alt+F4 uloží a ukončí program.",
     "Enter data. Type the answer and press Enter. Backspace and Delete remove a character and say it. "
     "Left and Right read characters, with Ctrl words, Alt+Up reads the whole line. "
     "Page Up and Page Down go through past answers. Up or Down opens the screen review. "
     "F3 repeats what was said last. F5 and F4 the next and previous sentence. F9 and F10 voice speed, F11 and F12 volume. "
     "Shift+F11 and Shift+F12 the volume of the sounds, Shift+F9 switches the sounds on and off. Alt+F4 saves and ends the program.",
     "Vlož data. Napíšte odpoveď a stlačte Enter. Backspace a Delete mažú a povedia zmazaný znak. "
     "Šípky vľavo a vpravo čítajú znaky, s Ctrl slová, Alt+šípka hore prečíta celý riadok. "
     "Page Up a Page Down prechádzajú skoršie odpovede. Šípka hore alebo dole otvorí prezeranie obrazovky. "
     "F3 zopakuje, čo zaznelo naposledy. F5 a F4 nasledujúca a predchádzajúca veta. F9 a F10 rýchlosť hlasu, F11 a F12 hlasitosť. "
     "Shift+F11 a Shift+F12 hlasitosť zvukov, Shift+F9 zvuky zapne a vypne. Alt+F4 uloží a ukončí program."},
    {OwnText::KeysScreenReview,
     "Obrazovka. Šipky nahoru a dolů čtou řádky, vlevo a vpravo znaky, s Ctrl slova. "
     "F2 řekne řádek a sloupec. Page Up a Page Down procházejí dřívější tahy. "
     "F5 a F4 další a předchozí věta tahu. F9 a F10 rychlost hlasu, F11 a F12 hlasitost. "
     "Shift+F11 a Shift+F12 hlasitost zvuků, Shift+F9 zvuky zapne a vypne. Escape zavře.",
     "Screen. Up and Down read lines, Left and Right characters, with Ctrl words. "
     "F2 tells the line and column. Page Up and Page Down go through past turns. "
     "F5 and F4 the next and previous sentence of the turn. F9 and F10 voice speed, F11 and F12 volume. "
     "Shift+F11 and Shift+F12 the volume of the sounds, Shift+F9 switches the sounds on and off. Escape closes.",
     "Obrazovka. Šípky hore a dole čítajú riadky, vľavo a vpravo znaky, s Ctrl slová. "
     "F2 povie riadok a stĺpec. Page Up a Page Down prechádzajú skoršie ťahy. "
     "F5 a F4 nasledujúca a predchádzajúca veta ťahu. F9 a F10 rýchlosť hlasu, F11 a F12 hlasitosť. "
     "Shift+F11 a Shift+F12 hlasitosť zvukov, Shift+F9 zvuky zapne a vypne. Escape zavrie."},
    {OwnText::KeysSoundsDialog,
     "Zvuky. Tab přechází mezi volbami, mezerník zaškrtne políčko, šipky posouvají hlasitost "
     "a vybírají ozvěnu kláves. Enter potvrdí, Escape zruší.",
     "Sounds. Tab moves between the settings, Space ticks a box, the arrows move the volume "
     "and choose the echo of typed keys. Enter confirms, Escape cancels.",
     "Zvuky. Tab prechádza medzi voľbami, medzerník začiarkne políčko, šípky posúvajú hlasitosť "
     "a vyberajú ozvenu kláves. Enter potvrdí, Escape zruší."},
    {OwnText::KeysEnvironmentDialog,
     "Prostředí. Tab přechází mezi jazykem, barvami a záznamem hry, šipky vybírají, "
     "mezerník zaškrtne políčko. Enter potvrdí, Escape zruší.",
     "Environment. Tab moves between the language, the colours and the transcript, the arrows choose, "
     "Space ticks the box. Enter confirms, Escape cancels.",
     "Prostredie. Tab prechádza medzi jazykom, farbami a záznamom hry, šípky vyberajú, "
     "medzerník začiarkne políčko. Enter potvrdí, Escape zruší."},
    {OwnText::KeysVoiceDialog,
     "Hlas. Tab přechází mezi seznamem hlasů, výškou, rychlostí a hlasitostí; šipky je mění "
     "a novou hodnotu hned uslyšíte. Enter vybere hlas, Escape zavře.",
     "Voice. Tab moves between the voice list, pitch, speed and volume; the arrows change them "
     "and you hear the new value at once. Enter selects the voice, Escape closes.",
     "Hlas. Tab prechádza medzi zoznamom hlasov, výškou, rýchlosťou a hlasitosťou; šípky ich menia "
     "a novú hodnotu hneď počujete. Enter vyberie hlas, Escape zavrie."},
    // The echo of typed keys.
    {OwnText::EchoGroup,              "Ozvěna psaní",  "Echo of typed keys",   "Ozvena písania"},
    {OwnText::EchoCharacters,         "Znaky",         "Characters",           "Znaky"},
    {OwnText::EchoWords,              "Slova",         "Words",                "Slová"},
    {OwnText::EchoCharactersAndWords, "Znaky a slova", "Characters and words", "Znaky a slová"},
    {OwnText::EchoNone,               "Žádná",         "None",                 "Žiadna"},
    // The speed and volume keys.
    {OwnText::VoiceSpeedWords, "Rychlost %1 slov za minutu", "Speed %1 words per minute", "Rýchlosť %1 slov za minútu"},
    {OwnText::VoiceSpeed,      "Rychlost %1",                "Speed %1",                  "Rýchlosť %1"},
    {OwnText::VoiceVolume,     "Hlasitost %1",               "Volume %1",                 "Hlasitosť %1"},
    // The About box's keys.
    {OwnText::KeysAboutBox,
     "O programu. Enter nebo Escape zavře.",
     "About. Enter or Escape closes.",
     "O programe. Enter alebo Escape zavrie."},
    // What a menu says.
    {OwnText::RoleMenu,         "nabídka",    "menu",        "ponuka"},
    {OwnText::RoleSubmenu,      "podnabídka", "submenu",     "podponuka"},
    {OwnText::StateUnavailable, "nedostupné", "unavailable", "nedostupné"},
    {OwnText::PlaceOf,          "%1 z %2",    "%1 of %2",    "%1 z %2"},
    // The keys of the machine's sounds.
    {OwnText::MachineSoundsOn,  "Zvuky zapnuty.", "Sounds on.",  "Zvuky zapnuté."},
    {OwnText::MachineSoundsOff, "Zvuky vypnuty.", "Sounds off.", "Zvuky vypnuté."},
    {OwnText::SoundVolume,      "Hlasitost zvuků %1", "Sound volume %1", "Hlasitosť zvukov %1"},
    {OwnText::SoundVolumeWhileOff,
     "Zvuky jsou vypnuté, Shift+F9 je zapne.",
     "The sounds are off, Shift+F9 turns them on.",
     "Zvuky sú vypnuté, Shift+F9 ich zapne."},
}};
// clang-format on

}  // namespace

// Runs a linear search over the whole table on every call, so each lookup is fast but not free.
// Only an exact base picks a column: 1000 gives Czech and 3000 gives Slovak. Every other value,
// including 2000, 0, a negative number or 1010, falls to English. This differs from
// TResourceLocalizer::getstring, where 1010 lands on Czech ids.
std::string owntext(OwnText which, int languagebase) {
    const auto row = std::find_if(kTexts.begin(), kTexts.end(),
                                  [which](const Row& r) { return r.which == which; });
    // An OwnText with no row yields an empty string rather than an error. The overload with values
    // then returns an empty string as well.
    if (row == kTexts.end()) return {};
    switch (languagebase) {
        case 1000:
            // The view is copied into a std::string to call fromUtf8. The result is in the
            // header's Windows-1250 and no longer the table's UTF-8.
            return fromUtf8(std::string(row->czech));
        case 3000:
            return fromUtf8(std::string(row->slovak));
        default:
            return fromUtf8(std::string(row->english));
    }
}

// Fetches the text first and then replaces markers, so the values are spliced in after conversion
// and are never passed through fromUtf8. Callers must pass them already in the target encoding;
// digits are the same in both. Worked example: TextSizeNow in English with {"150", "3", "7"}. "%1"
// gives "Text size 150 percent, %2 of %3.", then "%2" and "%3" give "Text size 150 percent, 3 of
// 7."
std::string owntext(OwnText which, int languagebase, std::initializer_list<std::string> values) {
    std::string text = owntext(which, languagebase);
    // Markers are numbered from 1, matching the first value to "%1".
    int number = 1;
    for (const std::string& value : values) {
        // The marker is built from the running number, so it goes "%1", "%2", and so on. With ten
        // or more values, "%1" would first match the front of a "%10", so only markers up to %9
        // are unambiguous.
        const std::string marker = "%" + std::to_string(number++);
        // Each search starts again at the front of the text as it now stands. A value that itself
        // contains a later marker such as "%2" would have that marker replaced by the next value.
        const std::size_t at = text.find(marker);
        // Only the first occurrence of each marker is replaced. A value whose marker is absent is
        // dropped without notice. A marker with no value left stays in the text as written, as
        // "%3" does when only two values are given.
        if (at != std::string::npos) text.replace(at, marker.size(), value);
    }
    return text;
}

}  // namespace ulvora
