// Dates the copies of keys that reach the program without a date of their
// own.
//
// With a screen reader listening for keys, the toolkit's accessibility
// bridge takes each key the window system delivers, asks the reader
// whether it wants it, and when it does not, posts a copy of the key: the
// same key, modifiers and text, but with no date (and not marked as coming
// from the window system). Such a copy may arrive after speech that the
// user started with a later key (the Ctrl of Ctrl+S after the run has begun
// to speak); undated, it would count as the newest key and cut that speech.
// So each key the window system delivers is remembered until it has reached
// a widget; one that some filter took on the way is waiting for its copy,
// and the copy is given the date of the oldest such original it matches.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <deque>

class QEvent;
class QKeyEvent;
class QObject;

namespace ulvora {

class KeyCopies {
  public:
    KeyCopies() { clock_.start(); }

    // Called for every event before it is delivered: remembers an original
    // key, dates an undated copy.
    void arriving(QObject* receiver, QEvent& event);
    // Called after the event's delivery: an original that reached a widget
    // has no copy coming.
    void delivered(const QEvent& event);
    // Called instead for an event held back for later: it is delivered
    // again as a copy of its own, which no filter takes.
    void held(const QEvent& event);

  private:
    struct Original {
        const QEvent* event;  // while its delivery is in progress, else nullptr
        int type;
        int key;
        int modifiers;
        quint32 scancode;
        quint32 virtualkey;
        quint32 nativemodifiers;
        QString text;
        bool autorepeat;
        std::uint64_t date;
        qint64 arrived;  // the program's clock, in ms
        bool reached = false;
    };
    static bool same(const Original& original, const QKeyEvent& key);
    void forgetold();

    QElapsedTimer clock_;
    std::deque<Original> originals_;  // oldest first
};

}  // namespace ulvora
