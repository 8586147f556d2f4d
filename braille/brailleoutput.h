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
#include "braille/braillereading.h"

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

    // The lines printed above the view's own line, which the display's
    // reading keys move over. A view without them (the screen review, which
    // shows a line of its own text) gets those keys as its arrow keys.
    virtual bool braillereadsprinted() const { return false; }
    virtual PrintedLines brailleprinted() const { return {}; }
    // A routing key over `column` of the printed line on screen row `row`.
    virtual void braillereview(int row, int column);

  protected:
    // The line or the cursor changed.
    void braillechanged();
    // The next time this view gets the attention, the display shows the
    // first line of the current turn instead of the view's own line.
    void braillefromturnstart();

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

    // Where the display's line-up key goes on past the screen's first line.
    void setearlierturns(BrailleReading::EarlierTurn earlier) {
        reading_.earlierturn = std::move(earlier);
    }
    // The display reads a printed line, not the view's own line.
    bool reading() const { return reading_.reading(); }

  protected:
    bool event(QEvent* event) override;
    // A key typed on the keyboard brings the display back to the view's line.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class BrailleView;
    struct Attached {
        QPointer<QWidget> window;
        BrailleView* view;
    };
    BrailleView* current() const;
    void refresh();
    // Acts on a reading key: true when `key` is one.
    bool readingkey(BrailleView* view, const BrailleKey& key);
    void backtoline();

    std::vector<Attached> views_;
    bool leave_ = false;
    BrailleReading reading_;
    BrailleView* shown_ = nullptr;          // the view whose attention was shown last
    BrailleView* fromturnstart_ = nullptr;  // shows its turn's first line when it comes
    BrailleDisplay display_;
};

}  // namespace ulvora
