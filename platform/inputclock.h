// Tells a key pressed before the speech now heard began from one pressed
// after it.
//
// A key cuts the speech, but only a key the user pressed while hearing it.
// Keys can reach the window late: with a screen reader running, the
// toolkit's accessibility bridge holds each key until the reader answers,
// so the Ctrl of Ctrl+S can arrive after the run it started has begun to
// speak. The window system dates every input event in its own clock, which
// the program's clock does not share; so each utterance is dated in that
// same clock, by the newest input event seen when it starts.
//
// The window system's clock counts milliseconds in 32 bits and wraps after
// 49.7 days of its uptime: dates are compared as points on that circle,
// the earlier of two being the one less than half the circle behind.
#pragma once

#include <QObject>
#include <cstdint>
#include <optional>

class QEvent;
class QKeyEvent;

namespace ulvora {

// The window system's date `a` is earlier than `b`, across its clock's wrap.
bool datedbefore(std::uint64_t a, std::uint64_t b);

class InputClock final : public QObject {
    Q_OBJECT

  public:
    // Sees every input event of the application from now on.
    InputClock();
    ~InputClock() override;
    InputClock(const InputClock&) = delete;
    InputClock& operator=(const InputClock&) = delete;

    // An utterance starts now: it is dated by the newest input event seen.
    void utterancestarted();

    // The key was pressed before the current utterance started, or is an
    // automatic repeat of a held modifier: it must not cut that utterance.
    // A modifier dated as the utterance belongs to the shortcut that
    // started it; an event without a date is taken as new.
    bool olderthanspeech(const QKeyEvent& key) const;

    std::optional<std::uint64_t> newest() const { return newest_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::optional<std::uint64_t> newest_;     // the newest input event's date
    std::optional<std::uint64_t> utterance_;  // the current utterance's date
};

}  // namespace ulvora
