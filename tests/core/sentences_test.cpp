// The sentences a listener hears in the game's own texts: where the reading
// keys go on from.
#include "speech/sentences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "l10n/cp1250.h"
#include "program/texts.h"

namespace ulvora::testing {
namespace {

namespace text = program::text;

// The lines are joined with one '\n' between them and none after the last, the way a turn's prints
// follow each other. An empty list gives an empty string.
std::string joined(std::initializer_list<std::string_view> lines) {
    std::string all;
    for (std::string_view line : lines) {
        if (!all.empty()) all += '\n';
        all += line;
    }
    return all;
}

struct SplitCase {
    const char* what;
    std::string utf8;
    std::vector<std::string> sentences;
};

// A sentence ends after a run of '.', '?' or '!' plus any closing quote, or at a line end, or at
// the end of the text. A mark inside "1.5" does not end one. "..." and "?!" stay whole. Blanks
// around sentences are dropped, and a text with only blanks and line ends gives no sentences.
TEST(Sentences, SplitWhereAListenerHearsASentenceEnd) {
    const std::vector<SplitCase> cases = {
        {"a room description",
         std::string(text::kCrumblingEdge),
         {"Stojíš na malém kousku země na drolícím se okraji propasti.",
          "Strop se tu dávno zřítil a nad hlavou vidíš jen šedé nebe.",
          "Na sever zeje propast, na východ vede zpátky úzká římsa."}},
        {"question marks",
         std::string(text::kMortarAlone),
         {"Malta bez cihel?", "K čemu by ti asi byla?"}},
        {"an exclamation mark, then a full stop",
         std::string(text::kUnknownCommand),
         {"Tento příkaz nechápu!", "Volej PŘÍKAZY."}},
        {"a year at a line end, the printed texts of a turn",
         joined({text::kBookGeneral[0], text::kBookGeneral[1], text::kBookGeneral[2]}),
         {"Hru napsali dva nadšenci pro mluvící počítač Ulvora v zimě roku 1997.",
          "Nemusíš zachraňovat všechny vědce: stačí vysvobodit jednoho a sám se dostat živý dál.",
          "A teď se už přestaň vyptávat a hraj!"}},
        {"a text without an end mark ends with its print",
         std::string(text::kPlayAgainQuestion),
         {"Chceš si zahrát ještě jednou?", "Napiš ano nebo ne"}},
        {"a line end ends a sentence without a mark",
         joined({text::kWirePassageFirst, text::kWirePassageSecond}),
         {"Jsi v průchodu, kde ze stěn visí spousta drátů a jeden tlustý kabel.",
          "Nad jižním vchodem je nápis velkými písmeny:", "PERICULUM"}},
        {"a trailing blank",
         std::string(text::kNewLaboratoryFirst),
         {"Jsi v nové laboratoři plné nejmodernějších přístrojů, pod stropem vedou žluté trubky."}},
        {"a mark inside a number, runs of marks, a closing quote",
         "Verze 1.5 umí víc... Co?! Řekl \"Pozor!\" a zmizel",
         {"Verze 1.5 umí víc...", "Co?!", "Řekl \"Pozor!\"", "a zmizel"}},
        {"blanks and empty lines alone", " \n\n  ", {}},
    };
    // The text is converted with fromUtf8 before splitting, and each sentence is converted back to
    // UTF-8 for the comparison.
    for (const SplitCase& c : cases) {
        std::vector<std::string> got;
        for (const std::string& sentence : splitsentences(fromUtf8(c.utf8)))
            got.push_back(toUtf8(sentence));
        EXPECT_EQ(got, c.sentences) << c.what;
    }
}

}  // namespace
}  // namespace ulvora::testing
