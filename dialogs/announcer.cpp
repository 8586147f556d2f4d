#include "dialogs/announcer.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <array>
#include <optional>
#include <utility>

#include "l10n/owntexts.h"
#include "platform/accessiblenames.h"
#include "platform/qttext.h"
#include "runtime/machine.h"

namespace ulvora {
namespace {

enum class Value {
    None,
    State,     // on or off: the two state words
    Position,  // a slider's position
};

// A kind of control and the words that say it; the first row whose kind the
// control is (or derives from) applies.
struct Role {
    const QMetaObject* kind;
    OwnText role;
    Value value;
    OwnText on;
    OwnText off;
};

const std::array<Role, 4> kRoles = {{
    {&QRadioButton::staticMetaObject, OwnText::RoleRadioButton, Value::State,
     OwnText::StateSelected, OwnText::StateNotSelected},
    {&QCheckBox::staticMetaObject, OwnText::RoleCheckBox, Value::State, OwnText::StateChecked,
     OwnText::StateNotChecked},
    {&QAbstractButton::staticMetaObject, OwnText::RoleButton, Value::None, {}, {}},
    {&QAbstractSlider::staticMetaObject, OwnText::RoleSlider, Value::Position, {}, {}},
}};

std::optional<Role> roleof(const QWidget& control) {
    for (const Role& role : kRoles)
        if (control.metaObject()->inherits(role.kind)) return role;
    return std::nullopt;
}

QString buddycaption(const QWidget& control) {
    for (const QLabel* label : control.window()->findChildren<QLabel*>())
        if (label->buddy() == &control) return withoutaccelerator(label->text());
    return {};
}

// A radio button is named by its group, then by itself.
QString nameof(const QWidget& control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        QString name = withoutaccelerator(button->text());
        const auto* group = qobject_cast<const QGroupBox*>(control.parentWidget());
        if (qobject_cast<const QRadioButton*>(&control) != nullptr && group != nullptr &&
            !group->title().isEmpty())
            name = withoutaccelerator(group->title()) + ", " + name;
        return name;
    }
    const QString buddy = buddycaption(control);
    return buddy.isEmpty() ? control.accessibleName() : buddy;
}

std::string valueof(const QWidget& control, const Role& role, int languagebase) {
    switch (role.value) {
        case Value::State:
            return owntext(
                static_cast<const QAbstractButton&>(control).isChecked() ? role.on : role.off,
                languagebase);
        case Value::Position:
            return std::to_string(static_cast<const QAbstractSlider&>(control).value());
        case Value::None:
            break;
    }
    return {};
}

void append(std::string& said, const std::string& part) {
    if (part.empty()) return;
    if (!said.empty()) said += ", ";
    said += part;
}

// The lines a message box says after its title: its text, then its
// informative text when it has one.
std::vector<std::string> messageboxbody(const QMessageBox& box) {
    std::vector<std::string> lines{machinetext(box.text())};
    if (!box.informativeText().isEmpty()) lines.push_back(machinetext(box.informativeText()));
    return lines;
}

}  // namespace

std::string controlannouncement(const QWidget& control, int languagebase) {
    std::string said = machinetext(nameof(control));
    const std::optional<Role> role = roleof(control);
    if (!role) return said;
    append(said, owntext(role->role, languagebase));
    append(said, valueof(control, *role, languagebase));
    return said;
}

std::string changeannouncement(const QWidget& control, int languagebase) {
    const std::optional<Role> role = roleof(control);
    return role ? valueof(control, *role, languagebase) : std::string();
}

// --- Announcer ----------------------------------------------------------------

DialogVoice MachineDialogVoice::operator()() const {
    Machine& machine = machine_;
    return {[&machine](const std::string& text) { machine.interfacespeech.speaknowait(text); },
            [&machine] { machine.speech.stopspeech(); }, machine.languagebase};
}

Announcer::Announcer(Machine& machine, QDialog& dialog, Body body)
    : Announcer(MachineDialogVoice(machine), dialog, std::move(body)) {}

Announcer::Announcer(std::function<DialogVoice()> voice, QDialog& dialog, Body body)
    : voice_(std::move(voice)), dialog_(dialog), body_(std::move(body)) {
    dialog_.installEventFilter(this);
}

bool Announcer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            // Shown again by the window system (restored): not a new opening.
            if (watched == &dialog_ && !event->spontaneous()) opening();
            break;
        case QEvent::Hide:
            if (watched == &dialog_ && !event->spontaneous()) closed();
            break;
        case QEvent::KeyPress:
            if (firstreceiver(watched)) {
                if (const DialogVoice voice = voice_(); voice.silence) voice.silence();
            }
            break;
        case QEvent::FocusIn:
            entered(watched);
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

