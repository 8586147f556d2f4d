// The text size: the settings menu's three items, their keys in every
// window, and the main window's fit around the screen.
#include <QFontMetrics>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <array>

#include "app/mainwindow.h"
#include "app/settings.h"
#include "input/inputdialog.h"
#include "l10n/owntexts.h"
#include "platform/qttext.h"
#include "review/virtualscreen.h"

namespace ulvora {

namespace {

// The text size items, after the table's items of the settings menu. Ctrl
// with the keypad's plus, minus or 0 matches as Ctrl with the key itself.
struct TextSizeItem {
    QAction TForm1::*item;
    const char* name;
    OwnText caption;
    std::array<const char*, 2> shortcuts;  // the first is shown in the menu
    void (TForm1::*handler)();
};

// clang-format off
const std::array<TextSizeItem, 3> kTextSizeItems = {{
    {&TForm1::largertextitem,  "largertextitem",  OwnText::LargerText,      {"Ctrl++", "Ctrl+="}, &TForm1::largertextClick},
    {&TForm1::smallertextitem, "smallertextitem", OwnText::SmallerText,     {"Ctrl+-", ""},       &TForm1::smallertextClick},
    {&TForm1::defaulttextitem, "defaulttextitem", OwnText::DefaultTextSize, {"Ctrl+0", ""},       &TForm1::defaulttextClick},
}};
// clang-format on

}  // namespace

void TForm1::buildtextsizeitems() {
    settingsmenu.addSeparator();
    for (const TextSizeItem& row : kTextSizeItems) {
        QAction& item = this->*row.item;
        item.setObjectName(row.name);
        QList<QKeySequence> keys;
        for (const char* shortcut : row.shortcuts)
            if (*shortcut != '\0') keys << QKeySequence(QString::fromLatin1(shortcut));
        item.setShortcuts(keys);
        settingsmenu.addAction(&item);
        connect(&item, &QAction::triggered, this,
                [this, handler = row.handler] { (this->*handler)(); });
    }
    textlook.followscreen(printmemo, [this] { fitscreen(); });
}

void TForm1::loadtextlook() {
    for (const TextSizeItem& row : kTextSizeItems)
        (this->*row.item).setText(qtext(owntext(row.caption, machine.languagebase)));
    const SettingsFile settings = settingssaver_.file();
    textlook.setpercent(readtextsize(settings));
    textlook.setcontrast(readcontrast(settings));
}

void TForm1::followtext(TForm2& inputdialog, TForm6& virtualscreen) {
    textlook.followwindow(inputdialog, [&inputdialog] { inputdialog.adjustSize(); });
    textlook.followwindow(virtualscreen);
    textlook.followscreen(virtualscreen.virtualscrmemo,
                          [&virtualscreen] { virtualscreen.fitscreen(); });
    // The repeat key works while an answer is typed, too.
    inputdialog.addAction(&repeatitem);
    // A user reading in either window changes the size there too.
    for (QWidget* window :
         {static_cast<QWidget*>(&inputdialog), static_cast<QWidget*>(&virtualscreen)})
        for (const TextSizeItem& row : kTextSizeItems) window->addAction(&(this->*row.item));
    inputdialog.windowkeys = [this](const QKeyEvent& event) {
        return windowkey(event, KeyPlace::input);
    };
    virtualscreen.windowkeys = [this](const QKeyEvent& event) {
        return windowkey(event, KeyPlace::review);
    };
}

void TForm1::fitscreen() {
    // A window the user has made as large as the desktop stays so.
    if (isMaximized() || isFullScreen()) return;
    // Room for the whole screen: 80 columns and 24 rows of the fixed font.
    const QFontMetrics metrics(printmemo.font());
    const int margins =
        2 * (printmemo.frameWidth() + static_cast<int>(printmemo.document()->documentMargin()));
    const int scrollbar = printmemo.verticalScrollBar()->sizeHint().width();
    QSize wanted(
        metrics.horizontalAdvance(QString(kScreenColumns, QChar('M'))) + margins + scrollbar,
        metrics.lineSpacing() * kScreenRows + margins + scrollbar + menuBar()->sizeHint().height());
    const QScreen* shown = screen();
    if (shown == nullptr) {
        resize(wanted);
        return;
    }
    // Never beyond the desktop: the screen then scrolls within the window.
    const QRect room = shown->availableGeometry();
    const QSize frame = frameGeometry().size() - geometry().size();
    wanted = wanted.boundedTo(room.size() - frame);
    resize(wanted);
    if (!isVisible()) return;
    // Grown past the desktop's right or lower edge: moved back onto it.
    QRect placed = frameGeometry();
    placed.moveRight(std::min(placed.right(), room.right()));
    placed.moveBottom(std::min(placed.bottom(), room.bottom()));
    placed.moveLeft(std::max(placed.left(), room.left()));
    placed.moveTop(std::max(placed.top(), room.top()));
    if (placed.topLeft() != frameGeometry().topLeft()) move(placed.topLeft());
}

void TForm1::largertextClick() {
    changetextsize(textlook.step() + 1, false);
}

void TForm1::smallertextClick() {
    changetextsize(textlook.step() - 1, false);
}

void TForm1::defaulttextClick() {
    changetextsize(0, true);
}

void TForm1::changetextsize(int step, bool todefault) {
    // Held down, the key repeats: each new size cuts the last one's words.
    speechoutput.stopspeech();
    const int before = textlook.percent();
    if (!textlook.setstep(step)) {
        // Past the smallest or the largest: nothing changes.
        machine.cueclick(kEdgeClick);
    }
    speechoutput.speaknowait(textsizewords(todefault));
    if (textlook.percent() == before) return;
    settingssaver_.save(
        [this](SettingsFile& settings) { writetextsize(settings, textlook.percent()); });
}

std::string TForm1::textsizewords(bool todefault) const {
    const int step = textlook.step();
    const int last = static_cast<int>(textlook.steps().size()) - 1;
    OwnText which = OwnText::TextSizeNow;
    if (todefault) {
        which = OwnText::TextSizeDefault;
    } else if (step == last) {
        which = OwnText::TextSizeLargest;
    } else if (step == 0) {
        which = OwnText::TextSizeSmallest;
    }
    return owntext(
        which, machine.languagebase,
        {std::to_string(textlook.percent()), std::to_string(step + 1), std::to_string(last + 1)});
}

}  // namespace ulvora
