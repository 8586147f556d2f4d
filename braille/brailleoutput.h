// The desktop's side of the Braille display: the window that has the
// user's attention says what the display shows, and the display's keys act
// in that window.
//
// Each window that can be read on the display is a BrailleView, attached to
// the one BrailleOutput of the process. The view of the active modal dialog
// (else of the active window, else the first attached) is shown; a view
// tells when its line or cursor changed. Keys come from the display's
// thread and are posted to the user-interface thread as input events of
// their own, so that they take their place among the keyboard's (see
// InputOrder): a key of the display pressed while a key's handler waits is
// handled after that handler. There the keys of a keyboard are sent to the
// focused widget as the keyboard's own events, so that every path (echo,
// clicks, the dialog's default button) is the keyboard's; chords, routing
// keys and typed characters go to the view.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "braille/brailledisplay.h"

namespace ulvora {

class BrailleOutput;

// A line and the cursor's position in it.
struct BrailleLine {
    std::u32string text;
    int cursor = 0;
};

class BrailleView {
  public:
    BrailleView() = default;
    virtual ~BrailleView();
    BrailleView(const BrailleView&) = delete;
    BrailleView& operator=(const BrailleView&) = delete;

    // What the display shows while this view has the attention.
    virtual BrailleLine brailleline() const = 0;
    // A routing key over position `position` of the line.
    virtual void brailleroute(int position);
    // A chord of the display's dot keys, as a Braille table's dot string.
    virtual void brailledots(const std::string& chord);
    // A character the server translated from the user's dots itself.
    virtual void braillecharacter(char32_t c);

  protected:
    // The line or the cursor changed.
    void braillechanged();

  private:
    friend class BrailleOutput;
    QPointer<BrailleOutput> output_;
};

class BrailleOutput : public QObject {
    Q_OBJECT

  public:
    BrailleOutput();
    ~BrailleOutput() override;

    // `window` is the top-level window whose attention `view` shows.
    void attach(QWidget& window, BrailleView& view);
    void detach(BrailleView& view);
    // Shows the view's line again if it has the attention.
    void changed(BrailleView& view);

    // True: the display is left to a screen reader (not taken, not written).
    void setleavetoscreenreader(bool leave);
    bool leavetoscreenreader() const { return leave_; }
    bool connected() const { return display_.connected(); }

    // A key of the display, from any thread: it is taken in its turn among
    // the keyboard's keys (see InputOrder).
    void postkey(const BrailleKey& key);
    // Acts on a key of the display (on the user-interface thread).
    void takekey(const BrailleKey& key);

  protected:
    bool event(QEvent* event) override;

  private:
    struct Attached {
        QPointer<QWidget> window;
        BrailleView* view;
    };
    BrailleView* current() const;
    void refresh();

    std::vector<Attached> views_;
    bool leave_ = false;
    BrailleDisplay display_;
};

}  // namespace ulvora
