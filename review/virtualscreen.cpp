#include "review/virtualscreen.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>
#include <utility>

#include "l10n/owntexts.h"
#include "platform/accessiblenames.h"
#include "platform/qttext.h"

namespace ulvora {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr int kEdgeClick = 16;

// Where the caret is: its paragraph (a screen row) and the displayed line
// of that paragraph it stands in.
struct CaretPlace {
    QTextBlock block;
    QTextLine line;
    int lineindex = 0;  // among all displayed lines, from 0
    int column = 0;     // within the displayed line, from 0
};

// The view lays out only what it has shown; a paragraph it has not reached
// yet is laid out here, at the view's width, so its lines can be counted.
const QTextLayout& laidout(const QTextDocument& document, const QTextBlock& block) {
    document.documentLayout()->blockBoundingRect(block);
    return *block.layout();
}

int displayedlines(const QTextDocument& document, const QTextBlock& block) {
    const int lines = laidout(document, block).lineCount();
    return lines < 1 ? 1 : lines;
}

CaretPlace caretplace(const QPlainTextEdit& memo) {
    const QTextDocument& document = *memo.document();
    const QTextCursor caret = memo.textCursor();
    CaretPlace place;
    place.block = caret.block();
    for (QTextBlock b = document.firstBlock(); b.isValid() && b != place.block; b = b.next())
        place.lineindex += displayedlines(document, b);
    const int inblock = caret.positionInBlock();
    place.line = laidout(document, place.block).lineForTextPosition(inblock);
    if (place.line.isValid()) {
        place.lineindex += place.line.lineNumber();
        place.column = inblock - place.line.textStart();
    } else {
        place.column = inblock;
    }
    return place;
}

// The machine's character at a position of the text: a paragraph ends in a
// carriage return, as the rows of the copied screen do.
std::string machinechar(QChar c) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
        return std::string(1, kCarriageReturn);
    return machinetext(QString(c));
}

bool isworddelimiter(QChar c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar(' ') ||
           c == QChar(',') || c == QChar('\r');
}

}  // namespace

TForm6::TForm6(Machine& machine, std::function<bool()> voiceready, QWidget* parent)
    : QDialog(parent), machine_(machine), voiceready_(std::move(voiceready)) {
    virtualscrmemo.setObjectName("virtualscrmemo");
    closebitbtn.setObjectName("closebitbtn");

    virtualscrmemo.setReadOnly(true);
    virtualscrmemo.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    virtualscrmemo.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Read-only, yet the caret moves under the keys that read.
    virtualscrmemo.setTextInteractionFlags(Qt::TextSelectableByKeyboard |
                                           Qt::TextSelectableByMouse);
    virtualscrmemo.setTabChangesFocus(true);
    virtualscrmemo.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    virtualscrmemo.installEventFilter(this);
    connect(&virtualscrmemo, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { braillechanged(); });

    closebitbtn.setDefault(true);
    closebitbtn.setFocusPolicy(Qt::ClickFocus);
    connect(&closebitbtn, &QPushButton::clicked, this, &QDialog::reject);

    buttons_.addStretch();
    buttons_.addWidget(&closebitbtn);
    layout_.addWidget(&virtualscrmemo);
    layout_.addLayout(&buttons_);
    setLayout(&layout_);
    setModal(true);

    fitscreen();
    FormCreate();
}

void TForm6::fitscreen() {
    // Room for a whole row of the screen and half its rows; a user with a
    // large font may make it narrower, and the rows then wrap.
    const QFontMetrics metrics(virtualscrmemo.font());
    const int margins = 2 * (virtualscrmemo.frameWidth() +
                             static_cast<int>(virtualscrmemo.document()->documentMargin()));
    const QMargins around = layout_.contentsMargins();
    QSize wanted(
        metrics.horizontalAdvance(QString(kScreenColumns + 1, QChar('M'))) + margins +
            virtualscrmemo.verticalScrollBar()->sizeHint().width() + around.left() + around.right(),
        metrics.lineSpacing() * kScreenRows / 2 + margins + closebitbtn.sizeHint().height() +
            layout_.spacing() + around.top() + around.bottom());
    if (const QScreen* shown = screen())
        wanted = wanted.boundedTo(shown->availableGeometry().size());
    resize(wanted);
}

