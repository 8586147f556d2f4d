/*
 * Scales and recolours the machine's screen and the views that follow it. The constructor bisects
 * with fits to find the largest percent whose 80 columns still fit the widest screen, and builds
 * the steps from that. followscreen and followwindow register a view and apply the current size
 * and colours to it at once. setstep and setcontrast then reapply to every registered view. Copies
 * of the screen get the fixed font; other windows get their own application font, scaled.
 */
#include "app/textlook.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "runtime/machine.h"

namespace ulvora {
namespace {

// The biggest size looked at; far beyond what fits any font of the desktop.
constexpr int kLargestTried = 1000;

struct Colours {
    Contrast contrast;
    QColor text;
    QColor back;
    QColor highlight;
    QColor highlightedtext;
    QColor disabled;  // disabled controls' text and the frames' shades
};

// clang-format off
const std::array<Colours, 2> kColours = {{
    {Contrast::lightonblack, Qt::white, Qt::black, QColor(255, 255, 0), Qt::black, QColor(160, 160, 160)},
    {Contrast::blackonwhite, Qt::black, Qt::white, QColor(0, 0, 128),   Qt::white, QColor(96, 96, 96)},
}};
// clang-format on

}  // namespace

QFont screenfont() {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

// Point-sized fonts scale as fractions, and pixel-sized fonts round to whole pixels, never below
// 1: 13 px at 125% is 16.25, which gives 16. A font with neither size comes back unchanged.
QFont scaledfont(const QFont& font, int percent) {
    QFont scaled = font;
    if (font.pointSizeF() > 0) {
        scaled.setPointSizeF(font.pointSizeF() * percent / 100.0);
    } else if (font.pixelSize() > 0) {
        scaled.setPixelSize(
            std::max(1, static_cast<int>(std::lround(font.pixelSize() * percent / 100.0))));
    }
    return scaled;
}

// The desktop choice has no row in kColours, so it returns the desktop palette as it is. Any other
// choice copies the desktop palette and overwrites the listed roles in every colour group.
QPalette contrastpalette(Contrast contrast, const QPalette& desktop) {
    const auto row = std::find_if(kColours.begin(), kColours.end(),
                                  [contrast](const Colours& c) { return c.contrast == contrast; });
    if (row == kColours.end()) return desktop;
    QPalette palette = desktop;
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
          QPalette::BrightText, QPalette::Light, QPalette::Midlight})
        palette.setColor(role, row->text);
    for (const QPalette::ColorRole role :
         {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button,
          QPalette::ToolTipBase})
        palette.setColor(role, row->back);
    for (const QPalette::ColorRole role :
         {QPalette::Dark, QPalette::Mid, QPalette::Shadow, QPalette::PlaceholderText})
        palette.setColor(role, row->disabled);
    palette.setColor(QPalette::Highlight, row->highlight);
    palette.setColor(QPalette::HighlightedText, row->highlightedtext);
    // These are set after the all-group text colours above, so only the disabled group gets the
    // dimmer colour.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, row->disabled);
    return palette;
}

TextLook::TextLook(const QPlainTextEdit& screen) : screen_(screen), screenfont_(screenfont()) {
    steps_ = textsizesteps(largest());
}

bool TextLook::fits(int percent) const {
    const QFont font = scaledfont(screenfont_, percent);
    const QString row(kScreenColumns, QChar('M'));
    // The window is sized with whole pixels, the text drawn with fractions:
    // the wider of the two counts.
    const double text = std::max<double>(QFontMetrics(font).horizontalAdvance(row),
                                         std::ceil(QFontMetricsF(font).horizontalAdvance(row)));
    // The frame and the document margin count on both sides, and the margin is rounded up, as the
    // text's width is.
    const int margins = 2 * (screen_.frameWidth() +
                             static_cast<int>(std::ceil(screen_.document()->documentMargin())));
    const int scrollbar = screen_.verticalScrollBar()->sizeHint().width();
    // The screen review shows its copy inside a dialog's margins, and must
    // not wrap the rows either.
    const QStyle& style = *screen_.style();
    const int around = style.pixelMetric(QStyle::PM_LayoutLeftMargin) +
                       style.pixelMetric(QStyle::PM_LayoutRightMargin);
    return text + margins + scrollbar + around <= kWidestScreen;
}

// The bisection keeps fitting at a size taken to fit and toolarge at one that does not, halving
// the gap until the two are adjacent. Between 100 and 1000 the first probe is 550. This relies on
// a size never fitting when a smaller one fails.
int TextLook::largest() const {
    // The default is offered even when a huge desktop font does not fit.
    if (fits(kLargestTried)) return kLargestTried;
    int fitting = kDefaultTextSize;
    int toolarge = kLargestTried;
    while (toolarge - fitting > 1) {
        const int middle = (fitting + toolarge) / 2;
        (fits(middle) ? fitting : toolarge) = middle;
    }
    return fitting;
}

void TextLook::followscreen(QPlainTextEdit& view, std::function<void()> fitted) {
    views_.push_back({&view, true, std::move(fitted)});
    applysize(views_.back());
    applycolours(views_.back());
}

void TextLook::followwindow(QWidget& window, std::function<void()> fitted) {
    views_.push_back({&window, false, std::move(fitted)});
    applysize(views_.back());
    applycolours(views_.back());
}

bool TextLook::setstep(int step) {
    if (step < 0 || step >= static_cast<int>(steps_.size())) return false;
    step_ = step;
    // Every view is resized and its fitted callback runs, even when the step is the current one.
    for (const View& view : views_) applysize(view);
    return true;
}

void TextLook::setpercent(int percent) {
    setstep(textsizestep(steps_, percent));
}

void TextLook::setcontrast(Contrast contrast) {
    contrast_ = contrast;
    for (const View& view : views_) applycolours(view);
}

void TextLook::applysize(const View& view) const {
    if (!view.widget) return;
    if (view.screen) {
        view.widget->setFont(scaledfont(screenfont_, percent()));
    } else if (percent() == kDefaultTextSize) {
        // A font without attributes of its own: the window's natural font again.
        view.widget->setFont(QFont());
    } else {
        // The class's application font is scaled rather than the widget's current font, so
        // repeated steps never compound.
        view.widget->setFont(scaledfont(QApplication::font(view.widget), percent()));
    }
    if (view.fitted) view.fitted();
}

void TextLook::applycolours(const View& view) const {
    if (!view.widget) return;
    // An empty palette makes the widget follow the application's palette again instead of keeping
    // a copy.
    if (contrast_ == Contrast::desktop) {
        view.widget->setPalette(QPalette());
        return;
    }
    view.widget->setPalette(contrastpalette(contrast_, QApplication::palette(view.widget)));
}

}  // namespace ulvora
