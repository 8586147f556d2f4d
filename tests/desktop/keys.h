// Key sequences typed into the real windows, and speech and sounds recorded
// in one list in the order they happen.
#pragma once

#include <QTest>
#include <QWindow>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "l10n/cp1250.h"

namespace ulvora::testing {

// What was said and played, in order (UTF-8): "key:a" (speakkey),
// "say:text" (speakandwait), "now:text" (speaknowait), "click2", "beep",
// "keytone:a" (a key's tone without its name), "sound:<wave>@<rate>/<ms>"
// (a note started).
struct EventLog {
    std::vector<std::string> events;
    int stops = 0;  // stopspeech
    void clear() {
        events.clear();
        stops = 0;
    }
};

class LoggingSpeech final : public SpeechOutput {
  public:
    explicit LoggingSpeech(EventLog& log) : log_(log) {}
    void speakandwait(const std::string& text) override {
        log_.events.push_back("say:" + toUtf8(text));
    }
    void speaknowait(const std::string& text) override {
        log_.events.push_back("now:" + toUtf8(text));
    }
    void speakkey(const std::string& text) override {
        log_.events.push_back("key:" + toUtf8(text));
    }
    void stopspeech() override { ++log_.stops; }
    void setpitch(double) override {}
    void keytone(const std::string& text) override {
        log_.events.push_back("keytone:" + toUtf8(text));
    }

  private:
    EventLog& log_;
};

class LoggingSounds final : public SoundDevice {
  public:
    explicit LoggingSounds(EventLog& log) : log_(log) {}
    bool hasWave(const std::string&) const override { return true; }
    void startNotes(const std::vector<LoopedNote>& notes, int, int durationMs) override {
        for (const LoopedNote& note : notes) {
            log_.events.push_back("sound:" + note.wave + "@" +
                                  std::to_string(static_cast<int>(note.rate)) + "/" +
                                  std::to_string(durationMs));
        }
    }
    void stopNotes(const std::vector<std::string>&) override {}
    void playOnceAndWait(const std::string& wave, int) override { log_.events.push_back(wave); }

  private:
    EventLog& log_;
};

// A desktop whose speech and sounds go to one log.
struct LoggedDesktop {
    explicit LoggedDesktop(DesktopSetup setup = {}) : d(withsounds(std::move(setup), log)) {
        d.form1->speechoutput.set(&speech);
        log.clear();
    }
    ~LoggedDesktop() { d.form1->speechoutput.set(nullptr); }

    static DesktopSetup withsounds(DesktopSetup setup, EventLog& log) {
        setup.opensounds = [&log](const std::filesystem::path&) {
            OpenedSounds opened;
            opened.device = std::make_unique<LoggingSounds>(log);
            return opened;
        };
        return setup;
    }

    EventLog log;
    LoggingSpeech speech{log};
    Desktop d;
};

// Types key tokens into a window, separated by blanks: "+x" presses x, "-x"
// releases it, "x" does both, "*x" is an automatic repeat of a held x (a
// release and a press marked as repeats, as X delivers them). Keys: letters,
// digits, space, enter, bs, del, esc, tab, up, down, left, right, home, end,
// f1, f4, f6, f7, f8, f9, f10, f11, f12, shift, ctrl, alt. Shift, Ctrl and Alt held change the
// modifiers and the text of the keys typed meanwhile.
class KeyTyper {
  public:
    explicit KeyTyper(QWindow* window) : window_(window) {}

    void type(const std::string& tokens) {
        std::istringstream in(tokens);
        std::string token;
        while (in >> token) {
            const char action = token[0];
            if (action == '+' || action == '-' || action == '*') {
                const std::string name = token.substr(1);
                if (action == '*') {
                    send(false, name, true);
                    send(true, name, true);
                } else {
                    send(action == '+', name, false);
                }
            } else {
                send(true, token, false);
                send(false, token, false);
            }
        }
    }

  private:
    struct Key {
        int code = 0;
        QString text;
        Qt::KeyboardModifier modifier = Qt::NoModifier;
    };

    Key lookup(const std::string& name) const {
        struct Named {
            const char* name;
            int code;
            const char* text;
            Qt::KeyboardModifier modifier;
        };
        static const Named named[] = {
            {"space", Qt::Key_Space, " ", Qt::NoModifier},
            {"enter", Qt::Key_Return, "\r", Qt::NoModifier},
            {"bs", Qt::Key_Backspace, "\b", Qt::NoModifier},
            {"del", Qt::Key_Delete, "\x7f", Qt::NoModifier},
            {"esc", Qt::Key_Escape, "\x1b", Qt::NoModifier},
            {"tab", Qt::Key_Tab, "\t", Qt::NoModifier},
            {"up", Qt::Key_Up, "", Qt::NoModifier},
            {"down", Qt::Key_Down, "", Qt::NoModifier},
            {"left", Qt::Key_Left, "", Qt::NoModifier},
            {"right", Qt::Key_Right, "", Qt::NoModifier},
            {"home", Qt::Key_Home, "", Qt::NoModifier},
            {"end", Qt::Key_End, "", Qt::NoModifier},
            {"f1", Qt::Key_F1, "", Qt::NoModifier},
            {"f4", Qt::Key_F4, "", Qt::NoModifier},
            {"f6", Qt::Key_F6, "", Qt::NoModifier},
            {"f7", Qt::Key_F7, "", Qt::NoModifier},
            {"f8", Qt::Key_F8, "", Qt::NoModifier},
            {"f9", Qt::Key_F9, "", Qt::NoModifier},
            {"f10", Qt::Key_F10, "", Qt::NoModifier},
            {"f11", Qt::Key_F11, "", Qt::NoModifier},
            {"f12", Qt::Key_F12, "", Qt::NoModifier},
            {"shift", Qt::Key_Shift, "", Qt::ShiftModifier},
            {"ctrl", Qt::Key_Control, "", Qt::ControlModifier},
            {"alt", Qt::Key_Alt, "", Qt::AltModifier},
        };
        for (const Named& n : named)
            if (name == n.name) return {n.code, QString::fromLatin1(n.text), n.modifier};
        EXPECT_EQ(name.size(), 1u) << "unknown key " << name;
        const char c = name[0];
        if (c >= 'a' && c <= 'z') {
            Key key{Qt::Key_A + (c - 'a'), QString(QChar(c)), Qt::NoModifier};
            if (modifiers_.testFlag(Qt::ShiftModifier)) key.text = key.text.toUpper();
            if (modifiers_.testFlag(Qt::ControlModifier)) key.text = QString(QChar(c - 'a' + 1));
            return key;
        }
        return {static_cast<int>(c), QString(QChar(c)), Qt::NoModifier};
    }

    void send(bool press, const std::string& name, bool repeat) {
        const Key key = lookup(name);
        if (press && key.modifier != Qt::NoModifier) modifiers_ |= key.modifier;
        QTest::simulateEvent(window_, press, key.code, modifiers_, key.text, repeat);
        if (!press && key.modifier != Qt::NoModifier)
            modifiers_ &= ~Qt::KeyboardModifiers(key.modifier);
    }

    QWindow* window_;
    Qt::KeyboardModifiers modifiers_;
};

}  // namespace ulvora::testing