TForm6::~TForm6() {
    virtualscrmemo.removeEventFilter(this);
}

void TForm6::FormCreate() {
    setWindowTitle(qtext(machine_.getstring(26)));
    closebitbtn.setText(qtext(machine_.getstring(17)));
    nameaccessibly(*this);
}

void TForm6::screentones() {
    // Cued, not waited for: the key that opened or closed the screen has
    // handed everything over when its handler returns.
    machine_.cuesound({300, 450}, 100, 5);
}

void TForm6::showvirtualscreen(int row, int column) {
    if (!machine_.reviewallowed()) return;
    machine_.keybuffer.clear();

    page.reset();
    showtext(machine_.printmemo);
    const QTextBlock block = virtualscrmemo.document()->findBlockByNumber(std::max(row, 0));
    if (block.isValid()) {
        QTextCursor caret(block);
        caret.setPosition(block.position() + std::clamp(column, 0, block.length() - 1));
        virtualscrmemo.setTextCursor(caret);
    }
    virtualscrmemo.setFocus();

    screentones();
    machine_.interfacespeech.speaknowait(machine_.getstring(26));

    // The window the keys came from takes them again once the dialog has
    // closed: the program's wait, or the line being typed, goes on there.
    const QPointer<QWidget> previouswindow = QApplication::activeWindow();
    const QPointer<QWidget> previousfocus = QApplication::focusWidget();
    exec();
    if (previouswindow) previouswindow->activateWindow();
    if (previousfocus) previousfocus->setFocus();

    // Every way of closing gives the same result, and the same farewell.
    screentones();
    machine_.interfacespeech.speaknowait(machine_.getstring(30));
}

void TForm6::showtext(const std::vector<std::string>& rows) {
    // Each row followed by a line end, as the machine's screen is copied: the
    // line after the last row is empty.
    QString copy;
    for (const std::string& row : rows) copy += qtext(row) + QChar('\n');
    virtualscrmemo.setPlainText(copy);
    virtualscrmemo.moveCursor(QTextCursor::Start);
}

namespace {

// PageUp and PageDown of the main block turn the pages; the keypad's are
// left to the text box, for screen readers that use the keypad.
int pagedirection(const QKeyEvent& key) {
    if ((key.modifiers() & Qt::KeypadModifier) != 0) return 0;
    if ((key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) != 0)
        return 0;
    if (key.key() == Qt::Key_PageUp) return -1;
    if (key.key() == Qt::Key_PageDown) return 1;
    return 0;
}

}  // namespace

void TForm6::turnpage(int direction) {
    const TurnHistory& history = machine_.history;
    const std::size_t count = history.count();
    const std::size_t at = page.value_or(count);
    if ((direction < 0 && at == 0) || (direction > 0 && at >= count)) {
        machine_.cueclick(kEdgeClick);
        return;
    }
    const std::size_t next = direction < 0 ? at - 1 : at + 1;
    std::string said;
    if (next == count) {
        page.reset();
        showtext(machine_.printmemo);
        said = machine_.getstring(26);
    } else {
        page = next;
        showtext(history.lines(next));
        said = owntext(OwnText::TurnOf, machine_.languagebase,
                       {std::to_string(next + 1), std::to_string(count)});
        // The answer heads the page; the caret stands on what it brought,
        // so the first thing heard is the turn's own text (the death's, after
        // a death), and Up reads the answer.
        if (history.turn(next).answered) {
            said += ", " + machinetext(caretlinetext());
            virtualscrmemo.moveCursor(QTextCursor::NextBlock);
        }
    }
    // The caret's line has been read: a key up from the first line is at
    // the edge again.
    screenedge = caretline() == 0;
    const QString first = caretlinetext();
    said += ", " + (first.isEmpty() ? machine_.getstring(29) : machinetext(first));
    if (voiceready_()) machine_.speech.speaknowait(said);
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &virtualscrmemo) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (windowkeys && windowkeys(*key)) return true;
            virtualscrmemoKeyDown(key);
            if (key->key() == Qt::Key_Escape || pagedirection(*key) != 0) return true;
        } else if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // A held key repeats as release and press pairs on some
            // systems: only the real release reads.
            if (!key->isAutoRepeat()) virtualscrmemoKeyUp(key);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm6::virtualscrmemoKeyDown(QKeyEvent* event) {
    if (voiceready_()) {
        machine_.speech.stopspeech();
        if (event->key() == Qt::Key_F2) speakposition();
    }
    // Pages turn with or without a voice, as the caret moves.
    if (const int direction = pagedirection(*event)) turnpage(direction);
    if (event->key() == Qt::Key_Escape) reject();
}

