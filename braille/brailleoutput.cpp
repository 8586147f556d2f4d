#include "braille/brailleoutput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <algorithm>
#include <array>

#include "input/qtkeys.h"
#include "platform/qthost.h"

namespace ulvora {
namespace {

struct PostedKey {
    BrailleKey::Kind kind;
    Qt::Key key;
    const char* text;  // what the keyboard's key types
};

// clang-format off
constexpr std::array<PostedKey, 9> kPostedKeys = {{
    {BrailleKey::Kind::enter,     Qt::Key_Return,    "\r"},
    {BrailleKey::Kind::backspace, Qt::Key_Backspace, "\b"},
    {BrailleKey::Kind::del,       Qt::Key_Delete,    ""},
    {BrailleKey::Kind::left,      Qt::Key_Left,      ""},
    {BrailleKey::Kind::right,     Qt::Key_Right,     ""},
    {BrailleKey::Kind::up,        Qt::Key_Up,        ""},
    {BrailleKey::Kind::down,      Qt::Key_Down,      ""},
    {BrailleKey::Kind::home,      Qt::Key_Home,      ""},
    {BrailleKey::Kind::end,       Qt::Key_End,       ""},
}};
// clang-format on

QWidget* keytarget() {
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

// A press and a release, handled now: the display's key has its turn.
void sendkey(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointer<QWidget> target = keytarget();
    if (target == nullptr) return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    // The press may have closed the window (Enter in a dialog).
    if (target == nullptr) return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

struct ReviewKey {
    BrailleKey::Kind kind;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// The reading keys in a view that reads its own lines: its arrow keys.
// clang-format off
constexpr std::array<ReviewKey, 4> kReviewKeys = {{
    {BrailleKey::Kind::lineup,   Qt::Key_Up,   Qt::NoModifier},
    {BrailleKey::Kind::linedown, Qt::Key_Down, Qt::NoModifier},
    {BrailleKey::Kind::top,      Qt::Key_Home, Qt::ControlModifier},
    {BrailleKey::Kind::bottom,   Qt::Key_End,  Qt::ControlModifier},
}};
// clang-format on

// The event type of the display's keys, registered once for the process.
QEvent::Type displaykeytype() {
    static const auto kType = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kType;
}

// A key of the display on its way to the user-interface thread.
class DisplayKeyEvent final : public QEvent {
  public:
    explicit DisplayKeyEvent(const BrailleKey& key) : QEvent(displaykeytype()), key_(key) {}
    const BrailleKey& key() const { return key_; }
    DisplayKeyEvent* clone() const override { return new DisplayKeyEvent(*this); }

  private:
    BrailleKey key_;
};

}  // namespace

BrailleView::~BrailleView() {
    if (output_) output_->detach(*this);
}

void BrailleView::brailleroute(int) {}

void BrailleView::brailledots(const std::string&) {}

void BrailleView::braillecharacter(char32_t c) {
    const QString text = QString::fromUcs4(&c, 1);
    const QString upper = text.toUpper();
    const int key = upper.size() == 1 ? upper.at(0).unicode() : static_cast<int>(Qt::Key_unknown);
    sendkey(key, text);
}

void BrailleView::braillereview(int, int) {}

void BrailleView::braillechanged() {
    if (output_) output_->changed(*this);
}

void BrailleView::braillefromturnstart() {
    if (!output_) return;
    output_->fromturnstart_ = this;
    // Shown again even if it never lost the attention.
    if (output_->shown_ == this) output_->shown_ = nullptr;
}

BrailleOutput::BrailleOutput() : display_([this](const BrailleKey& key) { postkey(key); }) {
    // A dialog opening or closing moves the focus: its line is shown.
    connect(qApp, &QApplication::focusChanged, this, [this] { refresh(); });
    qApp->installEventFilter(this);
    // The display's keys wait their turn among the keyboard's.
    if (InputOrder* order = QtApplication::inputorder()) order->addinputtype(displaykeytype());
}

BrailleOutput::~BrailleOutput() {
    qApp->removeEventFilter(this);
    for (const Attached& attached : views_) attached.view->output_ = nullptr;
}

bool BrailleOutput::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && !ismodifierkey(static_cast<QKeyEvent*>(event)->key()))
        backtoline();
    return QObject::eventFilter(watched, event);
}

void BrailleOutput::backtoline() {
    if (reading_.bottom()) refresh();
}

void BrailleOutput::attach(QWidget& window, BrailleView& view) {
    detach(view);
    views_.push_back({&window, &view});
    view.output_ = this;
    refresh();
}

void BrailleOutput::detach(BrailleView& view) {
    std::erase_if(views_, [&view](const Attached& attached) { return attached.view == &view; });
    view.output_ = nullptr;
    if (shown_ == &view) shown_ = nullptr;
    if (fromturnstart_ == &view) fromturnstart_ = nullptr;
}

BrailleView* BrailleOutput::current() const {
    if (views_.empty()) return nullptr;
    for (QWidget* window : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (window == nullptr) continue;
        const auto found = std::find_if(views_.begin(), views_.end(),
                                        [window](const Attached& a) { return a.window == window; });
        if (found != views_.end()) return found->view;
    }
    return views_.front().view;
}

void BrailleOutput::changed(BrailleView& view) {
    if (current() == &view) refresh();
}

void BrailleOutput::refresh() {
    BrailleView* view = current();
    if (view == nullptr) return;
    if (view != shown_) {
        // Reading keys read the window that has the attention: another
        // window starts at its own line, or at its turn's first line.
        shown_ = view;
        reading_.bottom();
        if (fromturnstart_ == view) {
            fromturnstart_ = nullptr;
            if (view->braillereadsprinted())
                reading_.top([view] { return view->brailleprinted(); });
        }
    }
    if (reading_.reading()) {
        display_.show(reading_.line().text, -1, reading_.atend());
        return;
    }
    BrailleLine line = view->brailleline();
    display_.show(std::move(line.text), line.cursor);
}

bool BrailleOutput::readingkey(BrailleView* view, const BrailleKey& key) {
    using Kind = BrailleKey::Kind;
    const auto review = std::find_if(kReviewKeys.begin(), kReviewKeys.end(),
                                     [&key](const ReviewKey& row) { return row.kind == key.kind; });
    const bool panning = key.kind == Kind::panbefore || key.kind == Kind::panafter;
    if (review == kReviewKeys.end() && !panning) return false;
    if (view == nullptr) return true;
    if (!view->braillereadsprinted()) {
        // The review moves its own caret, and the display follows it.
        if (review != kReviewKeys.end()) sendkey(review->key, QString(), review->modifiers);
        return true;
    }
    const auto printed = [view] { return view->brailleprinted(); };
    bool moved = false;
    switch (key.kind) {
        case Kind::lineup:
            moved = reading_.lineup(printed);
            break;
        case Kind::linedown:
            moved = reading_.linedown();
            break;
        case Kind::top:
            moved = reading_.top(printed);
            break;
        case Kind::bottom:
            moved = reading_.bottom();
            break;
        case Kind::panbefore:
            moved = reading_.panbefore(printed);
            break;
        case Kind::panafter:
            moved = reading_.panafter();
            break;
        default:
            break;
    }
    if (moved) refresh();
    return true;
}

void BrailleOutput::setleavetoscreenreader(bool leave) {
    leave_ = leave;
    display_.setreleased(leave);
    if (!leave) refresh();
}

void BrailleOutput::postkey(const BrailleKey& key) {
    QCoreApplication::postEvent(this, new DisplayKeyEvent(key));
}

bool BrailleOutput::event(QEvent* event) {
    if (event->type() != displaykeytype()) return QObject::event(event);
    takekey(static_cast<DisplayKeyEvent*>(event)->key());
    return true;
}

void BrailleOutput::takekey(const BrailleKey& key) {
    // A key that was on its way when the display was given away is dropped.
    if (leave_) return;
    BrailleView* view = current();
    if (readingkey(view, key)) return;
    if (key.kind == BrailleKey::Kind::route && reading_.reading()) {
        // Over a printed line: the review opens there, where it can.
        const PrintedLine line = reading_.line();
        if (view != nullptr && line.row >= 0) view->braillereview(line.row, key.value);
        return;
    }
    // Any other key is typed where the view's own line is.
    backtoline();
    switch (key.kind) {
        case BrailleKey::Kind::dots:
            if (view != nullptr) view->brailledots(chordofdots(key.value));
            return;
        case BrailleKey::Kind::character:
            if (view != nullptr) view->braillecharacter(static_cast<char32_t>(key.value));
            return;
        case BrailleKey::Kind::route:
            if (view != nullptr) view->brailleroute(key.value);
            return;
        default:
            break;
    }
    const auto posted = std::find_if(kPostedKeys.begin(), kPostedKeys.end(),
                                     [&key](const PostedKey& row) { return row.kind == key.kind; });
    if (posted != kPostedKeys.end()) sendkey(posted->key, QString::fromLatin1(posted->text));
}

}  // namespace ulvora