// A key not taken by the control goes on to the controls around it: the
// speech is cut once, where the key arrives first.
bool Announcer::firstreceiver(const QObject* watched) const {
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != &dialog_) return watched == &dialog_;
    return watched == focus;
}

void Announcer::attach() {
    for (QWidget* control : dialog_.findChildren<QWidget*>())
        if (!followed_.contains(control)) follow(*control);
}

void Announcer::follow(QWidget& control) {
    followed_.insert(&control);
    connect(&control, &QObject::destroyed, this,
            [this, gone = static_cast<const QObject*>(&control)] { followed_.erase(gone); });
    control.installEventFilter(this);
    if (auto* button = qobject_cast<QAbstractButton*>(&control); button && button->isCheckable())
        connect(button, &QAbstractButton::toggled, this,
                [this, button](bool on) { changed(*button, on); });
    if (auto* slider = qobject_cast<QAbstractSlider*>(&control))
        connect(slider, &QAbstractSlider::valueChanged, this,
                [this, slider] { changed(*slider, true); });
}

void Announcer::opening() {
    attach();
    closed();
    // After the showing is done: the dialog gives the focus to its control
    // only once it is visible.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!dialog_.isVisible() || opened_) return;
            say(machinetext(dialog_.windowTitle()));
            if (body_)
                for (const std::string& line : body_()) say(line);
            QWidget* focus = dialog_.focusWidget();
            if (focus != nullptr && focus != &dialog_) {
                say(controlannouncement(*focus, languagebase()));
                entered_ = focus;
            }
            opened_ = true;
        },
        Qt::QueuedConnection);
}

void Announcer::closed() {
    opened_ = false;
    entered_ = nullptr;
    focuschange_ = nullptr;
    valuechange_ = nullptr;
}

void Announcer::entered(QObject* watched) {
    auto* control = qobject_cast<QWidget*>(watched);
    if (!opened_ || control == nullptr || control == &dialog_ || control == entered_) return;
    entered_ = control;
    focuschange_ = control;
    post();
}

void Announcer::changed(QWidget& control, bool on) {
    if (!opened_ || !dialog_.isVisible()) return;
    // A radio button let go: the one chosen says the change.
    if (!on && qobject_cast<QRadioButton*>(&control) != nullptr) return;
    valuechange_ = &control;
    post();
}

void Announcer::post() {
    if (posted_) return;
    posted_ = true;
    QMetaObject::invokeMethod(
        this, [this] { flush(); }, Qt::QueuedConnection);
}

// A key may move the focus and change a value at once (an arrow key in a
// group of radio buttons): the control entered is said whole, with its new
// value, and a change elsewhere after it.
void Announcer::flush() {
    posted_ = false;
    const QPointer<QWidget> focus = std::exchange(focuschange_, nullptr);
    const QPointer<QWidget> change = std::exchange(valuechange_, nullptr);
    if (!opened_) return;
    if (focus) say(controlannouncement(*focus, languagebase()));
    if (change && change != focus) say(changeannouncement(*change, languagebase()));
}

void Announcer::say(const std::string& text) {
    if (text.empty()) return;
    if (const DialogVoice voice = voice_(); voice.say) voice.say(text);
}

int Announcer::languagebase() const {
    return voice_().languagebase;
}

// --- MessageBoxAnnouncer ----------------------------------------------------------

MessageBoxAnnouncer::MessageBoxAnnouncer(Machine& machine)
    : MessageBoxAnnouncer(MachineDialogVoice(machine)) {}

MessageBoxAnnouncer::MessageBoxAnnouncer(std::function<DialogVoice()> voice)
    : voice_(std::move(voice)) {
    QCoreApplication::instance()->installEventFilter(this);
}

MessageBoxAnnouncer::~MessageBoxAnnouncer() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool MessageBoxAnnouncer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || boxes_.contains(watched))
        return QObject::eventFilter(watched, event);
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box == nullptr) return QObject::eventFilter(watched, event);
    // Installed now, the box's own announcer still sees this showing: the
    // application's filters run before the object's.
    boxes_.emplace(
        box, std::make_unique<Announcer>(voice_, *box, [box] { return messageboxbody(*box); }));
    connect(box, &QObject::destroyed, this, [this, box] { boxes_.erase(box); });
    return QObject::eventFilter(watched, event);
}

}  // namespace ulvora
