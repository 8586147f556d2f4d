#include "dialogs/voicedialog.h"

#include <QByteArray>
#include <QEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <exception>
#include <utility>

#include "app/settings.h"
#include "l10n/cp1250.h"
#include "platform/accessiblenames.h"
#include "platform/qttext.h"

namespace ulvora {
namespace {

// The sliders start like this and keep it until a voice is selected.
constexpr int kInitialMaximum = 10;
constexpr int kLineStep = 1;
constexpr int kPageStep = 2;
// The item's own bytes, kept beside its shown text: a name must reach the
// settings file and the voice exactly as the engine gave it.
constexpr int kNameRole = Qt::UserRole;
constexpr std::size_t kModeNameLength = 262;

// One slider: its label, what the engine gives it, and its change handler.
struct SliderRole {
    QSlider TForm4::*slider;
    QLabel TForm4::*label;
    int caption;  // string number of the label
    AttributeRange Speech::*range;
    bool volumebits;  // holds bits 8 to 15 of the engine's 32-bit value
    void (TForm4::*change)();
};

// In the order selectvoice sets them: speed, pitch, volume.
const std::array<SliderRole, 3> kSliders = {{
    {&TForm4::speedtb, &TForm4::speedstatic, 14, &Speech::speedrange, false,
     &TForm4::speedtbChange},
    {&TForm4::pitchtb, &TForm4::pitchstatic, 13, &Speech::pitchrange, false,
     &TForm4::pitchtbChange},
    {&TForm4::volumetb, &TForm4::volumestatic, 15, &Speech::volumerange, true,
     &TForm4::volumetbChange},
}};

int sliderposition(std::uint32_t engine, bool volumebits) {
    if (volumebits) return static_cast<int>((engine >> 8) & 0xFFU);
    return static_cast<int>(std::min<std::uint32_t>(engine, INT_MAX));
}

}  // namespace

TForm4::TForm4(Machine& machine, Speech& speech, SettingsSaver& settings, QWidget* parent)
    : QDialog(parent), machine_(machine), speech_(speech), settings_(settings) {
    buildlayout();
    speech_.onvoiceselected = [this] { takeengineranges(); };
    FormCreate();
    nameaccessibly(*this);
}

TForm4::~TForm4() {
    speech_.onvoiceselected = nullptr;
}

void TForm4::buildlayout() {
    setObjectName("TForm4");
    voicelist.setObjectName("voicelist");
    voicestatic.setObjectName("voicestatic");
    pitchtb.setObjectName("pitchtb");
    pitchstatic.setObjectName("pitchstatic");
    speedtb.setObjectName("speedtb");
    speedstatic.setObjectName("speedstatic");
    volumetb.setObjectName("volumetb");
    volumestatic.setObjectName("volumestatic");
    vyberhlasbitbtn.setObjectName("vyberhlasbitbtn");
    closebitbtn.setObjectName("closebitbtn");

    voicestatic.setBuddy(&voicelist);
    for (const SliderRole& role : kSliders) {
        QSlider& slider = this->*role.slider;
        slider.setOrientation(Qt::Horizontal);
        slider.setRange(0, kInitialMaximum);
        slider.setValue(0);
        slider.setSingleStep(kLineStep);
        slider.setPageStep(kPageStep);
        slider.setTickPosition(QSlider::TicksBelow);
        slider.setTickInterval(1);
        slider.setEnabled(false);
        (this->*role.label).setBuddy(&slider);
        (this->*role.label).setEnabled(false);
        connect(&slider, &QSlider::valueChanged, this,
                [this, change = role.change] { (this->*change)(); });
    }

    vyberhlasbitbtn.setDefault(true);
    connect(&vyberhlasbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(&closebitbtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(&voicelist, &QListWidget::currentRowChanged, this, [this] { voicelistClick(); });

    controls_.addWidget(&voicestatic, 0, 0);
    controls_.addWidget(&voicelist, 1, 0, 1, 2);
    controls_.addWidget(&pitchstatic, 2, 0);
    controls_.addWidget(&pitchtb, 2, 1);
    controls_.addWidget(&speedstatic, 3, 0);
    controls_.addWidget(&speedtb, 3, 1);
    controls_.addWidget(&volumestatic, 4, 0);
    controls_.addWidget(&volumetb, 4, 1);
    buttons_.addWidget(&vyberhlasbitbtn);
    buttons_.addWidget(&closebitbtn);
    layout_.addLayout(&controls_);
    layout_.addLayout(&buttons_);
    setLayout(&layout_);

    setTabOrder(&voicelist, &pitchtb);
    setTabOrder(&pitchtb, &speedtb);
    setTabOrder(&speedtb, &volumetb);
    setTabOrder(&volumetb, &vyberhlasbitbtn);
    setTabOrder(&vyberhlasbitbtn, &closebitbtn);
    for (QWidget* control : std::initializer_list<QWidget*>{
             &voicelist, &pitchtb, &speedtb, &volumetb, &vyberhlasbitbtn, &closebitbtn})
        control->installEventFilter(this);
    setModal(true);
}

void TForm4::FormCreate() {
    speech_.connectvoice5();
    setWindowTitle(qtext(machine_.getstring(11)));
    voicestatic.setText(qtext(machine_.getstring(12)));
    for (const SliderRole& role : kSliders)
        (this->*role.label).setText(qtext(machine_.getstring(role.caption)));
    vyberhlasbitbtn.setText(qtext(machine_.getstring(16)));
    closebitbtn.setText(qtext(machine_.getstring(17)));
    // The main window read it before this dialog existed; the settings file
    // is the one truth.
    machine_.voiceallowed = readspeechallowed(settings_.file());
    if (machine_.voiceallowed) enumvoices();
}

// --- The voice list --------------------------------------------------------

void TForm4::enumvoices() {
    {
        // Filling and highlighting are the program's doing, not the user's:
        // the mode is stored once, below.
        const QSignalBlocker quiet(voicelist);
        voicelist.clear();
        if (speech_.ttsenum == nullptr) return;
        const std::vector<TTSMODEINFO> modes = speech_.modes();
        for (const TTSMODEINFO& mode : modes) {
            const std::string name = mode.szModeName.substr(0, kModeNameLength);
            voicelist.addItem(qtext(name));
            voicelist.item(voicelist.count() - 1)
                ->setData(kNameRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
        }
        const std::optional<std::size_t> standard = defaultvoice(modes);
        if (!standard) return;
        voicelist.setCurrentRow(static_cast<int>(*standard));
    }
    voicelistClick();
}

void TForm4::highlight(int row) {
    const QSignalBlocker quiet(voicelist);
    voicelist.setCurrentRow(row);
}

std::string TForm4::itemtext(int row) const {
    const QListWidgetItem* item = voicelist.item(row);
    if (item == nullptr) return {};
    return item->data(kNameRole).toByteArray().toStdString();
}

std::string TForm4::highlightedtext() const {
    return itemtext(voicelist.currentRow());
}

void TForm4::voicelistClick() {
    if (speech_.ttsenum == nullptr) return;
    const int row = voicelist.currentRow();
    if (row < 0) return;
    const bool active = isActiveWindow();
    if (active) resetwhenactive();
    ITTSEnum& modes = *speech_.ttsenum;
    modes.Reset();
    TTSMODEINFO mode;
    for (int fetched = 0; fetched <= row; ++fetched)
        if (!modes.Next(mode)) return;  // the engine lost voices since the list was filled
    speech_.voicemode = std::move(mode);
    if (active) machine_.interfacespeech.speaknowait(itemtext(row));
}

// --- Settings ----------------------------------------------------------------

VoiceSettings TForm4::chosenvoice() const {
    VoiceSettings voice = savedvoice();
    voice.person = highlightedtext();
    // The sliders hold the engine's values only once a voice was selected
    // (which enables them); before, their zeros would save a mute voice.
    if (speedtb.isEnabled()) {
        voice.pitch = pitchtb.value();
        voice.speed = speedtb.value();
        voice.volume = volumetb.value();
    }
    return voice;
}

bool TForm4::savevoice(const VoiceSettings& voice, bool positions) {
    const bool saved = settings_.save([&voice, positions](SettingsFile& settings) {
        if (positions) {
            ::ulvora::writevoicesettings(settings, voice);
        } else {
            writevoiceperson(settings, voice.person);
        }
    });
    if (saved) {
        unsaved_.reset();
    } else {
        unsaved_ = voice;
    }
    return saved;
}

bool TForm4::writevoicesettings() {
    return savevoice(chosenvoice(), speedtb.isEnabled());
}

VoiceSettings TForm4::savedvoice() const {
    return unsaved_ ? *unsaved_ : ::ulvora::readvoicesettings(settings_.file());
}

bool TForm4::turnvoiceon() {
    if (!speech_.ttsenum) return false;
    enumvoices();
    if (applysaved(savedvoice()) == Saved::Applied) {
        standin_ = false;
        return true;
    }
    if (!speech_.voicemode) return true;  // an engine without voices
    speech_.selectvoice();
    // Saved now: the user's choice from here on.
    standin_ = false;
    writevoicesettings();
    return true;
}

void TForm4::readvoicesettings() {
    applyvoice(savedvoice());
}

void TForm4::applyvoice(const VoiceSettings& voice) {
    if (!machine_.voiceallowed) return;
    if (applysaved(voice) == Saved::Missing) missingvoice(voice.person);
}

void TForm4::speakfromstart() {
    if (!machine_.voiceallowed || !speech_.ttsenum || speech_.ttscentral) return;
    // A saved voice the engine lacks: the list still highlights its default,
    // which speaks meanwhile; nothing is saved, and the run (or the Voice
    // item) reports the missing voice as before.
    const Saved saved = applysaved(savedvoice());
    if (saved == Saved::Applied) return;
    speech_.selectvoice();
    standin_ = saved == Saved::Missing;
}

TForm4::Saved TForm4::applysaved(const VoiceSettings& saved) {
    if (saved.person.empty()) return Saved::None;
    // No engine at all: a saved voice cannot be missing from a list that no
    // engine filled.
    if (!speech_.ttsenum) return Saved::None;
    const QString wanted = qtext(saved.person);
    int row = -1;
    for (int i = 0; i < voicelist.count() && row < 0; ++i)
        if (voicelist.item(i)->text().compare(wanted, Qt::CaseInsensitive) == 0) row = i;
    if (row < 0) return Saved::Missing;
    highlight(row);
    voicelistClick();
    speech_.selectvoice();
    // Clamped to the ranges the voice just gave; a slider that moves sends
    // its tag through its change handler.
    pitchtb.setValue(saved.pitch);
    speedtb.setValue(speedposition(saved.speed));
    volumetb.setValue(saved.volume);
    return Saved::Applied;
}

int TForm4::speedposition(int saved) const {
    const ITTSAttributes* attributes = speech_.ttsattributes;
    if (saved <= speedtb.maximum() || attributes == nullptr) return saved;
    int nearest = speedtb.minimum();
    for (int p = speedtb.minimum(); p <= speedtb.maximum(); ++p) {
        const auto words = [attributes](int position) {
            return static_cast<long long>(
                attributes->SpeedWordsPerMinute(static_cast<std::uint32_t>(position)));
        };
        if (std::llabs(words(p) - saved) < std::llabs(words(nearest) - saved)) nearest = p;
    }
    return nearest;
}

void TForm4::missingvoice(const std::string& person) {
    machine_.host.showMessage(machine_.getstring(43) + " " + person);
    // Every way out of the program keeps the user's memory image.
    try {
        machine_.saveram();
    } catch (const std::exception& error) {
        // Ending anyway: the message says what was lost.
        machine_.host.showMessage(fromUtf8(error.what()));
    }
    machine_.host.endProcess(0);
}

// --- Sliders -----------------------------------------------------------------

void TForm4::takeengineranges() {
    for (const SliderRole& role : kSliders) {
        const AttributeRange& range = speech_.*role.range;
        QSlider& slider = this->*role.slider;
        if (!range.supported) continue;
        slider.setMaximum(sliderposition(range.maximum, role.volumebits));
        slider.setMinimum(sliderposition(range.minimum, role.volumebits));
        slider.setValue(sliderposition(range.current, role.volumebits));
        if (!role.volumebits)
            slider.setTickInterval(sliderposition((range.maximum - range.minimum) / 10, false));
    }
    // Enabled even for an attribute the engine lacks: the user finds the
    // slider, it only does nothing.
    for (const SliderRole& role : kSliders) {
        (this->*role.slider).setEnabled(true);
        (this->*role.label).setEnabled(true);
    }
}

void TForm4::sendslider(const QSlider& slider, const char* tag, int scale) {
    const int position = slider.value();
    if (speech_.ttscentral != nullptr)
        speech_.sendtag(tag + std::to_string(static_cast<long long>(position) * scale) + "\\");
    if (isActiveWindow()) machine_.interfacespeech.speaknowait(spokenvalue(slider));
}

std::string TForm4::spokenvalue(const QSlider& slider) const {
    const int position = slider.value();
    if (&slider == &speedtb && speech_.ttsattributes != nullptr && position >= 0)
        return std::to_string(
            speech_.ttsattributes->SpeedWordsPerMinute(static_cast<std::uint32_t>(position)));
    return std::to_string(position);
}

std::optional<VoiceStep> TForm4::stepvalue(VoiceValue value, int direction) {
    // A tenth of the slider's 0 to 255 is too coarse near the quiet end:
    // seventeen steps from full volume to silence.
    constexpr int kVolumeStep = 15;
    QSlider& slider = value == VoiceValue::speed ? speedtb : volumetb;
    // Saving a step would put the stand-in over the user's missing voice.
    if (!slider.isEnabled() || speech_.ttscentral == nullptr || standin_) return std::nullopt;
    const int step = value == VoiceValue::speed ? 1 : kVolumeStep;
    VoiceStep stepped;
    stepped.atedge =
        direction > 0 ? slider.value() >= slider.maximum() : slider.value() <= slider.minimum();
    if (!stepped.atedge) {
        // The change handler sends the value to the engine.
        slider.setValue(
            std::clamp(slider.value() + direction * step, slider.minimum(), slider.maximum()));
    }
    stepped.said =
        value == VoiceValue::speed
            ? owntext(OwnText::VoiceSpeedWords, machine_.languagebase, {spokenvalue(speedtb)})
            : owntext(OwnText::VoiceVolume, machine_.languagebase,
                      {std::to_string(volumetb.value())});
    return stepped;
}

void TForm4::pitchtbChange() {
    sendslider(pitchtb, "\\Pit=", 1);
}

void TForm4::speedtbChange() {
    sendslider(speedtb, "\\Spd=", 1);
}

void TForm4::volumetbChange() {
    // The slider holds bits 8 to 15 of the engine's volume.
    sendslider(volumetb, "\\Vol=", 256);
}

// --- Announcements -------------------------------------------------------------

void TForm4::resetwhenactive() {
    if (isActiveWindow() && speech_.ttscentral != nullptr) speech_.ttscentral->AudioReset();
}

void TForm4::announce(const std::string& text) {
    resetwhenactive();
    machine_.interfacespeech.speaknowait(text);
}

std::string TForm4::caption(const QWidget& control) const {
    // Read as it is shown, without the accelerator's marker.
    if (const auto* button = qobject_cast<const QPushButton*>(&control))
        return machinetext(withoutaccelerator(button->text()));
    for (const QLabel* label : {&voicestatic, &pitchstatic, &speedstatic, &volumestatic})
        if (label->buddy() == &control) return machinetext(withoutaccelerator(label->text()));
    return {};
}

void TForm4::voicelistEnter() {
    if (!voiceannounced) return;
    announce(caption(voicelist) + " " + highlightedtext());
}

void TForm4::pitchtbEnter() {
    announce(caption(pitchtb) + " " + std::to_string(pitchtb.value()));
}

void TForm4::speedtbEnter() {
    announce(caption(speedtb) + " " + spokenvalue(speedtb));
}

void TForm4::volumetbEnter() {
    announce(caption(volumetb) + " " + std::to_string(volumetb.value()));
}

void TForm4::vyberhlasbitbtnEnter() {
    announce(caption(vyberhlasbitbtn));
}

void TForm4::closebitbtnEnter() {
    announce(caption(closebitbtn));
}

void TForm4::FormActivate() {
    machine_.interfacespeech.speaknowait(machine_.getstring(11));
    machine_.interfacespeech.speaknowait(caption(voicelist) + " " + highlightedtext());
    voiceannounced = true;
}

void TForm4::FormClose() {
    voiceannounced = false;
}

void TForm4::done(int result) {
    FormClose();
    entered_ = nullptr;
    QDialog::done(result);
}

// The opening announcement and the focus announcements speak and wait, so
// they run as events of their own rather than inside Qt's showing,
// activation and focus changes. Whether the voice list was entered before
// the dialog had announced itself is decided when the focus arrives.
void TForm4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // the window system showing it again
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible()) FormActivate();
        },
        Qt::QueuedConnection);
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusIn || watched == entered_) {
        return QDialog::eventFilter(watched, event);
    }
    struct Entry {
        QWidget* control;
        void (TForm4::*enter)();
    };
    const std::array<Entry, 6> entries = {{{&voicelist, &TForm4::voicelistEnter},
                                           {&pitchtb, &TForm4::pitchtbEnter},
                                           {&speedtb, &TForm4::speedtbEnter},
                                           {&volumetb, &TForm4::volumetbEnter},
                                           {&vyberhlasbitbtn, &TForm4::vyberhlasbitbtnEnter},
                                           {&closebitbtn, &TForm4::closebitbtnEnter}}};
    for (const Entry& entry : entries) {
        if (entry.control != watched) continue;
        // The first focus after opening comes with the window's activation,
        // which the window system may deliver late; either way the opening
        // announcement says the list, and saying it again would be noise.
        const bool opening = entered_ == nullptr || !voiceannounced;
        entered_ = entry.control;
        QMetaObject::invokeMethod(
            this,
            [this, enter = entry.enter, control = entry.control, opening] {
                if (!isVisible() || entered_ != control) return;
                if (control == &voicelist && opening) return;
                (this->*enter)();
            },
            Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

// --- The Voice menu item ---------------------------------------------------------

void TForm4::preparevoice() {
    if (machine_.voiceallowed) readvoicesettings();
    // With the system voice in use, voiceready is set although no engine
    // voice was ever selected: the sliders would stand at 0.
    if (speech_.ttscentral != nullptr || !machine_.voiceallowed || !speech_.voicemode) return;
    speech_.selectvoice();
    writevoicesettings();
    readvoicesettings();
}

void TForm4::VoicesubmenuClick(QWidget& mainwindow) {
    if (!machine_.voiceallowed) {
        machine_.host.showMessage(machine_.getstring(18));
        return;
    }
    // With no voice ready, the saved one is applied before anything is
    // written: saving the merely highlighted voice first would overwrite the
    // user's saved choice with the list's default.
    if (speech_.voiceready && speech_.ttscentral == nullptr) {
        // The system voice is in use and no engine voice was ever selected:
        // the saved one, or the highlighted one with the engine's values, so
        // that the sliders never stand at 0.
        preparevoice();
    } else {
        if (!speech_.voiceready) preparevoice();
        readvoicesettings();
    }
    voicelist.setFocus();
    const bool chosen = exec() == QDialog::Accepted;
    // Keys go to the main window again; some platforms leave no window
    // active once a modal dialog has closed.
    mainwindow.activateWindow();
    if (chosen) {
        // Applied as it is saved, and said, before the file is written.
        const VoiceSettings voice = chosenvoice();
        const bool positions = speedtb.isEnabled();
        applyvoice(voice);
        machine_.interfacespeech.speaknowait(machine_.getstring(19));
        savevoice(voice, positions);
    } else {
        machine_.interfacespeech.speaknowait(machinetext(mainwindow.windowTitle()));
    }
}

}  // namespace ulvora
