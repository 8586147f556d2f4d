// The desktop's side of the Braille display: the window that has the
// user's attention says what the display shows, and the display's keys act
// in that window.
//
// Each window that can be read on the display is a BrailleView, attached to
// the one BrailleOutput of the process. The view of the active modal dialog
// (else of the active window, else the first attached) is shown; a view
// tells when its line or cursor changed. The output keeps the user's place
// on the display (BrailleViewport: the line, its window, what a routing key
// touches) and hands the display's thread only the cells to write. Keys come
// from that thread and are posted to the user-interface thread as input
// events of their own, so that they take their place among the keyboard's
// (see InputOrder): a key of the display pressed while a key's handler
// waits is handled after that handler. There the keys of a keyboard are
// sent to the focused widget as the keyboard's own events, so that every
// path (echo, clicks, the dialog's default button) is the keyboard's;
// chords, routing keys and typed characters go to the view.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <string_view>
#include <utility>
#include <vector>

#include "braille/brailledisplay.h"
#include "braille/brailleview.h"
#include "braille/brailleviewport.h"

namespace ulvora {

class BrailleOutput : public QObject, private BrailleViewListener {
    Q_OBJECT

  public:
    BrailleOutput();
    ~BrailleOutput() override;
    BrailleOutput(const BrailleOutput&) = delete;
    BrailleOutput& operator=(const BrailleOutput&) = delete;

    // `window` is the top-level window whose attention `view` shows.
    void attach(QWidget& window, BrailleView& view);
    void detach(BrailleView& view);
    // Shows the view's line again if it has the attention.
    void changed(BrailleView& view);

    // Shows a message (see braillemessage.h) over the line of the window
    // that has the attention: the display's reading and panning keys read
    // it, and the next other key, of the keyboard or of the display, brings
    // back what was shown before. Not shown while the display is left to a
    // screen reader.
    void showmessage(std::u32string_view text);
    bool message() const { return viewport_.message(); }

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
        viewport_.setearlierturns(std::move(earlier));
    }
    // The display reads a printed line, not the view's own line.
    bool reading() const { return viewport_.reading(); }

  protected:
    bool event(QEvent* event) override;
    // A key typed on the keyboard brings the display back to the view's line.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Attached {
        QPointer<QWidget> window;
        BrailleView* view;
    };
    void braillelinechanged(BrailleView& view) override;
    void brailleturnstartwanted(BrailleView& view) override;
    void brailleviewgone(BrailleView& view) override;

    // Hands an event of the display's thread over to this thread.
    void post(const BrailleDisplayEvent& event);
    void setcells(int cells);
    BrailleView* current() const;
    void refresh();
    // Hands the display the cells of the viewport.
    void write();
    // Acts on a reading or panning key: true when `key` is one.
    bool readingkey(BrailleView* view, const BrailleKey& key);
    // Moves the viewport as a reading key asks: true when it moved.
    bool movereading(BrailleKey::Kind kind, const BrailleViewport::Source& printed);
    void route(BrailleView* view, int cell);
    void backtoline();

    std::vector<Attached> views_;
    bool leave_ = false;
    BrailleViewport viewport_;
    BrailleView* shown_ = nullptr;          // the view whose attention was shown last
    BrailleView* fromturnstart_ = nullptr;  // shows its turn's first line when it comes
    // Last: its thread hands out events until it is gone.
    BrailleDisplay display_;
};

}  // namespace ulvora
