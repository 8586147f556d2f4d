// How the text views are drawn: the size of their text and their colours.
// The machine's screen, the input dialog and the screen review follow one
// look, so a change reaches all three at once. Only the drawing changes: the
// screen keeps its 24 rows of 80 columns.
#pragma once

#include <QFont>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/textsizes.h"

namespace ulvora {

// The width the largest text must still fit with its 80 columns.
inline constexpr int kWidestScreen = 1920;

// The desktop's fixed font, the screen's text at the default size.
QFont screenfont();
// `font` at `percent` of its size.
QFont scaledfont(const QFont& font, int percent);
// The colours of a choice; the desktop's choice is `desktop` itself.
QPalette contrastpalette(Contrast contrast, const QPalette& desktop);

class TextLook {
  public:
    // `screen`: the machine's screen; its frame, margins and scroll bar count
    // in what fits the widest screen.
    explicit TextLook(const QPlainTextEdit& screen);

    // A copy of the machine's screen: the fixed font. A window: its own font
    // scaled, its colours. `fitted` runs after each change of the size.
    void followscreen(QPlainTextEdit& view, std::function<void()> fitted = {});
    void followwindow(QWidget& window, std::function<void()> fitted = {});

    // The sizes offered, in percent, the largest the last.
    const std::vector<int>& steps() const { return steps_; }
    int step() const { return step_; }
    int percent() const { return steps_[static_cast<std::size_t>(step_)]; }
    // A step outside the range changes nothing: false.
    bool setstep(int step);
    // A size that is not one of the steps gives the default.
    void setpercent(int percent);

    Contrast contrast() const { return contrast_; }
    void setcontrast(Contrast contrast);

    // Whether 80 columns of the screen's font at `percent` fit the widest screen.
    bool fits(int percent) const;

  private:
    struct View {
        QPointer<QWidget> widget;
        bool screen;  // the fixed font; otherwise the window's own font
        std::function<void()> fitted;
    };
    void applysize(const View& view) const;
    void applycolours(const View& view) const;
    int largest() const;

    const QPlainTextEdit& screen_;
    QFont screenfont_;
    std::vector<int> steps_;
    int step_ = 0;
    Contrast contrast_ = Contrast::desktop;
    std::vector<View> views_;
};

}  // namespace ulvora