void TForm6::virtualscrmemoKeyUp(QKeyEvent* event) {
    if (!voiceready_()) return;
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            readline();
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            readatcaret((event->modifiers() & Qt::ControlModifier) != 0,
                        event->key() == Qt::Key_Left || event->key() == Qt::Key_Right);
            break;
        default:
            break;
    }
}

void TForm6::passedge(bool atedge) {
    if (!atedge) {
        screenedge = false;
        return;
    }
    if (screenedge) {
        machine_.cueclick(kEdgeClick);
    } else {
        screenedge = true;
    }
}

void TForm6::readline() {
    const int line = caretline();
    passedge(line == 0 || line >= linecount());
    const QString text = caretlinetext();
    machine_.speech.speaknowait(text.isEmpty() ? machine_.getstring(29) : machinetext(text));
}

void TForm6::readatcaret(bool ctrl, bool wordkey) {
    const QTextDocument& document = *virtualscrmemo.document();
    const int end = document.characterCount() - 1;  // the document's own last separator
    const int position = virtualscrmemo.textCursor().position();
    passedge(position == 0 || position >= end);
    if (end <= 0) return;
    if (ctrl) {
        // Ctrl with Home or End says nothing.
        if (!wordkey) return;
        QString word;
        for (int at = position; at < end && !isworddelimiter(document.characterAt(at)); ++at)
            word += document.characterAt(at);
        if (!word.isEmpty()) machine_.speech.speaknowait(machinetext(word));
        return;
    }
    if (position < end) machine_.speech.speakkey(machinechar(document.characterAt(position)));
}

void TForm6::speakposition() {
    const std::string text = machine_.getstring(31) + " " + std::to_string(caretline() + 1) + ", " +
                             machine_.getstring(32) + " " + std::to_string(caretcolumn() + 1);
    machine_.speech.speaknowait(text);
}

int TForm6::caretline() const {
    return caretplace(virtualscrmemo).lineindex;
}

int TForm6::caretcolumn() const {
    return caretplace(virtualscrmemo).column;
}

int TForm6::linecount() const {
    const QTextDocument& document = *virtualscrmemo.document();
    int lines = 0;
    for (QTextBlock b = document.firstBlock(); b.isValid(); b = b.next())
        lines += displayedlines(document, b);
    if (document.lastBlock().text().isEmpty()) --lines;
    return lines;
}

QString TForm6::caretlinetext() const {
    const CaretPlace place = caretplace(virtualscrmemo);
    const QString paragraph = place.block.text();
    if (!place.line.isValid()) return paragraph;
    return paragraph.mid(place.line.textStart(), place.line.textLength());
}

BrailleLine TForm6::brailleline() const {
    return {caretlinetext().toStdU32String(), caretcolumn()};
}

void TForm6::brailleroute(int position) {
    const CaretPlace place = caretplace(virtualscrmemo);
    const int start = place.line.isValid() ? place.line.textStart() : 0;
    const int length = place.line.isValid() ? place.line.textLength() : place.block.length() - 1;
    QTextCursor caret(place.block);
    caret.setPosition(place.block.position() + start + std::clamp(position, 0, length));
    virtualscrmemo.setTextCursor(caret);
}

}  // namespace ulvora
