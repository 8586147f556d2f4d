/*
 * Builds a modal dialog with one radio button per language from the localizer's list, a group of
 * colour choices, a transcript check box, and OK and Cancel. environmentsubmenuClick sets the
 * controls from the machine's language, the text look's contrast (or the settings file's) and the
 * transcript state, then runs the dialog. A language clicked in the dialog is put into
 * machine_.languagebase at once and every caption is set again, so the dialog reads and speaks in
 * it; Cancel puts the old base back. OK applies the colours and the transcript, then writes them
 * with the language through the SettingsSaver.
 */
#include "dialogs/environmentdialog.h"

#include <utility>

#include "app/settings.h"
#include "app/settingsfile.h"
#include "l10n/owntexts.h"
#include "l10n/strings.h"
#include "platform/accessiblenames.h"
#include "platform/qttext.h"

namespace ulvora {

TForm3::TForm3(Machine& machine, SettingsSaver& settings, QWidget* parent)
    : QDialog(parent), machine_(machine), settings_(settings) {
    languagergroup.setObjectName("languagergroup");
    okbitbtn.setObjectName("okbitbtn");
    cancelbitbtn.setObjectName("cancelbitbtn");

    languagergroup.setLayout(&itemslayout_);
    okbitbtn.setDefault(true);
    buttons_.addStretch();
    buttons_.addWidget(&okbitbtn);
    buttons_.addWidget(&cancelbitbtn);
    layout_.addWidget(&languagergroup);
    buildcontrastgroup();
    transcriptchk.setObjectName("transcriptchk");
    layout_.addWidget(&transcriptchk);
    layout_.addLayout(&buttons_);
    setLayout(&layout_);
    setModal(true);

    connect(&okbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(&cancelbitbtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(&choice_, &QButtonGroup::idClicked, this, [this] { languagergroupClick(); });
    FormCreate();
}

void TForm3::FormCreate() {
    for (const Language& language : TResourceLocalizer::getlanguages()) {
        auto item = std::make_unique<QRadioButton>(qtext(language.name), &languagergroup);
        item->setObjectName("languageitem" + QString::number(language.base));
        itemslayout_.addWidget(item.get());
        // The button's id is its position in languageitems, so checkedId indexes languageitems and
        // languagebases alike.
        choice_.addButton(item.get(), static_cast<int>(languageitems.size()));
        languageitems.push_back(std::move(item));
        languagebases.push_back(language.base);
    }
    // The first language starts checked; the item matching the machine's language is chosen only
    // when the dialog is opened.
    setitemindex(0);
    machine_.languagebase = readlanguage(settings_.file());
    setcaptions();
    // The radio buttons come first in the tab order, then OK and Cancel.
    if (!languageitems.empty()) {
        // The contrast buttons sit between the languages and the transcript box; contrastitems
        // always holds kContrastCount buttons, so front and back exist.
        setTabOrder(languageitems.back().get(), &contrastitems.front());
        setTabOrder(&contrastitems.back(), &transcriptchk);
        setTabOrder(&transcriptchk, &okbitbtn);
        setTabOrder(&okbitbtn, &cancelbitbtn);
    }
}

void TForm3::setcaptions() {
    setWindowTitle(qtext(machine_.getstring(10)));
    languagergroup.setTitle(qtext(machine_.getstring(9)));
    okbitbtn.setText(qtext(machine_.getstring(7)));
    cancelbitbtn.setText(qtext(machine_.getstring(8)));
    setcontrastcaptions();
    transcriptchk.setText(qtext(owntext(OwnText::TranscriptBox, machine_.languagebase)));
    nameaccessibly(*this);
}

int TForm3::itemindex() const {
    return choice_.checkedId();
}

void TForm3::setitemindex(int index) {
    const int count = static_cast<int>(languageitems.size());
    // An index past the end is clamped to the last item: with three languages, 7 checks item 2. A
    // negative index, or an empty list, checks none.
    if (index >= count) index = count - 1;
    if (index >= 0) {
        languageitems[static_cast<std::size_t>(index)]->setChecked(true);
        return;
    }
    // No language chosen: the group lets go of its choice only while it is
    // not exclusive.
    choice_.setExclusive(false);
    for (const auto& item : languageitems) item->setChecked(false);
    choice_.setExclusive(true);
}

void TForm3::languagergroupClick() {
    const int index = itemindex();
    if (index < 0) return;
    // This takes effect at once for the dialog's captions and for its Announcer's words.
    machine_.languagebase = languagebases[static_cast<std::size_t>(index)];
    setcaptions();
}

void TForm3::environmentsubmenuClick() {
    const int languagebase = machine_.languagebase;
    // The position comes from the base: 3000 gives index 2, and anything below 1000 gives -1,
    // which leaves every language unchecked.
    setitemindex(languagebase / 1000 - 1);
    // Read back after clamping, this is what a changed choice is measured against at the end.
    const int remembered = itemindex();

    setcontrastindex(textlook != nullptr ? textlook->contrast() : readcontrast(settings_.file()));
    transcriptchk.setChecked(machine_.transcript.enabled());

    const int focused = remembered < 0 ? 0 : remembered;
    if (!languageitems.empty()) languageitems[static_cast<std::size_t>(focused)]->setFocus();
    // Blocks until the dialog closes; clicks made during it may already have changed
    // machine_.languagebase.
    const bool confirmed = exec() == QDialog::Accepted;
    if (QWidget* owner = parentWidget()) owner->activateWindow();

    if (!confirmed) {
        // A language only tried out in the dialog is not kept: later messages
        // and spoken words stay in the language the settings hold.
        machine_.languagebase = languagebase;
        setcaptions();
        return;
    }
    const Contrast contrast = contrastindex();
    // Both are applied before the save so that it knows which values to write; each returns false
    // when the choice equals the current setting.
    const bool contrastchanged = applycontrast();
    const bool transcriptchanged = applytranscript();
    // Written once changed, the language always.
    settings_.save([&](SettingsFile& settings) {
        if (contrastchanged) writecontrast(settings, contrast);
        if (transcriptchanged) writetranscript(settings, transcriptchk.isChecked());
        writelanguage(settings, machine_.languagebase);
    });
    // The message about when the language takes effect is shown only when the checked language
    // differs from the one checked at opening.
    if (itemindex() != remembered) machine_.host.showMessage(machine_.getstring(6));
}

// --- The colours -------------------------------------------------------------------

namespace {

// The radio buttons' captions, in the order of the choices.
constexpr std::array<OwnText, kContrastCount> kContrastCaptions = {
    OwnText::ContrastDesktop, OwnText::ContrastLightOnBlack, OwnText::ContrastBlackOnWhite};

}  // namespace

void TForm3::buildcontrastgroup() {
    contrastgroup.setObjectName("contrastgroup");
    contrastgroup.setLayout(&contrastlayout_);
    // Ids equal array positions, so checkedId gives the position of the chosen button, which
    // contrastof turns into a Contrast.
    for (int index = 0; index < kContrastCount; ++index) {
        QRadioButton& item = contrastitems[static_cast<std::size_t>(index)];
        item.setObjectName("contrastitem" + QString::number(index));
        item.setParent(&contrastgroup);
        contrastlayout_.addWidget(&item);
        contrastchoice_.addButton(&item, index);
    }
    // One button is checked from the start, so the exclusive group never reports -1 for the
    // colours.
    contrastitems.front().setChecked(true);
    layout_.addWidget(&contrastgroup);
}

void TForm3::setcontrastcaptions() {
    contrastgroup.setTitle(qtext(owntext(OwnText::ContrastGroup, machine_.languagebase)));
    for (std::size_t index = 0; index < contrastitems.size(); ++index)
        contrastitems[index].setText(
            qtext(owntext(kContrastCaptions[index], machine_.languagebase)));
}

Contrast TForm3::contrastindex() const {
    return contrastof(contrastchoice_.checkedId());
}

void TForm3::setcontrastindex(Contrast contrast) {
    // The Contrast value is used directly as the button's position.
    contrastitems[static_cast<std::size_t>(contrast)].setChecked(true);
}

bool TForm3::applycontrast() {
    const Contrast chosen = contrastindex();
    const Contrast before =
        textlook != nullptr ? textlook->contrast() : readcontrast(settings_.file());
    // Unchanged colours report false, so the save writes no contrast line.
    if (chosen == before) return false;
    // Without a text look nothing is applied here, and true still makes the save write the choice.
    if (textlook != nullptr) textlook->setcontrast(chosen);
    return true;
}

}  // namespace ulvora

namespace ulvora {

bool TForm3::applytranscript() {
    const bool chosen = transcriptchk.isChecked();
    // Written only once changed: a file that never had it keeps its lines.
    if (chosen == machine_.transcript.enabled()) return false;
    machine_.transcript.setenabled(chosen);
    return true;
}

}  // namespace ulvora
