// The About box: the product's icon, title and version, and a line about it.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "dialogs/announcer.h"
#include "dialogs/keyhelp.h"
#include "runtime/machine.h"

namespace ulvora {

inline constexpr const char* kProgramVersion = "1.7";

// The program's icon: a six-dot Braille cell holding the letter u.
QIcon programicon();

class TAboutbox : public QDialog {
    Q_OBJECT

  public:
    explicit TAboutbox(Machine& machine, QWidget* parent = nullptr);

    // --- Components -----------------------------------------------------
    QFrame Panel;
    QLabel ProgramIcon;
    QLabel ProductName;  // the product title
    QLabel Version;      // "version 1.7" in the current language
    QLabel Aboutline;    // one sentence about the product
    QLabel Comments;     // empty
    QPushButton OKButton;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormCreate();
    // The texts the box shows, in order (Windows-1250).
    std::vector<std::string> shownlines() const;

    Machine& machine_;
    QVBoxLayout layout_;
    QHBoxLayout panellayout_;
    QVBoxLayout textlayout_;
    QHBoxLayout buttons_;
    // Opening, it reads what it shows: nothing else in it takes the focus.
    Announcer announcer_{machine_, *this, [this] { return shownlines(); }};
    KeyHelp keyhelp_{machine_, *this, OwnText::KeysAboutBox};
};

}  // namespace ulvora
