// Names for screen readers and Braille displays. Every window, dialog and
// control a user can reach is announced by its caption, without the "&" that
// marks its accelerator; a control without a caption of its own (a slider, a
// list, a text view) takes the caption of the label that leads to it, or the
// caption of its window.
#pragma once

#include <QString>

class QWidget;

namespace ulvora {

// A caption as it is read aloud: "&&" stays one "&", a single "&" goes.
QString withoutaccelerator(const QString& caption);

// Names the window and every widget inside it from the captions they show
// now. Run again after captions change: names this function gave are
// renewed, names a window set by itself are kept.
void nameaccessibly(QWidget& window);

}  // namespace ulvora
