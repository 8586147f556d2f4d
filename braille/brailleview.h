// A window that can be read on the Braille display: what it shows there,
// and what the display's keys do in it. The one BrailleOutput of the
// process shows the view that has the user's attention; a view tells it
// when its line changed through BrailleViewListener.
#pragma once

#include <string>

#include "braille/braillereading.h"

namespace ulvora {

class BrailleView;

// A line and the cursor's position in it.
struct BrailleLine {
    std::u32string text;
    int cursor = 0;
};

// What a view tells the output it is attached to.
class BrailleViewListener {
  public:
    // The view's line or cursor changed.
    virtual void braillelinechanged(BrailleView& view) = 0;
    // The view asks to be shown from its turn's first line next time.
    virtual void brailleturnstartwanted(BrailleView& view) = 0;
    // The view is going away.
    virtual void brailleviewgone(BrailleView& view) = 0;

  protected:
    ~BrailleViewListener() = default;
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

    // Who is told of the view's changes (the output it is attached to);
    // null: nobody. Set by the output.
    void setbraillelistener(BrailleViewListener* listener) { listener_ = listener; }

  protected:
    // The line or the cursor changed.
    void braillechanged();
    // The next time this view gets the attention, the display shows the
    // first line of the current turn instead of the view's own line.
    void braillefromturnstart();

  private:
    BrailleViewListener* listener_ = nullptr;
};

}  // namespace ulvora
