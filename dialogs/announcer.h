// Dialogs that speak for themselves, for users who cannot see them.
//
// A dialog says its title when it opens, then what it has to tell (a
// message's text), then the control that has the focus with its role and
// value. Each control says its name, role and value when it gets the focus
// ("Sound volume, slider, 80"); a change (a box ticked, a radio button
// chosen, a slider moved) says the new value. Every key pressed in the dialog
// silences the speech first, so the next announcement is never late.
//
// Normally all of it is the interface's speech (Machine::interfacespeech):
// with a screen reader running, that reader says the dialogs and this stays
// quiet. A box shown while the machine's voice cannot be heard (before the
// main window exists, or with no sound output or voice engine) speaks
// through a DialogVoice of its own.
//
// Nothing here waits for speech: everything is handed over with speaknowait,
// from an event of its own after Qt's focus change or the key's handling is
// done, so one key gives one announcement reflecting where it left the
// dialog. Role and state words are the program's own texts, in the machine's
// current language.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QDialog;
class QEvent;

namespace ulvora {

class Machine;

// Where a dialog's words go: said without waiting, silenced by a key, in the
// language of `languagebase` (Windows-1250 texts).
struct DialogVoice {
    std::function<void(const std::string&)> say;
    std::function<void()> silence;
    int languagebase = 0;
};

// The machine's interface speech, cut by the machine's stopspeech; the
// language is read at each use, as it may change while the program runs.
class MachineDialogVoice {
  public:
    explicit MachineDialogVoice(Machine& machine) : machine_(machine) {}
    DialogVoice operator()() const;

  private:
    Machine& machine_;
};

// What a control says when it gets the focus: its name, role and value, in
// the language of `languagebase` (Windows-1250), e.g. "Language, English,
// radio button, selected"; its caption read without the accelerator marker.
std::string controlannouncement(const QWidget& control, int languagebase);
// What a control says when its value changes: the value alone ("checked",
// "80"); empty for a control without a value.
std::string changeannouncement(const QWidget& control, int languagebase);

class Announcer final : public QObject {
    Q_OBJECT

  public:
    // The lines said after the title when the dialog opens (Windows-1250).
    using Body = std::function<std::vector<std::string>()>;

    // Speaks through `machine.speech` for as long as both live. Controls the
    // dialog has when it is shown are followed from then on.
    Announcer(Machine& machine, QDialog& dialog, Body body = {});
    // Speaks through the voice that `voice` gives at each announcement.
    Announcer(std::function<DialogVoice()> voice, QDialog& dialog, Body body = {});

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void attach();
    void follow(QWidget& control);
    void opening();
    void closed();
    void entered(QObject* watched);
    void changed(QWidget& control, bool on);
    void post();
    void flush();
    bool firstreceiver(const QObject* watched) const;
    void say(const std::string& text);
    int languagebase() const;

    std::function<DialogVoice()> voice_;
    QDialog& dialog_;
    Body body_;
    std::set<const QObject*> followed_;
    // Opened: the opening announcement has been said; until then the focus
    // and changes the opening itself brings say nothing.
    bool opened_ = false;
    bool posted_ = false;
    // The control last announced: a control announces itself when the focus
    // moves to it, not when its window is activated again.
    QPointer<QWidget> entered_;
    QPointer<QWidget> focuschange_;
    QPointer<QWidget> valuechange_;
};

// Makes every message box of the program speak as the dialogs do: its title,
// its text, then its button. Follows the boxes through an event filter on
// the application, so the code that shows a box needs to know nothing of it.
class MessageBoxAnnouncer final : public QObject {
    Q_OBJECT

  public:
    explicit MessageBoxAnnouncer(Machine& machine);
    // Speaks through the voice that `voice` gives as each box opens.
    explicit MessageBoxAnnouncer(std::function<DialogVoice()> voice);
    ~MessageBoxAnnouncer() override;
    MessageBoxAnnouncer(const MessageBoxAnnouncer&) = delete;
    MessageBoxAnnouncer& operator=(const MessageBoxAnnouncer&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<DialogVoice()> voice_;
    std::map<const QObject*, std::unique_ptr<Announcer>> boxes_;
};

}  // namespace ulvora
