#include "dialogs/soundsdialog.h"

#include <QKeyEvent>
#include <algorithm>

#include "l10n/owntexts.h"
#include "platform/accessiblenames.h"
#include "platform/inputclock.h"
#include "platform/qttext.h"

namespace ulvora {
namespace {

constexpr double kTestNote = 1000;
constexpr double kTestDuration = 100;  // ms
constexpr double kTestOctave = 1;

// The radio buttons' captions, in the order of EchoMode.
constexpr std::array<OwnText, kEchoModeCount> kEchoCaptions = {
    OwnText::EchoCharacters, OwnText::EchoWords, OwnText::EchoCharactersAndWords,
    OwnText::EchoNone};

}  // namespace

TForm5::TForm5(Machine& machine, QWidget* parent)
    : QDialog(parent), sndvoltrackbar(Qt::Horizontal), machine_(machine) {
    voicecheckbox.setObjectName("voicecheckbox");
    ulvorasoundschk.setObjectName("ulvorasoundschk");
    sndvoltrackbar.setObjectName("sndvoltrackbar");
    screenreaderchk.setObjectName("screenreaderchk");
    okbitbtn.setObjectName("okbitbtn");
    cancelbitbtn.setObjectName("cancelbitbtn");
    sndvolstatic.setObjectName("sndvolstatic");

    sndvoltrackbar.setRange(0, 100);
    sndvoltrackbar.setPageStep(10);
    sndvoltrackbar.setTickPosition(QSlider::TicksBelow);
    sndvoltrackbar.setTickInterval(10);
    sndvolstatic.setBuddy(&sndvoltrackbar);
    okbitbtn.setDefault(true);

    layout_.addWidget(&voicecheckbox);
    layout_.addWidget(&ulvorasoundschk);
    layout_.addWidget(&sndvolstatic);
    layout_.addWidget(&sndvoltrackbar);
    layout_.addWidget(&screenreaderchk);
    buildechogroup();
    buttons_.addStretch();
    buttons_.addWidget(&okbitbtn);
    buttons_.addWidget(&cancelbitbtn);
    layout_.addLayout(&buttons_);
    setLayout(&layout_);
    setTabOrder(&voicecheckbox, &ulvorasoundschk);
    setTabOrder(&ulvorasoundschk, &sndvoltrackbar);
    setTabOrder(&sndvoltrackbar, &screenreaderchk);
    // The echo's choices after the present controls, as one stop that the
    // arrows move within.
    setTabOrder(&screenreaderchk, &echoitems.front());
    setTabOrder(&echoitems.back(), &okbitbtn);
    setTabOrder(&okbitbtn, &cancelbitbtn);
    setModal(true);

    connect(&okbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(&cancelbitbtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(&sndvoltrackbar, &QSlider::valueChanged, this, &TForm5::sndvoltrackbarChange);
    connect(&ulvorasoundschk, &QCheckBox::toggled, this, [this] { ulvorasoundschkClick(); });
    connect(&screenreaderchk, &QCheckBox::toggled, this, [this] { screenreaderchkClick(); });
    clock_.start();
    sndvoltrackbar.installEventFilter(this);
    FormCreate();
}

// Holding an arrow key, the keyboard repeats it faster than a step's tone
// lasts, and each repeat waits in the queue behind the tone before it: the
// slider would go on stepping and sounding long after the key was let go.
// So a repeat made while the last step's tone still sounded is dropped: the
// slider steps as fast as its tones allow and stops with the key.
bool TForm5::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &sndvoltrackbar && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat() && stalerepeat(key->timestamp())) return true;
        step_ = {key->timestamp(), clock_.elapsed(), clock_.elapsed()};
    }
    return QDialog::eventFilter(watched, event);
}

bool TForm5::stalerepeat(std::uint64_t date) const {
    if (date == 0 || step_.date == 0) return false;
    // The tone ended this long after the step's key was made, at the least
    // (the key may have waited before its step began).
    const qint64 lasted = std::max<qint64>(0, step_.toneended - step_.began);
    return datedbefore(date, step_.date + static_cast<std::uint64_t>(lasted));
}

void TForm5::buildechogroup() {
    echogroup.setObjectName("echogroup");
    echogroup.setLayout(&echolayout_);
    for (int index = 0; index < kEchoModeCount; ++index) {
        QRadioButton& item = echoitems[static_cast<std::size_t>(index)];
        item.setObjectName("echoitem" + QString::number(index));
        item.setParent(&echogroup);
        echolayout_.addWidget(&item);
        echochoice_.addButton(&item, index);
    }
    echoitems.front().setChecked(true);
    layout_.addWidget(&echogroup);
}

void TForm5::FormCreate() {
    setWindowTitle(qtext(machine_.getstring(21)));
    voicecheckbox.setText(qtext(machine_.getstring(22)));
    ulvorasoundschk.setText(qtext(machine_.getstring(39)));
    sndvolstatic.setText(qtext(machine_.getstring(28)));
    screenreaderchk.setText(qtext(owntext(OwnText::ScreenReader, machine_.languagebase)));
    echogroup.setTitle(qtext(owntext(OwnText::EchoGroup, machine_.languagebase)));
    for (std::size_t index = 0; index < echoitems.size(); ++index)
        echoitems[index].setText(qtext(owntext(kEchoCaptions[index], machine_.languagebase)));
    okbitbtn.setText(qtext(machine_.getstring(7)));
    cancelbitbtn.setText(qtext(machine_.getstring(8)));
    nameaccessibly(*this);
}

void TForm5::sndvoltrackbarChange(int position) {
    machine_.sndvolume = volumefor(position);
    // Only the user, moving the slider in the open dialog, hears the tone.
    if (!isActiveWindow()) return;
    machine_.sound({kTestNote}, kTestDuration, kTestOctave);
    step_.toneended = clock_.elapsed();
}

void TForm5::ulvorasoundschkClick() {
    sndvoltrackbar.setEnabled(ulvorasoundschk.isChecked());
}

// Takes effect at once, before the box's new state is announced: ticked,
// the screen reader confirms it and the program's voice keeps quiet;
// unticked, the program's voice is back and says so itself.
void TForm5::screenreaderchkClick() {
    machine_.interfacespeech.screenreader = screenreaderchk.isChecked();
}

bool TForm5::soundssubmenuClick() {
    const bool screenreader = machine_.interfacespeech.screenreader;
    screenreaderchk.setChecked(screenreader);
    voicecheckbox.setChecked(machine_.voiceallowed);
    ulvorasoundschk.setChecked(machine_.ulvorasounds);
    sndvoltrackbar.setValue(positionfor(machine_.sndvolume));
    sndvoltrackbar.setEnabled(machine_.ulvorasounds);
    echoitems[static_cast<std::size_t>(echomode)].setChecked(true);
    const int remembered = machine_.sndvolume;

    voicecheckbox.setFocus();
    const bool confirmed = exec() == QDialog::Accepted;
    if (QWidget* owner = parentWidget()) owner->activateWindow();
    if (!confirmed) {
        machine_.sndvolume = remembered;
        machine_.interfacespeech.screenreader = screenreader;
        return false;
    }

    if (voicecheckbox.isChecked() && !machine_.voiceallowed) {
        const bool turnedon = turnvoiceon && turnvoiceon();
        if (!turnedon) {
            voicecheckbox.setChecked(false);
            machine_.host.showMessage(machine_.getstring(40));
        }
    }
    machine_.voiceallowed = voicecheckbox.isChecked();
    machine_.ulvorasounds = ulvorasoundschk.isChecked();
    echomode = echomodeof(echochoice_.checkedId());
    return true;
}

}  // namespace ulvora
