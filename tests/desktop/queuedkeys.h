// Keys queued the way a window system queues them: each event waits in the
// platform's queue until the event loop takes it, so a handler that ran the
// event loop too early would receive the next key inside itself. A typist's
// pace is kept by timers: one key (or one group of keys, such as a Braille
// chord) every `interval` milliseconds, or all at once for 0.
#pragma once

#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace ulvora::testing {

class QueuedKeys {
  public:
    QueuedKeys(QWindow* window, int interval) : window_(window), interval_(interval) {}

    // Each character of `text` (UTF-8) as a key, a capital with Shift held.
    QueuedKeys& text(const std::string& utf8) {
        for (const QChar c : QString::fromStdString(utf8)) {
            const bool capital = c.isUpper();
            Group group;
            if (capital) group.push_back({true, Qt::Key_Shift, Qt::ShiftModifier, {}, false});
            const Qt::KeyboardModifiers mods = capital ? Qt::ShiftModifier : Qt::NoModifier;
            const int code = c == QChar(' ') ? int{Qt::Key_Space} : int{c.toUpper().unicode()};
            group.push_back({true, code, mods, QString(c), false});
            group.push_back({false, code, mods, QString(c), false});
            if (capital) group.push_back({false, Qt::Key_Shift, Qt::NoModifier, {}, false});
            groups_.push_back(std::move(group));
        }
        return *this;
    }

    // Key tokens: "x" presses and releases x, "+x" presses, "-x" releases,
    // "*x" is an automatic repeat of a held x. Tokens joined by "," form one
    // group, sent together (a chord: "+f,+d,-f,-d"). Keys: lower-case
    // letters, enter, bs, del, esc, tab, down, up, left, right, space.
    QueuedKeys& keys(const std::string& tokens) {
        std::istringstream in(tokens);
        std::string token;
        while (in >> token) {
            Group group;
            std::istringstream parts(token);
            std::string part;
            while (std::getline(parts, part, ',')) add(group, part);
            groups_.push_back(std::move(group));
        }
        return *this;
    }

    // Keys pressed apart: each group is sent only once the program has
    // taken the one before it from the window system's queue and handled
    // what that one posted (a deferred echo), at its time on the typist's
    // schedule or later. Without it a loaded machine that runs the event
    // loop late fires several groups' timers in one turn, and the program
    // rightly takes their keys as pressed together. (Not for keys meant to
    // queue up behind a handler that waits: those stay in the queue.)
    QueuedKeys& apart() {
        apart_ = true;
        return *this;
    }

    // Queues the first group now and the others at the typist's pace.
    void start() {
        for (std::size_t at = 0; at < groups_.size(); ++at) {
            if (interval_ == 0) {
                post(groups_[at]);
            } else if (!apart_) {
                QTimer::singleShot(static_cast<int>(at) * interval_, Qt::PreciseTimer,
                                   [this, at] { post(groups_[at]); });
            }
        }
        if (interval_ != 0 && apart_) {
            begun_ = std::chrono::steady_clock::now();
            sendapart(0);
        }
    }

  private:
    struct Event {
        bool press;
        int code;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool repeat;
    };
    using Group = std::vector<Event>;

    static Event lookup(const std::string& name, bool press, bool repeat) {
        struct Named {
            const char* name;
            int code;
            const char* text;
        };
        static const Named named[] = {
            {"enter", Qt::Key_Return, "\r"}, {"bs", Qt::Key_Backspace, "\b"},
            {"del", Qt::Key_Delete, "\x7f"}, {"esc", Qt::Key_Escape, "\x1b"},
            {"tab", Qt::Key_Tab, "\t"},      {"down", Qt::Key_Down, ""},
            {"up", Qt::Key_Up, ""},          {"left", Qt::Key_Left, ""},
            {"right", Qt::Key_Right, ""},    {"space", Qt::Key_Space, " "},
        };
        for (const Named& n : named)
            if (name == n.name) return {press, n.code, {}, QString::fromLatin1(n.text), repeat};
        EXPECT_TRUE(name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') << "unknown key " << name;
        return {press, Qt::Key_A + (name[0] - 'a'), {}, QString(QChar(name[0])), repeat};
    }

    static void add(Group& group, const std::string& token) {
        const char action = token[0];
        if (action == '+' || action == '-') {
            group.push_back(lookup(token.substr(1), action == '+', false));
        } else if (action == '*') {
            group.push_back(lookup(token.substr(1), false, true));
            group.push_back(lookup(token.substr(1), true, true));
        } else {
            group.push_back(lookup(token, true, false));
            group.push_back(lookup(token, false, false));
        }
    }

    void sendapart(std::size_t at) {
        if (at >= groups_.size()) return;
        using namespace std::chrono;
        const auto due = begun_ + milliseconds(static_cast<int>(at) * interval_);
        const auto wait = duration_cast<milliseconds>(due - steady_clock::now()).count();
        QTimer::singleShot(std::max<int>(1, static_cast<int>(wait)), Qt::PreciseTimer, [this, at] {
            if (QWindowSystemInterface::windowSystemEventsQueued() > 0) {
                sendapart(at);  // the group before is not taken yet: again in a moment
                return;
            }
            // Behind the events the group before posted while it was handled.
            QMetaObject::invokeMethod(
                window_,
                [this, at] {
                    post(groups_[at]);
                    sendapart(at + 1);
                },
                Qt::QueuedConnection);
        });
    }

    void post(const Group& group) {
        for (const Event& e : group) {
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                window_, e.press ? QEvent::KeyPress : QEvent::KeyRelease, e.code, e.modifiers,
                e.text, e.repeat);
        }
    }

    QWindow* window_;
    int interval_;
    bool apart_ = false;
    std::chrono::steady_clock::time_point begun_;
    std::vector<Group> groups_;
};

}  // namespace ulvora::testing
