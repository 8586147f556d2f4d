// The interface's string table: ids base + n, n = 0..46, for Czech (1000),
// English (2000) and Slovak (3000). Row n holds string n of each language.
#include "l10n/strings.h"

#include <array>
#include <string_view>

#include "l10n/cp1250.h"

namespace ulvora {
namespace {

// One string id in the three languages, with the column chosen by the id's thousands digit. Its
// position in kStrings is the n of the id. Inserting or removing a row shifts every later id in
// all languages at once.
struct Row {
    std::string_view czech;
    std::string_view english;
    std::string_view slovak;
};

// clang-format off
constexpr std::array<Row, 47> kStrings = {{
    /*  0 */ {"Čeština", "English", "Slovenčina"},
    /*  1 */ {"Překladač Ulvora Basicu", "Ulvora Basic Interpreter", "Prekladač Ulvora Basicu"},
    /*  2 */ {"&Program", "&Program", "&Program"},
    /*  3 */ {"&Spustit", "&Start", "&Spustiť"},
    /*  4 */ {"Na&stavení", "&Settings", "Na&stavenia"},
    /*  5 */ {"Prostř&edí", "&Environment", "Prostr&edie"},
    /*  6 */ {"Provedené změny se projeví až poté, co znovu spustíte program.", "Your changes will be applied after you restart the program.", "Vykonané zmeny sa prejavia až po najbližšom spustení programu."},
    /*  7 */ {"&Ok", "&OK", "&Ok"},
    /*  8 */ {"Zrušit", "Cancel", "Zrušiť"},
    /*  9 */ {"&jazyk", "&Language", "&jazyk"},
    /* 10 */ {"Nastavení prostředí", "environment settings", "Nastavenie prostredia"},
    /* 11 */ {"Nastavení hlasu", "Voice settings", "Nastavenie hlasu"},
    /* 12 */ {"&Hlasy", "&Voices", "&Hlasy"},
    /* 13 */ {"&Výška", "&Pitch", "&Výška"},
    /* 14 */ {"&Rychlost", "&Speed", "&Rýchlosť"},
    /* 15 */ {"Hla&sitost", "Vo&lume", "Hla&sitosť"},
    /* 16 */ {"Zvolit hl&as", "&Choose voice", "Zvoliť hl&as"},
    /* 17 */ {"Za&vřít", "&Close", "Za&vrieť"},
    /* 18 */ {"Používání hlasu není povoleno. Povolit jej můžete v menu Nastavení/Zvuky.", "The voice is turned off. You can turn it on in the Sounds dialog, menu Settings", "Používanie hlasu nie je povolené. Povoliť ho môžete v menu Nastavenia/Zvuky."},
    /* 19 */ {"Hlas vybrán.", "Voice selected.", "Hlas vybratý."},
    /* 20 */ {"&Zvuky", "&Sounds", "&Zvuky"},
    /* 21 */ {"Nastavení zvuků", "Sounds settings", "Nastavenie zvukov"},
    /* 22 */ {"Povolit &hlas", "Use the &voice", "Povoliť &hlas"},
    /* 23 */ {"Vlož data", "Enter data", "Vlož data"},
    /* 24 */ {"czech", "english", "slovak"},
    /* 25 */ {"hotovo", "ready", "hotovo"},
    /* 26 */ {"Obrazovka", "Screen", "Obrazovka"},
    /* 27 */ {"Používat hlas SA&PI5", "Use SA&PI5 voice", "Používať hlas SA&PI5"},
    /* 28 */ {"H&lasitost zvuků", "Sound vo&lume", "H&lasitosť zvukov"},
    /* 29 */ {"prázdný řádek", "empty line", "prázdny riadok"},
    /* 30 */ {"konec obrazovky", "end of screen", "koniec obrazovky"},
    /* 31 */ {"řádek", "line", "riadok"},
    /* 32 */ {"sloupec", "column", "stĺpec"},
    /* 33 */ {"Kon&ec", "&Exit", "Koni&ec"},
    /* 34 */ {"Ná&pověda", "Hel&p", "&Pomoc"},
    /* 35 */ {"O progr&amu", "&About", "O progr&ame"},
    /* 36 */ {"O programu", "About", "O programe"},
    /* 37 */ {"verze", "version", "verzia"},
    /* 38 */ {"&Hlas", "&Voice", "&Hlas"},
    /* 39 */ {"Zvuky &Ulvory", "&Ulvora sounds", "Zvuky &Ulvory"},
    /* 40 */ {"Nelze povolit hlas. Žádné hlasy nejsou k dispozici.", "Can't allow voice, no voices are available", "Nie je možné povoliť hlas. Žiadne hlasy nie sú k dispozícii."},
    /* 41 */ {"Obrazovka je plná.", "The screen is full.", "Obrazovka je plná."},
    /* 42 */ {"Nelze nalézt soubor", "Can't find the file", "Nie je možné nájsť súbor"},
    /* 43 */ {"Nelze nalézt hlas uvedený v ini souboru:", "Can't find the voice specified in the ini file:", "Nie je možné nájsť hlas, uvedený v ini súbore:"},
    /* 44 */ {"Prosím přepiš", "Please retype", "Prosím prepíš"},
    /* 45 */ {"U&končit program", "E&xit program", "U&končiť program"},
    /* 46 */ {"&Braillská klávesnice", "&Braille keyboard", "&Braillská klávesnica"},
}};
// clang-format on

constexpr int kLanguages = 3;

}  // namespace

// The sum is taken in long long, so base + n cannot overflow int even at extreme arguments.
// Example: base 2000 and n 3 give id 2003, so language 2, number 3 and "&Start".
std::string TResourceLocalizer::getstring(int base, int n) {
    // The table is a set of ids; a base that is not a multiple of 1000
    // simply lands on another language's ids (1010 + 25 is id 1035).
    const long long id = static_cast<long long>(base) + n;
    // A negative id returns an empty string. It never reaches the division, where truncation
    // toward zero could give number 0.
    if (id < 0) return {};
    const long long language = id / 1000;
    const long long number = id % 1000;
    // Out-of-range ids return an empty string, which getlanguages relies on. Example: 4000 gives
    // language 4, which is over kLanguages. 1047 gives number 47, one past the last row, 46.
    if (language < 1 || language > kLanguages || number >= static_cast<long long>(kStrings.size()))
        return {};
    const Row& row = kStrings[static_cast<std::size_t>(number)];
    // After the range check, language is 1, 2 or 3, so the final branch can only be Slovak.
    const std::string_view utf8 = language == 1   ? row.czech
                                  : language == 2 ? row.english
                                                  : row.slovak;
    return fromUtf8(utf8);
}

// Probes bases 1000, 2000, ... and reads string 0 of each, the language's own name. It stops at
// the first empty result. With three languages that is base 4000, so the list holds Czech at 1000,
// English at 2000 and Slovak at 3000, in that order. A language whose row 0 were empty would end
// the list early and hide every language after it.
std::vector<Language> TResourceLocalizer::getlanguages() {
    std::vector<Language> list;
    for (int base = 1000;; base += 1000) {
        std::string name = getstring(base, 0);
        if (name.empty()) break;
        list.push_back({std::move(name), base});
    }
    return list;
}

}  // namespace ulvora
