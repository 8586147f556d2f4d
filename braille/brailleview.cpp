/*
 * Gives the Braille view's optional handlers a default, sends a translated character on as a
 * keyboard key, and passes change notices to the listener, if one is set.
 */
#include "braille/brailleview.h"

#include <QString>

#include "braille/keyboardkey.h"

namespace ulvora {

BrailleView::~BrailleView() {
    if (listener_ != nullptr) listener_->brailleviewgone(*this);
}

void BrailleView::brailleroute(int) {}

void BrailleView::brailledots(const std::string&) {}

void BrailleView::braillecharacter(char32_t c) {
    const QString text = QString::fromUcs4(&c, 1);
    const QString upper = text.toUpper();
    // A character outside the Basic Multilingual Plane, or one whose uppercase is longer than one
    // unit, gets Key_unknown. The event text keeps the character as typed.
    const int key = upper.size() == 1 ? upper.at(0).unicode() : static_cast<int>(Qt::Key_unknown);
    sendkeyboardkey(key, text);
}

void BrailleView::braillereview(int, int) {}

void BrailleView::braillechanged() {
    if (listener_ != nullptr) listener_->braillelinechanged(*this);
}

void BrailleView::braillefromturnstart() {
    if (listener_ != nullptr) listener_->brailleturnstartwanted(*this);
}

}  // namespace ulvora
