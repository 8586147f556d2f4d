// The environment dialog: the language of the interface and the colours of
// the text. Its captions follow the language chosen in it at once; the rest
// of the program takes a new language at the next start, new colours at OK.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/settingssaver.h"
#include "app/textlook.h"
#include "dialogs/announcer.h"
#include "dialogs/keyhelp.h"
#include "runtime/machine.h"

namespace ulvora {

class TForm3 : public QDialog {
    Q_OBJECT

  public:
    // `settings`: the settings file the language is read from and written to.
    TForm3(Machine& machine, SettingsSaver& settings, QWidget* parent = nullptr);

    // --- Components, in tab order ---------------------------------------
    QGroupBox languagergroup;  // one radio button per language, in list order
    QGroupBox contrastgroup;   // one radio button per choice of colours, in their order
    QCheckBox transcriptchk;   // each day's play is kept in a text file
    QPushButton okbitbtn;      // default button
    QPushButton cancelbitbtn;  // Escape

    // The radio buttons of languagergroup and the base each carries.
    std::vector<std::unique_ptr<QRadioButton>> languageitems;
    std::vector<int> languagebases;
    std::array<QRadioButton, kContrastCount> contrastitems;

    // The look the colours are applied to at OK; none: only saved.
    TextLook* textlook = nullptr;

    Contrast contrastindex() const;
    void setcontrastindex(Contrast contrast);

    // The chosen item, -1 when none is.
    int itemindex() const;
    void setitemindex(int index);

    // A radio button chosen by the user.
    void languagergroupClick();

    // The Environment menu item: shows the dialog for the current language,
    // and after OK writes the language and says when it takes effect.
    void environmentsubmenuClick();

  private:
    void FormCreate();
    void setcaptions();
    void buildcontrastgroup();
    void setcontrastcaptions();
    // Each applies the choice at once; true when it changed the setting.
    bool applycontrast();
    bool applytranscript();

    Machine& machine_;
    SettingsSaver& settings_;
    QButtonGroup choice_;
    QButtonGroup contrastchoice_;
    QVBoxLayout contrastlayout_;
    QVBoxLayout layout_;
    QVBoxLayout itemslayout_;
    QHBoxLayout buttons_;
    // Its words follow the language chosen in the dialog.
    Announcer announcer_{machine_, *this};
    KeyHelp keyhelp_{machine_, *this, OwnText::KeysEnvironmentDialog};
};

}  // namespace ulvora
